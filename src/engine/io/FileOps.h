#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace tarvelin {

// The system calls that writing a file goes through. Tests swap them (ScopedFileOps) to make a
// write fail part-way, a close report an error or a rename refuse, as a full disk would.
struct FileOps {
    std::function<ssize_t(int fd, const void* buffer, std::size_t count)> write;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
};

FileOps& ActiveFileOps();

class ScopedFileOps {
  public:
    explicit ScopedFileOps(FileOps ops);
    ~ScopedFileOps();
    ScopedFileOps(const ScopedFileOps&) = delete;
    ScopedFileOps& operator=(const ScopedFileOps&) = delete;

  private:
    FileOps saved_;
};

}  // namespace tarvelin
