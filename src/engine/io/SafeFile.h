#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvelin {

// A file's last modification time, exactly as the system keeps it.
struct FileTime {
#ifdef _WIN32
    std::uint64_t ticks = 0;  // a FILETIME: 100 ns since 1601
#else
    std::int64_t seconds = 0;
    long nanoseconds = 0;
#endif
};

// Writes `size` bytes to `path` so that the file holds either its old content or all of the new,
// never a torn mix: the bytes go to a temporary file in the same folder, which is renamed over the
// target only once every write and the close have succeeded. The target keeps its permission bits
// (and owner, where allowed); a symbolic link is followed and stays a link. A target with several
// hard links, a read-only one, or one that is not a regular file is refused with EFCreateError.
// On any failure the temporary file is removed and the target is left as it was. With
// `modified`, the new file is given that modification time before it replaces anything.
void WriteFileSafely(const std::string& path, const char* data, std::size_t size,
                     const FileTime* modified = nullptr);

// Reads the whole file into `out` (replacing its content). EFOpenError when it cannot be opened
// or is not a regular file (a folder, a pipe or a device, which could block or never end),
// EReadError when it delivers less than it claimed, EOutOfMemory when the buffer cannot grow.
// With `modified`, the file's modification time as it was read is stored there.
class TMemoryStream;
void ReadWholeFile(const std::string& path, TMemoryStream& out, FileTime* modified = nullptr);

}  // namespace tarvelin
