#include "Exceptions.h"

namespace tarvelin {

std::string FailureLine(const std::string& path, const std::string& error) {
    // These two texts name the file they are about (the source, or the output being created).
    for (const char* named : {"Cannot open file ", "Cannot create file "})
        if (error.starts_with(named)) return error;
    return path + ": " + error;
}

std::string ErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace tarvelin
