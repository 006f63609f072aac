#pragma once

#include <cstddef>
#include <functional>

#include "engine/io/MemoryStream.h"

namespace tarvelin::fast {

// The breaks a conversion replaces, and the size of the text that replaces each of them.
struct BreakChange {
    char byte;  // the break byte, or the CR of a CR LF pair
    bool pair;
    std::size_t newlineSize;
    // Every CR LF pair, lone CR and lone LF is a break (byte and pair are then CR and true).
    bool any = false;
};

// Converts the input range [begin, end) to dst and returns the end of what it wrote. It writes
// nothing past that end, so neighbouring ranges can be written at the same time.
using RangeConverter = std::function<char*(const char* begin, const char* end, char* dst)>;

// Converts the unread rest of `in` to the end of `out` on several threads, when it is long enough
// and the process may use more than one processor: the input is cut into chunks that no CR LF
// pair straddles, each thread counts its chunk's output size and then converts the chunk straight
// into its place in the output. Returns false, having touched nothing, when the input is too
// short for that. (Counting first beats converting into chunk buffers and copying them here:
// the copy, one thread's memcpy, costs more than reading the input twice.)
bool ConvertInParallel(TMemoryStream& in, TMemoryStream& out, const BreakChange& change,
                       const RangeConverter& convert);

// From what length an input is split, how much input each thread must have for starting it to
// pay, and how many threads there are at most. Tests lower them to reach the split points with
// small inputs.
struct ParallelLimits {
    std::size_t threshold;
    std::size_t chunkBytes;  // 0: no least input per thread
    unsigned maxChunks;      // 0: one per processor the process may use (UsableCpus.h), up to 8
};
ParallelLimits GetParallelLimits();
void SetParallelLimits(const ParallelLimits& limits);

// How many threads an input of `length` bytes is best converted on: 1 below the threshold.
unsigned ParallelThreads(std::size_t length);

}  // namespace tarvelin::fast
