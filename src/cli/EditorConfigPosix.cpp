#include <editorconfig/editorconfig.h>

#include <filesystem>
#include <string_view>

#include "EditorConfig.h"
#include "engine/io/Exceptions.h"

namespace tarvelin::cli {

namespace {

class Handle {
  public:
    Handle() : handle_(editorconfig_handle_init()) {}
    ~Handle() { editorconfig_handle_destroy(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    editorconfig_handle get() const { return handle_; }

  private:
    editorconfig_handle handle_;
};

std::optional<LineBreakStyle> StyleOf(std::string_view value) {
    // The library gives the values of the known properties in lower case.
    if (value == "lf") return kUnix;
    if (value == "crlf") return kDos;
    if (value == "cr") return kMacintosh;
    return std::nullopt;
}

}  // namespace

std::optional<LineBreakStyle> EditorConfigEndOfLine(const std::string& path) {
    // The sections match the file's whole path as given, made absolute without following links,
    // as an editor sees the file it opens.
    const std::string full = std::filesystem::absolute(path).lexically_normal().string();
    Handle handle;
    const int result = editorconfig_parse(full.c_str(), handle.get());
    if (result != 0) {
        const char* file = editorconfig_handle_get_err_file(handle.get());
        const std::string reason = editorconfig_get_error_msg(result);
        if (result > 0)
            throw EFOpenError(file != nullptr ? file : ".editorconfig",
                              "line " + std::to_string(result) + ": " + reason);
        throw EFOpenError(file != nullptr ? file : full, reason);
    }
    std::optional<LineBreakStyle> style;
    const int count = editorconfig_handle_get_name_value_count(handle.get());
    for (int i = 0; i < count; ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        editorconfig_handle_get_name_value(handle.get(), i, &name, &value);
        if (name != nullptr && value != nullptr && std::string_view(name) == "end_of_line")
            style = StyleOf(value);
    }
    return style;
}

}  // namespace tarvelin::cli
