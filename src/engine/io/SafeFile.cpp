/*
 * Turns partial and interrupted system calls into whole transfers: one loop reads a descriptor to
 * its end, the other writes a buffer out completely. The two path-based helpers wrap TSourceFile
 * and TSafeOutput for callers that hold the whole content in memory.
 */
#include "SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "Exceptions.h"
#include "FileLoops.h"
#include "FileOps.h"
#include "MemoryStream.h"

namespace tarvelin {

void ReadToEnd(int fd, std::uint64_t expected, TMemoryStream& out, std::size_t have) {
    // A 32-bit process cannot hold a file of 4 GiB or more in one buffer.
    if (expected >= SIZE_MAX) throw EOutOfMemory();
    const auto& read = ActiveFileOps().read;
    // One spare byte lets the read that sees the end run without growing the buffer.
    out.SetSize(std::max(static_cast<std::size_t>(expected), have) + 1);
    // The first `have` bytes are already in the buffer, and the descriptor must stand just past
    // them.
    std::size_t size = have;
    for (;;) {
        // Reached when the file outgrew `expected`: a full 1-byte buffer becomes 65537 bytes, and
        // above 128 KiB it grows by half.
        if (size == out.Size()) out.SetSize(size + std::max<std::size_t>(size / 2, 65536));
        const ssize_t n = read(fd, out.Memory() + size, out.Size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError(LastSystemError());
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    out.SetSize(size);
    // Growth is accepted; only a shortfall is an error.
    if (size < expected) throw EReadError(kCutShort);
    out.SetPosition(0);
}

void WriteAll(int fd, const char* data, std::size_t size) {
    const auto& write = ActiveFileOps().write;
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EWriteError(LastSystemError());
        // Retrying a write of zero bytes could loop forever.
        if (n == 0) throw EWriteError("the disk took no more bytes");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void WriteFileSafely(const std::string& path, const char* data, std::size_t size,
                     const FileTime* modified) {
    TSafeOutput output = TSafeOutput::At(path);
    if (modified != nullptr) output.KeepModificationTime(*modified);
    output.Write(data, size);
    // An exception before this leaves `path` with its old content.
    output.Commit();
}

void ReadWholeFile(const std::string& path, TMemoryStream& out, FileTime* modified) {
    TSourceFile source(path);
    if (modified != nullptr) *modified = source.Modified();
    source.ReadAll(out);
}

}  // namespace tarvelin
