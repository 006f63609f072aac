#pragma once

// Fixtures for the Windows-only tests: a private folder per test, files made and read back
// through the wide-character API so that names outside the ANSI code page work.

#include <windows.h>

#include <string>

namespace tarvelin::wintest {

// The system's temporary folder, ending in "\\".
std::string SystemTempFolder();

// A new folder under the system's temporary folder, removed with everything in it at the end.
class TestFolder {
  public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // UTF-8 path of `name` inside the folder ("" gives the folder itself, without a delimiter).
    std::string Path(const std::string& name = "") const;

  private:
    std::wstring folder_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);  // throws std::runtime_error when unreadable
bool Exists(const std::string& path);
// Names in `folder` other than "." and "..", sorted.
std::string ListFolder(const std::string& folder);

// Makes `link` a symbolic link to the file or folder `target`: under Wine a Unix link (which Wine
// shows as no reparse point), elsewhere a Windows one. False where neither can be made.
bool MakeLink(const std::string& link, const std::string& target);
// Removes the link itself, which the folder's own clean-up cannot do under Wine.
void RemoveLink(const std::string& link);
// Whether `path` is a Unix link under Wine or a Windows link, rather than a file of its own.
bool IsFileLink(const std::string& path);

// Grants others every kind of access: a file held open this way is still "in use" for a program
// that asks for no sharing, and for nobody else.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Holds `path` open for reading for as long as it lives, as an editor or viewer might.
class HeldOpen {
  public:
    explicit HeldOpen(const std::string& path);
    ~HeldOpen();
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

  private:
    HANDLE handle_;
};

}  // namespace tarvelin::wintest
