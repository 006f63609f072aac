#include <io.h>
#include <windows.h>

#include <algorithm>

#include "FileOps.h"
#include "WinStrings.h"

namespace tarvelin {

namespace {

// The descriptors are C runtime descriptors over Win32 handles (_open_osfhandle), so that the
// replaceable operations look the same on both systems; reading and writing go straight to the
// handle.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// At an offset of its own, which a handle opened for synchronous access reads without
// disturbing other threads' reads: 64-bit, so that 32-bit programs read files of any size.
ssize_t ReadHandle(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(HandleOf(fd), buffer, chunk, &got, &at))
        return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return static_cast<ssize_t>(got);
}

ssize_t WriteHandle(int fd, const void* buffer, std::size_t count) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(HandleOf(fd), buffer, chunk, &written, nullptr)) return -1;
    return static_cast<ssize_t>(written);
}

// Windows cannot swap two names. A rename replaces whatever has the name (a link as a link),
// keeps the name taken throughout, and reaches the disk before it returns.
int Rename(int, const char* from, const char* to, bool exchange) {
    if (exchange) {
        ::SetLastError(ERROR_NOT_SUPPORTED);
        return -1;
    }
    const BOOL done = ::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return done ? 0 : -1;
}

}  // namespace

FileOps SystemFileOps() {
    FileOps ops;
    ops.read = ReadHandle;
    ops.write = WriteHandle;
    ops.sync = [](int fd) { return ::FlushFileBuffers(HandleOf(fd)) ? 0 : -1; };
    ops.close = [](int fd) { return ::_close(fd); };
    ops.rename = Rename;
    return ops;
}

std::string LastSystemError() { return SystemErrorText(::GetLastError()); }

}  // namespace tarvelin
