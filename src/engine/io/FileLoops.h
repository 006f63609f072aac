#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelin {

class TMemoryStream;

// The loops both systems share; every call goes through ActiveFileOps().

// Reads `fd` to its end into `out` (replacing its content) and rewinds `out`. `expected` is the
// size the file had when it was opened: EReadError when it delivers less, EOutOfMemory when the
// buffer cannot hold it; a file that grew meanwhile is taken whole.
void ReadToEnd(int fd, std::uint64_t expected, TMemoryStream& out);

// Writes all of `data`, continuing short writes; EWriteError with the reason.
void WriteAll(int fd, const char* data, std::size_t size);

}  // namespace tarvelin
