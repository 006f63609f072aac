#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "Exceptions.h"
#include "FileOps.h"
#include "MemoryStream.h"
#include "SafeFile.h"
#include "WinStrings.h"

namespace tarvelin {

namespace {

constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::wstring FolderOf(const std::wstring& path) {
    const auto delimiter = path.find_last_of(L"\\/");
    return delimiter == std::wstring::npos ? L"." : path.substr(0, delimiter);
}

std::wstring NameOf(const std::wstring& path) {
    const auto delimiter = path.find_last_of(L"\\/");
    return delimiter == std::wstring::npos ? path : path.substr(delimiter + 1);
}

// A symbolic link (or junction) names the file to replace, so that the link stays a link.
std::wstring FollowLinks(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return path;
    HandleCloser closer(handle);
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= final.size()) {
        final.resize(n);
        n = ::GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (n == 0 || n >= final.size()) return path;
    final.resize(n);
    return final;
}

// Refuses a target that replacing would harm or that another program holds open. The probe
// asks for write access with no sharing, the same open the output itself would need.
void CheckTarget(const std::string& path, const std::wstring& target, DWORD attributes) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw EFCreateError(path, "not a regular file");
    if (attributes & FILE_ATTRIBUTE_READONLY) throw EFCreateError(path, "read-only");
    const HANDLE handle = ::CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw EFCreateError(path, SystemErrorText(::GetLastError()));
    HandleCloser closer(handle);
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileType(handle) != FILE_TYPE_DISK) throw EFCreateError(path, "not a regular file");
    if (::GetFileInformationByHandle(handle, &info) && info.nNumberOfLinks > 1)
        throw EFCreateError(path, "it has several hard links, which replacing it would break");
}

// "NAME.tarvelin-UNIQUE.tmp", with NAME cut so that the whole still fits the 255 characters of
// a name: a target whose name is near that limit can be replaced too.
std::wstring TemporaryName(std::wstring name, const std::wstring& unique) {
    const std::wstring suffix = L".tarvelin-" + unique + L".tmp";
    if (name.size() + suffix.size() > 255) {
        name.resize(255 - suffix.size());
        if (!name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
    }
    return name + suffix;
}

// The output's first home: a new file beside the target, opened for writing with no sharing,
// removed again unless Keep() is called after it took the target's place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::wstring& target) {
        const std::wstring folder = FolderOf(target) + L"\\";
        static LONG counter = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto unique = (std::uint64_t{::GetCurrentProcessId()} << 32) ^ ::GetTickCount() ^
                                static_cast<std::uint64_t>(::InterlockedIncrement(&counter));
            name_ = folder + TemporaryName(NameOf(target), std::to_wstring(unique));
            const HANDLE handle = ::CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (handle != INVALID_HANDLE_VALUE) {
                fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
                if (fd_ < 0) ::CloseHandle(handle);
                break;
            }
            error_ = ::GetLastError();
            if (error_ != ERROR_FILE_EXISTS && error_ != ERROR_ALREADY_EXISTS) break;
        }
        if (fd_ < 0) name_.clear();
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::_close(fd_);
        if (!name_.empty()) ::DeleteFileW(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return fd_ >= 0; }
    DWORD Error() const { return error_; }
    int Fd() const { return fd_; }
    const std::wstring& Name() const { return name_; }
    // Closes through the active file ops; the descriptor is gone whatever the result.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ActiveFileOps().close(fd) == 0;
    }
    void Keep() { name_.clear(); }

  private:
    std::wstring name_;
    int fd_ = -1;
    DWORD error_ = ERROR_SUCCESS;
};

void WriteAll(int fd, const char* data, std::size_t size) {
    auto& write = ActiveFileOps().write;
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n <= 0) throw EWriteError();
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::string ReasonFor(DWORD error) {
    return error == ERROR_SUCCESS ? "it could not be replaced" : SystemErrorText(error);
}

}  // namespace

void WriteFileSafely(const std::string& path, const char* data, std::size_t size,
                     const FileTime* modified) {
    std::wstring target = SystemPath(path);
    DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        target = FollowLinks(target, attributes);
        attributes = ::GetFileAttributesW(target.c_str());
    }
    if (attributes != INVALID_FILE_ATTRIBUTES) CheckTarget(path, target, attributes);

    TemporaryFile temp(target);
    if (!temp.Created()) throw EFCreateError(path, SystemErrorText(temp.Error()));
    WriteAll(temp.Fd(), data, size);
    // After the last write, which would set the time again, and on the file's own handle.
    if (modified != nullptr) {
        FILETIME time{static_cast<DWORD>(modified->ticks),
                      static_cast<DWORD>(modified->ticks >> 32)};
        if (!::SetFileTime(reinterpret_cast<HANDLE>(::_get_osfhandle(temp.Fd())), nullptr, nullptr,
                           &time))
            throw EFCreateError(
                path, "cannot keep the modification time: " + SystemErrorText(::GetLastError()));
    }
    if (!temp.Close()) throw EWriteError();
    // The replace keeps these marks on Windows itself; setting them first makes sure of it
    // where the system's replace only renames.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes) != 0)
        ::SetFileAttributesW(temp.Name().c_str(), attributes & kKeptAttributes);
    ::SetLastError(ERROR_SUCCESS);
    if (ActiveFileOps().rename(WideToUtf8(temp.Name()).c_str(), WideToUtf8(target).c_str()) != 0)
        throw EFCreateError(path, ReasonFor(::GetLastError()));
    temp.Keep();
}

void ReadWholeFile(const std::string& path, TMemoryStream& out, FileTime* modified) {
    // No sharing: while another program has the file open, it is not ours to convert.
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw EFOpenError(path);
    HandleCloser closer(handle);

    // A device (CON, NUL, a serial port) or a pipe could block or never end.
    if (::GetFileType(handle) != FILE_TYPE_DISK) throw EFOpenError(path);
    FILETIME written;
    if (modified != nullptr) {
        if (!::GetFileTime(handle, nullptr, nullptr, &written)) throw EReadError();
        modified->ticks =
            (static_cast<std::uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    }
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handle, &size)) throw EReadError();
    // A 32-bit process cannot hold a file of 4 GiB or more in one buffer.
    if (static_cast<std::uint64_t>(size.QuadPart) >= SIZE_MAX) throw EOutOfMemory();
    const auto expected = static_cast<std::size_t>(size.QuadPart);

    // One spare byte lets the read that sees the end run without growing; a file that grows
    // while it is read is taken whole.
    out.SetSize(expected + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == out.Size()) out.SetSize(done + std::max<std::size_t>(done / 2, 65536));
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(out.Size() - done, 1u << 30));
        DWORD n = 0;
        if (!::ReadFile(handle, out.Memory() + done, chunk, &n, nullptr)) throw EReadError();
        if (n == 0) break;
        done += n;
    }
    out.SetSize(done);
    if (done < expected) throw EReadError();
    out.SetPosition(0);
}

}  // namespace tarvelin
