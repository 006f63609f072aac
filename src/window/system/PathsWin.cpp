/*
 * Asks Windows for paths through its wide-character calls, converting names from and to UTF-8
 * around them. Calls that fill a buffer are repeated until the result fits. The current directory
 * belongs to the whole process, so SetCurrentDir changes how ExpandFileName resolves relative
 * names.
 */
#include <windows.h>

#include <string>
#include <vector>

#include "Paths.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

// "\" and "/" both separate folders, and a drive's ":" ends the part before the name.
std::size_t LastNameStart(const std::string& path) {
    const auto delimiter = path.find_last_of("\\/:");
    // "C:\Tools\a.exe" gives 9 and "C:a.exe" gives 2; with no delimiter the name starts at 0, so
    // ExtractFilePath returns "".
    return delimiter == std::string::npos ? 0 : delimiter + 1;
}

}  // namespace

std::string EnsureTrailingBackslash(const std::string& path) {
    if (path.empty() || path.back() == '\\') return path;
    return path + '\\';
}

std::string ExpandFileName(const std::string& path) {
    if (path.empty()) return path;
    const std::wstring wide = Utf8ToWide(path);
    std::vector<wchar_t> full(MAX_PATH);
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return path;
        // On success n leaves out the terminating null; when the buffer is too small, n is the
        // size needed with it, so n < size tells the two apart.
        if (n < full.size()) return WideToUtf8(std::wstring_view(full.data(), n));
        full.resize(n);
    }
}

std::string ExtractFilePath(const std::string& path) { return path.substr(0, LastNameStart(path)); }

std::string GetCurrentDir() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return {};
        if (n < buffer.size()) return WideToUtf8(std::wstring_view(buffer.data(), n));
        buffer.resize(n);
    }
}

bool SetCurrentDir(const std::string& path) {
    return ::SetCurrentDirectoryW(Utf8ToWide(path).c_str()) != 0;
}

std::string ExecutableFileName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        // A name that filled the buffer may have been cut: try again with more room.
        if (n < buffer.size()) return WideToUtf8(std::wstring_view(buffer.data(), n));
        // A cut name comes back with n equal to the buffer size, not the size needed, hence the
        // doubling: 260, 520, 1040.
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace tarvelin
