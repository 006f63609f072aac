/*
 * Fills the table with the bare system calls, so a failure arrives as -1 with errno set;
 * LastSystemError must run before another call changes errno.
 */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <cerrno>

#include "FileOps.h"

namespace tarvelin {

FileOps SystemFileOps() {
    FileOps ops;
    ops.read = [](int fd, void* buffer, std::size_t count) { return ::read(fd, buffer, count); };
    ops.write = [](int fd, const void* buffer, std::size_t count) {
        return ::write(fd, buffer, count);
    };
    ops.sync = [](int fd) { return ::fsync(fd); };
    ops.close = [](int fd) { return ::close(fd); };
    ops.rename = [](int folder, const char* from, const char* to, bool exchange) {
        // The exchange needs both names to exist and leaves the old file under `from`; the plain
        // rename drops it.
        return exchange ? ::renameat2(folder, from, folder, to, RENAME_EXCHANGE)
                        : ::renameat(folder, from, folder, to);
    };
    return ops;
}

std::string LastSystemError() {
    char buffer[256];
    // The GNU strerror_r, which may return a static text instead of filling the buffer.
    return ::strerror_r(errno, buffer, sizeof buffer);
}

}  // namespace tarvelin
