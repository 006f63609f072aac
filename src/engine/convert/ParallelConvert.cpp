#include "ParallelConvert.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "ByteScan.h"
#include "UsableCpus.h"

namespace tarvelin::fast {

namespace {

// Below this size one core keeps up with memory, and starting threads would cost more than it
// saves; above eight chunks memory bandwidth, not the cores, is the limit.
constexpr std::size_t kDefaultThreshold = std::size_t{8} << 20;
constexpr unsigned kMostChunks = 8;

ParallelLimits gLimits{kDefaultThreshold, 0};

// Runs work(0) .. work(count - 1), each on its own thread, the first on the caller's. A chunk
// for which no thread can be started is done on the caller's thread as well.
template <class Work>
void ForEachChunk(std::size_t count, const Work& work) {
    std::vector<std::jthread> helpers;
    helpers.reserve(count);
    std::size_t next = 1;
    try {
        for (; next < count; ++next) helpers.emplace_back(work, next);
    } catch (const std::system_error&) {
    }
    for (std::size_t i = next; i < count; ++i) work(i);
    work(0);
}

// Cut points of [begin, end) into `count` near-equal chunks; split[i] to split[i + 1] is chunk i.
// For pairs a cut never follows a CR, so no pair is cut and the chunk after it does not start
// with the second half of one.
std::vector<const char*> SplitPoints(const char* begin, const char* end, std::size_t count,
                                     bool pair) {
    const auto length = static_cast<std::size_t>(end - begin);
    std::vector<const char*> split(count + 1, end);
    split[0] = begin;
    for (std::size_t i = 1; i < count; ++i) {
        const char* at = std::max(begin + length / count * i, split[i - 1]);
        if (pair) {
            while (at < end && at > begin && at[-1] == '\r') ++at;
        }
        split[i] = at;
    }
    return split;
}

// Occurrences in [p, end) of the break byte, or of CR LF pairs. Each compare yields -1 for a hit
// in every byte lane; up to 255 of them are summed per lane before the lanes are added up.
std::size_t CountBreaks(const char* p, const char* end, const BreakChange& change) {
    std::size_t count = 0;
#if TARVELIN_SSE2
    constexpr std::size_t kRounds = 255;
    while (scan::UseVectors() && static_cast<std::size_t>(end - p) > scan::kChunk) {
        const std::size_t chunks =
            std::min((static_cast<std::size_t>(end - p) - 1) / scan::kChunk, kRounds);
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t i = 0; i < chunks; ++i, p += scan::kChunk) {
            __m128i hit = scan::Equal(scan::Load(p), change.byte);
            if (change.pair) hit = _mm_and_si128(hit, scan::Equal(scan::Load(p + 1), '\n'));
            lanes = _mm_sub_epi8(lanes, hit);
        }
        // Two sums of eight lanes, each small enough for 32 bits (and 32-bit targets).
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; p < end; ++p) {
        if (*p == change.byte && (!change.pair || (end - p >= 2 && p[1] == '\n'))) ++count;
    }
    return count;
}

// How many bytes the conversion of [begin, end) gives.
std::size_t OutputSize(const char* begin, const char* end, const BreakChange& change) {
    const auto length = static_cast<std::size_t>(end - begin);
    const std::size_t breakSize = change.pair ? 2 : 1;
    if (change.newlineSize == breakSize) return length;
    const std::size_t breaks = CountBreaks(begin, end, change);
    return change.newlineSize > breakSize ? length + breaks * (change.newlineSize - breakSize)
                                          : length - breaks * (breakSize - change.newlineSize);
}

}  // namespace

bool ConvertInParallel(TMemoryStream& in, TMemoryStream& out, const BreakChange& change,
                       const RangeConverter& convert) {
    const auto start = static_cast<std::size_t>(in.Position());
    const auto length = static_cast<std::size_t>(in.Size()) - start;
    if (!ParallelPays(length) || out.Position() != out.Size()) return false;
    const std::size_t count = ParallelThreads();
    if (count < 2) return false;

    const char* begin = in.Memory() + start;
    const std::vector<const char*> split = SplitPoints(begin, begin + length, count, change.pair);
    std::vector<std::size_t> offset(count + 1, 0);
    ForEachChunk(
        count, [&](std::size_t i) { offset[i + 1] = OutputSize(split[i], split[i + 1], change); });
    for (std::size_t i = 0; i < count; ++i) offset[i + 1] += offset[i];

    const auto outStart = static_cast<std::size_t>(out.Position());
    const std::size_t outEnd = outStart + offset[count];
    out.Reserve(outEnd);
    char* dst = out.Memory() + outStart;
    ForEachChunk(count, [&](std::size_t i) { convert(split[i], split[i + 1], dst + offset[i]); });
    out.SetSize(outEnd);
    out.SetPosition(outEnd);
    in.SetPosition(in.Size());
    return true;
}

bool ParallelPays(std::size_t length) { return length >= gLimits.threshold; }

// Asked at each large conversion: the affinity may change while the program runs.
unsigned ParallelThreads() {
    return gLimits.maxChunks != 0 ? gLimits.maxChunks : std::min(UsableCpus(), kMostChunks);
}

ParallelLimits GetParallelLimits() { return gLimits; }

void SetParallelLimits(const ParallelLimits& limits) { gLimits = limits; }

}  // namespace tarvelin::fast
