#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Paths.h"

namespace tarvelin {

namespace {

// Removes "." and empty parts and lets ".." take away the part before it, without asking the
// file system: a ".." after a symbolic link goes back over the link's name, not its target.
std::string CleanAbsolute(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(begin, end - begin);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string clean;
    for (const std::string& part : parts) clean += "/" + part;
    // A name written as a folder ("dir/") stays one, as the full-path function keeps it.
    if (clean.empty() || path.ends_with('/')) clean += '/';
    return clean;
}

}  // namespace

char PathDelimiter() { return '/'; }

std::string EnsureTrailingBackslash(const std::string& path) {
    if (path.empty() || path.back() == PathDelimiter()) return path;
    return path + PathDelimiter();
}

std::string ExpandFileName(const std::string& path) {
    if (path.empty()) return path;
    if (path.front() == '/') return CleanAbsolute(path);
    const std::string current = GetCurrentDir();
    // Without a current directory (it was removed) nothing better than the name is known.
    if (current.empty()) return path;
    return CleanAbsolute(current + "/" + path);
}

std::string ExtractFilePath(const std::string& path) {
    const auto slash = path.rfind(PathDelimiter());
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path) {
    const auto slash = path.rfind(PathDelimiter());
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetCurrentDir() {
    std::vector<char> buffer(256);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        if (errno != ERANGE) return {};
        buffer.resize(buffer.size() * 2);
    }
}

bool SetCurrentDir(const std::string& path) { return ::chdir(path.c_str()) == 0; }

std::string ExecutableFileName() {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace tarvelin
