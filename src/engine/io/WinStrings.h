#pragma once

// Windows only: how the platform layer's byte-string names meet the wide-character API.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// UTF-8 to UTF-16 and back. A Windows name may hold an unpaired surrogate, which strict UTF-8
// cannot carry; such a unit travels as its three-byte form (as WTF-8 does), so every name the
// file system returns converts back to the same name. Bytes that are not UTF-8 become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// The name to hand to the wide file functions: made absolute and normalised by the system, and
// given the "\\?\" prefix once it is too long for the classic 260-character limit. A name that
// already carries that prefix is used as it is.
std::wstring SystemPath(const std::string& path);

// A command line whose arguments the C runtime's parser (CommandLineToArgvW's rules) gives back
// exactly as they are here: program first, each quoted where it needs to be.
std::wstring CommandLine(const std::string& program, const std::vector<std::string>& arguments);
// One argument of such a command line, quoted where it needs to be.
std::wstring QuotedArgument(const std::string& argument);

// Whether `a` comes before `b` in the order a folder lists names in on Windows (NTFS, dir):
// code unit by code unit, letters without their case; names equal so, with their case.
bool ListedBefore(std::wstring_view a, std::wstring_view b);

// The system's own description of an error code, without the trailing line break.
std::string SystemErrorText(DWORD error);

// Closes a handle when it goes out of scope.
class HandleCloser {
  public:
    explicit HandleCloser(HANDLE handle) : handle_(handle) {}
    ~HandleCloser() { Close(); }
    // Closes it now, for a caller whose next step needs it closed.
    void Close() {
        if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
        handle_ = nullptr;
    }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

  private:
    HANDLE handle_;
};

}  // namespace tarvelin
