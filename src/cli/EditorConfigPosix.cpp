#include <editorconfig/editorconfig.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string_view>

#include "EditorConfig.h"
#include "InputFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"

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

// The library opens the .editorconfig of every folder from the root down to the file's own,
// and takes one it cannot open for none: a pipe or a device there would block it or never end,
// and an unreadable one would quietly give the file no style. Each is looked at first, as the
// library will open it (through its links); a folder of that name reads as empty there.
void RefuseWhatCannotBeRead(const std::filesystem::path& full) {
    for (std::filesystem::path folder = full.parent_path();; folder = folder.parent_path()) {
        const std::string config = (folder / ".editorconfig").string();
        struct stat st;
        if (::stat(config.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) throw EFOpenError(config, LastSystemError());
        } else if (S_ISREG(st.st_mode)) {
            InputFile readable(config);
        } else if (!S_ISDIR(st.st_mode)) {
            throw EFOpenError(config, "not a regular file");
        }
        if (folder == folder.parent_path()) return;
    }
}

}  // namespace

std::optional<LineBreakStyle> EditorConfigEndOfLine(const std::string& path) {
    // The sections match the file's whole path as given, made absolute without following links,
    // as an editor sees the file it opens.
    const std::string full = std::filesystem::absolute(path).lexically_normal().string();
    RefuseWhatCannotBeRead(full);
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
