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
};

// Converts the input range [begin, end) to dst and returns the end of what it wrote. It writes
// nothing past that end, so neighbouring ranges can be written at the same time.
using RangeConverter = std::function<char*(const char* begin, const char* end, char* dst)>;

// Converts the unread rest of `in` to the end of `out` on several threads, when it is long enough
// and the machine has more than one: the input is cut into chunks that no CR LF pair straddles,
// each chunk's output size is counted, then every chunk is converted straight into its place in
// the output. Returns false, having touched nothing, when the input is too short for that.
bool ConvertInParallel(TMemoryStream& in, TMemoryStream& out, const BreakChange& change,
                       const RangeConverter& convert);

// How large an input must be to be split, and into how many chunks. Tests lower both to reach
// the split points with small inputs.
struct ParallelLimits {
    std::size_t threshold;
    unsigned maxChunks;  // 0: one per processor the process may use (UsableCpus.h), up to 8
};
ParallelLimits GetParallelLimits();
void SetParallelLimits(const ParallelLimits& limits);

// Whether an input of `length` bytes is long enough to be converted on several threads, and on
// how many.
bool ParallelPays(std::size_t length);
unsigned ParallelThreads();

}  // namespace tarvelin::fast
