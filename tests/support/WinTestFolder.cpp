/*
 * Makes, reads, lists and removes files, folders and links for tests, taking UTF-8 paths and
 * passing them to the wide-character Windows API. TestFolder and HeldOpen each tie a resource to
 * their lifetime; the rest are free functions that keep no state. The link functions first ask
 * whether they run under Wine. There they translate paths to host names, start the host's own ln
 * or rm, and poll until the effect shows, because the started process does not tell when it is
 * done.
 */
#include "WinTestFolder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "engine/io/WinStrings.h"

namespace tarvelin::wintest {

std::string SystemTempFolder() {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
    if (n == 0) throw std::runtime_error("no temporary folder");
    return WideToUtf8(std::wstring_view(base, n));
}

TestFolder::TestFolder() {
    const std::wstring base = Utf8ToWide(SystemTempFolder());
    // Creating the folder is what claims the name. A name already taken, as when two folders are
    // made within one clock tick, leads to the next number: 0 at the end, then 1. Any other error
    // throws at once, and so does a clash on attempt 101, the 102nd try.
    for (unsigned attempt = 0;; ++attempt) {
        folder_ = base + L"tarvelin-win-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(attempt);
        if (::CreateDirectoryW(folder_.c_str(), nullptr)) break;
        if (::GetLastError() != ERROR_ALREADY_EXISTS || attempt > 100)
            throw std::runtime_error("cannot make a test folder");
    }
}

TestFolder::~TestFolder() {
    // Read-only files would stop remove_all; the long-path prefix lets it reach deep names.
    std::error_code error;
    const std::filesystem::path root(L"\\\\?\\" + folder_);
    // Directory links that Windows reports as such are not followed, so attributes behind them
    // stay as they are. Errors go into the code instead of being thrown from a destructor, and
    // what cannot be removed is left.
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error))
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(root, error);
}

std::string TestFolder::Path(const std::string& name) const {
    const std::string folder = WideToUtf8(folder_);
    return name.empty() ? folder : folder + "\\" + name;
}

// Replaces an existing file and shares it with nobody meanwhile, so it throws while a HeldOpen has
// the same path open.
void WriteBytes(const std::string& path, const std::string& bytes) {
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot write " + path);
    DWORD written = 0;
    const BOOL ok =
        ::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(handle);
    if (!ok || written != bytes.size()) throw std::runtime_error("short write to " + path);
}

// Shares reading only, so it also throws while another handle has the file open for writing.
std::string ReadBytes(const std::string& path) {
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot read " + path);
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(handle, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    ::CloseHandle(handle);
    return bytes;
}

// Looks at a Windows link itself, so one whose target is gone still exists.
bool Exists(const std::string& path) {
    return ::GetFileAttributesW(SystemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Joins the names with single spaces: files b and a give "a b". A missing folder gives the same
// empty text as an empty one.
std::string ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((SystemPath(folder) + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(WideToUtf8(name));
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const auto& name : names) listing += (listing.empty() ? "" : " ") + name;
    return listing;
}

HeldOpen::HeldOpen(const std::string& path)
    : handle_(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot hold " + path);
}

HeldOpen::~HeldOpen() { ::CloseHandle(handle_); }

namespace {

// Wine's ntdll exports this function; the one in Windows does not.
bool UnderWine() {
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The host's name for a Windows path, through Wine's own export.
std::string UnixName(const std::string& path) {
    using Convert = char*(CDECL*)(LPCWSTR);
    const auto convert = reinterpret_cast<Convert>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert == nullptr) return "";
    char* name = convert(SystemPath(path).c_str());
    if (name == nullptr) return "";
    // Copied first, because the name was allocated on the process heap and is freed here.
    std::string result = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return result;
}

}  // namespace

namespace {

// Runs a program of the host system under Wine and waits until `done` says its work is seen.
template <typename Done>
bool RunOnHost(const wchar_t* program, const std::wstring& arguments, Done done) {
    std::wstring command = arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // Wine starts a host program like any other; its handle does not tell when it is done.
    for (int i = 0; i < 500; ++i) {
        // 500 looks with 10 ms after each give the program about five seconds.
        if (done()) return true;
        ::Sleep(10);
    }
    return false;
}

}  // namespace

bool MakeLink(const std::string& link, const std::string& target) {
    if (!UnderWine()) {
        const DWORD attributes = ::GetFileAttributesW(SystemPath(target).c_str());
        // Windows has separate links for files and folders, so the target should exist before its
        // link. INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, and is ruled out
        // first; a missing target gets a file link.
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return ::CreateSymbolicLinkW(SystemPath(link).c_str(), SystemPath(target).c_str(),
                                     SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE |
                                         (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0)) != 0;
    }
    const std::string unixLink = UnixName(link);
    const std::string unixTarget = UnixName(target);
    if (unixLink.empty() || unixTarget.empty()) return false;
    // ln takes the target first and the link second. IsFileLink opens the link, so this wait
    // succeeds only where the target exists.
    return RunOnHost(L"Z:\\bin\\ln", CommandLine("/bin/ln", {"-s", unixTarget, unixLink}),
                     [&] { return IsFileLink(link); });
}

void RemoveLink(const std::string& link) {
    const std::wstring name = SystemPath(link);
    // DeleteFileW takes a file link and RemoveDirectoryW a folder link, and neither touches the
    // target. A plain file or an empty folder of that name would go too.
    if (::DeleteFileW(name.c_str()) || ::RemoveDirectoryW(name.c_str()) || !UnderWine()) return;
    // Under Wine a Unix link to a folder is a folder that no Windows call removes.
    const std::string unixLink = UnixName(link);
    // Without -r, rm leaves a real folder alone.
    if (!unixLink.empty())
        RunOnHost(L"Z:\\bin\\rm", CommandLine("/bin/rm", {"-f", unixLink}),
                  [&] { return ::GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

bool IsFileLink(const std::string& path) {
    if (!UnderWine())
        return (::GetFileAttributesW(SystemPath(path).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Wine shows a Unix link as a plain file: it is one where the file it opens has another
    // name than its own.
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), 0, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // Under Wine, a link whose target is missing cannot be opened and counts as none.
    if (handle == INVALID_HANDLE_VALUE) return false;
    wchar_t final[MAX_PATH * 4];
    const DWORD n = ::GetFinalPathNameByHandleW(handle, final, MAX_PATH * 4, 0);
    ::CloseHandle(handle);
    // When the buffer is too small, the call returns the size it needs instead of a length.
    if (n == 0 || n >= MAX_PATH * 4) return false;
    std::wstring own = SystemPath(path);
    std::wstring reached(final, n);
    // Either name may carry the long-path prefix, so its four characters come off both before they
    // are compared.
    if (reached.starts_with(L"\\\\?\\")) reached.erase(0, 4);
    if (own.starts_with(L"\\\\?\\")) own.erase(0, 4);
    // Case is ignored: C:\T\a reached as C:\t\a is no link, while C:\t\a reached as C:\t\b is one.
    return ::CompareStringOrdinal(own.c_str(), -1, reached.c_str(), -1, TRUE) != CSTR_EQUAL;
}

}  // namespace tarvelin::wintest
