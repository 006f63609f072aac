#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarvelin {

// The moments of a conversion at which the world may have moved under it: the source has just
// been opened (nothing read yet); the output is complete and flushed (nothing checked yet); the
// source's name has been checked and the output is about to take its place.
enum class FileStep { SourceOpened, OutputComplete, OutputChecked };

// The system calls that reading and writing a file go through. Tests swap them (ScopedFileOps)
// to make a read or write fail part-way, a flush or close report an error or a rename refuse, as
// a full or failing disk would, and use `step` to act as another program at the moments above.
struct FileOps {
    // Reads from `offset` without moving the file's position, so that several threads may read
    // one file at once.
    std::function<ssize_t(int fd, void* buffer, std::size_t count, std::uint64_t offset)> read;
    std::function<ssize_t(int fd, const void* buffer, std::size_t count)> write;
    // Makes what was written to the file or folder durable.
    std::function<int(int fd)> sync;
    std::function<int(int fd)> close;
    // Renames `from` to `to` inside `folder`. `exchange` swaps the two names atomically instead
    // (fails with EINVAL where the file system cannot). On Windows both names are full paths,
    // `folder` is -1, and `exchange` always fails (ERROR_NOT_SUPPORTED): the system cannot.
    std::function<int(int folder, const char* from, const char* to, bool exchange)> rename;
    // Gives the file without a name open as `fd` the name `name` inside `folder`; fails with
    // EEXIST where the name is taken (POSIX only).
    std::function<int(int fd, int folder, const char* name)> link;
    // Where the file system offers it, the output is written to a file without a name until it
    // is complete (POSIX only).
    bool unnamedTemporaryFiles = true;
    // Called at each FileStep; does nothing outside tests.
    std::function<void(FileStep)> step;
};

FileOps& ActiveFileOps();

// The system's description of why the last failed call above failed (errno, or the thread's
// last Windows error).
std::string LastSystemError();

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
