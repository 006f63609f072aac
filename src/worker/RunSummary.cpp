#include "RunSummary.h"

#include "engine/io/Exceptions.h"

namespace tarvelin {

namespace {
std::string Files(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}
}  // namespace

void RunSummary::Abort(const std::string& error) {
    interrupted = true;
    abortError = error;
}

std::string RunSummary::StatusLine() const {
    std::string line = interrupted ? "Interrupted" : "Complete";
    if (failures.empty()) return line;
    if (interrupted) return line + " - " + Files(failures.size()) + " failed";
    return line + " - " + std::to_string(failures.size()) + " of " + Files(total) + " failed";
}

std::string RunSummary::Report() const {
    std::string text;
    if (!failures.empty()) {
        text = (failures.size() == 1 ? "This file" : "These files") +
               std::string(" could not be converted:\n");
        for (const Failure& failure : failures)
            text += "\n" + FailureLine(failure.path, failure.error);
    }
    if (!abortError.empty()) {
        if (!text.empty()) text += "\n\n";
        text += "The run stopped early: " + abortError;
    }
    return text;
}

}  // namespace tarvelin
