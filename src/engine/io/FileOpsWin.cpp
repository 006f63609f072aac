#include <io.h>
#include <windows.h>

#include <algorithm>
#include <utility>

#include "FileOps.h"
#include "WinStrings.h"

namespace tarvelin {

namespace {

// The descriptors are C runtime descriptors over Win32 handles (_open_osfhandle), so that the
// replaceable operations look the same on both systems; writing goes straight to the handle.
ssize_t WriteHandle(int fd, const void* buffer, std::size_t count) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return -1;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, buffer, chunk, &written, nullptr)) return -1;
    return static_cast<ssize_t>(written);
}

// Puts `from` in the place of `to`. An existing target is replaced the Windows way, which keeps
// its attributes, security and creation time; a new one is a plain move within the folder.
int ReplaceOrMove(const char* from, const char* to) {
    const std::wstring source = SystemPath(from);
    const std::wstring target = SystemPath(to);
    const bool exists = ::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    const BOOL done = exists ? ::ReplaceFileW(target.c_str(), source.c_str(), nullptr,
                                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                             : ::MoveFileExW(source.c_str(), target.c_str(), 0);
    return done ? 0 : -1;
}

FileOps SystemFileOps() {
    return FileOps{WriteHandle, [](int fd) { return ::_close(fd); }, ReplaceOrMove};
}

}  // namespace

FileOps& ActiveFileOps() {
    static FileOps ops = SystemFileOps();
    return ops;
}

ScopedFileOps::ScopedFileOps(FileOps ops)
    : saved_(std::exchange(ActiveFileOps(), std::move(ops))) {}

ScopedFileOps::~ScopedFileOps() { ActiveFileOps() = std::move(saved_); }

}  // namespace tarvelin
