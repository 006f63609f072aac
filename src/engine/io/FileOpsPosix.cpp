#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "FileOps.h"

namespace tarvelin {

namespace {

// By the descriptor alone where the system allows that to this process, else through /proc.
std::atomic<bool> linkByDescriptor{true};

int LinkUnnamed(int fd, int folder, const char* name) {
    if (linkByDescriptor.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
        if (errno != ENOENT && errno != EPERM && errno != EINVAL) return -1;
        linkByDescriptor.store(false, std::memory_order_relaxed);
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW);
}

}  // namespace

FileOps SystemFileOps() {
    FileOps ops;
    ops.read = [](int fd, void* buffer, std::size_t count, std::uint64_t offset) {
        return ::pread(fd, buffer, count, static_cast<off_t>(offset));
    };
    ops.write = [](int fd, const void* buffer, std::size_t count) {
        return ::write(fd, buffer, count);
    };
    ops.sync = [](int fd) { return ::fsync(fd); };
    ops.close = [](int fd) { return ::close(fd); };
    ops.rename = [](int folder, const char* from, const char* to, bool exchange) {
        return exchange ? ::renameat2(folder, from, folder, to, RENAME_EXCHANGE)
                        : ::renameat(folder, from, folder, to);
    };
    ops.link = LinkUnnamed;
    return ops;
}

std::string LastSystemError() {
    char buffer[256];
    // The GNU strerror_r, which may return a static text instead of filling the buffer.
    return ::strerror_r(errno, buffer, sizeof buffer);
}

}  // namespace tarvelin
