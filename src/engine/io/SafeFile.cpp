#include "SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "Exceptions.h"
#include "FileLoops.h"
#include "FileOps.h"
#include "MemoryStream.h"

namespace tarvelin {

std::size_t ReadAtOffset(int fd, std::uint64_t offset, char* into, std::size_t size,
                         std::uint64_t expected) {
    const auto& read = ActiveFileOps().read;
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, into + got, size - got, offset + got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError(LastSystemError());
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
        // Should the file grow after this, the check at the end of the reading sees it changed.
        if (got < size && offset + got >= expected) break;
    }
    if (got < size && offset + got < expected) throw EReadError(kCutShort);
    return got;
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

void TSourceFile::ReadAll(TMemoryStream& out) {
    // A 32-bit process cannot hold a file of 4 GiB or more in one buffer.
    const std::uint64_t expected = Size();
    if (expected >= SIZE_MAX) throw EOutOfMemory();
    // One spare byte lets the read that sees the end run without growing the buffer.
    out.SetSize(static_cast<std::size_t>(expected) + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == out.Size()) out.SetSize(size + std::max<std::size_t>(size / 2, 65536));
        const std::size_t asked = out.Size() - size;
        const std::size_t got = ReadAt(size, out.Memory() + size, asked);
        size += got;
        if (got < asked) break;
    }
    out.SetSize(size);
    out.SetPosition(0);
    FinishReading();
}

void ReadWholeFile(const std::string& path, TMemoryStream& out, FileTime* modified) {
    TSourceFile source(path);
    if (modified != nullptr) *modified = source.Modified();
    source.ReadAll(out);
}

}  // namespace tarvelin
