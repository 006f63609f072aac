#include "StandardStreams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"
#include "engine/io/MemoryStream.h"

namespace tarvelin::cli {

void ReadStandardInput(TMemoryStream& out) {
    constexpr std::size_t kChunk = 1 << 20;
    std::size_t size = 0;
    out.SetSize(kChunk);
    for (;;) {
        if (size == out.Size()) out.SetSize(size + std::max(size, kChunk));
        const ssize_t n = ::read(STDIN_FILENO, out.Memory() + size, out.Size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError(LastSystemError());
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    out.SetSize(size);
    out.SetPosition(0);
}

void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EWriteError(n < 0 ? LastSystemError() : "");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace tarvelin::cli
