#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelin {

class TMemoryStream;

// The loops both systems share; every call goes through ActiveFileOps().

// Reads `fd` to its end into `out` (replacing its content) and rewinds `out`. `expected` is the
// size the file had when it was opened: EReadError when it delivers less, EOutOfMemory when the
// buffer cannot hold it; a file that grew meanwhile is taken whole. With `have`, the first
// `have` bytes are in `out` already and `fd` is positioned after them.
void ReadToEnd(int fd, std::uint64_t expected, TMemoryStream& out, std::size_t have = 0);

// The reason a read error gives for a file that ended before the size it had when opened.
inline constexpr const char* kCutShort = "the file was cut short while it was read";

// Writes all of `data`, continuing short writes; EWriteError with the reason.
void WriteAll(int fd, const char* data, std::size_t size);

}  // namespace tarvelin
