#pragma once

#include <cstddef>
#include <cstdint>

namespace tarvelin {

// The loops both systems share; every call goes through ActiveFileOps().

// Reads up to `size` bytes of `fd` from `offset` into `into`, continuing short reads, and
// returns how many it read: fewer only where the file ends. `expected` is the size the file had
// when it was opened: EReadError(kCutShort) when it ends before that. A read that comes back
// short at or beyond that size is the end of a regular file, seen without one read more.
std::size_t ReadAtOffset(int fd, std::uint64_t offset, char* into, std::size_t size,
                         std::uint64_t expected);

// The reason a read error gives for a file that ended before the size it had when opened.
inline constexpr const char* kCutShort = "the file was cut short while it was read";

// Writes all of `data`, continuing short writes; EWriteError with the reason.
void WriteAll(int fd, const char* data, std::size_t size);

}  // namespace tarvelin
