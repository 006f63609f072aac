#include <filesystem>
#include <string>
#include <system_error>

#include "Paths.h"

namespace tarvelin {

namespace fs = std::filesystem;

std::string EnsureTrailingBackslash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

std::string ExpandFileName(const std::string& path) {
    if (path.empty()) return path;
    fs::path full(path);
    if (full.is_relative()) {
        const std::string current = GetCurrentDir();
        // Without a current directory (it was removed) nothing better than the name is known.
        if (current.empty()) return path;
        full = fs::path(current) / full;
    }
    // Lexical only: a ".." after a symbolic link goes back over the link's name, not its target.
    std::string clean = full.lexically_normal().native();
    // A name written as a folder ("dir/") stays one, as the full-path function keeps it; a last
    // "." or ".." leaves a delimiter behind that the name never had.
    if (!path.ends_with('/') && clean.size() > 1 && clean.ends_with('/')) clean.pop_back();
    return clean;
}

std::string ExtractFilePath(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string GetCurrentDir() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? std::string() : current.native();
}

bool SetCurrentDir(const std::string& path) {
    std::error_code error;
    fs::current_path(path, error);
    return !error;
}

std::string ExecutableFileName() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.native();
}

}  // namespace tarvelin
