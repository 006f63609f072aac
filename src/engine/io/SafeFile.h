#pragma once

#include <cstddef>
#include <string>

namespace tarvelin {

// Writes `size` bytes to `path` so that the file holds either its old content or all of the new,
// never a torn mix: the bytes go to a temporary file in the same folder, which is renamed over the
// target only once every write and the close have succeeded. The target keeps its permission bits
// (and owner, where allowed); a symbolic link is followed and stays a link. A target with several
// hard links, a read-only one, or one that is not a regular file is refused with EFCreateError.
// On any failure the temporary file is removed and the target is left as it was.
void WriteFileSafely(const std::string& path, const char* data, std::size_t size);

// Reads the whole file into `out` (replacing its content). EFOpenError when it cannot be opened
// or is not a regular file (a folder, a pipe or a device, which could block or never end),
// EReadError when it delivers less than it claimed, EOutOfMemory when the buffer cannot grow.
class TMemoryStream;
void ReadWholeFile(const std::string& path, TMemoryStream& out);

}  // namespace tarvelin
