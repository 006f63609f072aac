#include <stdio.h>
#include <unistd.h>

#include <utility>

#include "FileOps.h"

namespace tarvelin {

namespace {
FileOps SystemFileOps() {
    return FileOps{
        [](int fd, const void* buffer, std::size_t count) { return ::write(fd, buffer, count); },
        [](int fd) { return ::close(fd); },
        [](const char* from, const char* to) { return ::rename(from, to); },
    };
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
