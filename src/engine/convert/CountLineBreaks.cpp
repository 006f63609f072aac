#include <algorithm>
#include <cstdint>

#include "AutoDetect.h"
#include "ByteScan.h"

namespace tarvelin {

#if TARVELIN_SSE2
namespace {
// The sum of all sixteen byte lanes, in two halves small enough for 32 bits.
std::uint64_t LaneSum(__m128i lanes) {
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(sums))) +
           static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}
}  // namespace
#endif

LineBreakCounts CountLineBreaks(std::string_view bytes) {
    std::uint64_t crTotal = 0;
    std::uint64_t lfTotal = 0;
    std::uint64_t pairs = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
#if TARVELIN_SSE2
    // Each chunk also looks at the byte after it, for a pair that straddles two chunks. A hit is
    // -1 in its byte lane; up to 255 chunks are summed per lane before the lanes are added up,
    // which needs no population count (a library call where the processor lacks one).
    const bool vectors = scan::UseVectors();
    constexpr std::size_t kRounds = 255;
    while (vectors && static_cast<std::size_t>(end - p) > scan::kChunk) {
        const std::size_t chunks =
            std::min((static_cast<std::size_t>(end - p) - 1) / scan::kChunk, kRounds);
        __m128i crLanes = _mm_setzero_si128();
        __m128i lfLanes = _mm_setzero_si128();
        __m128i pairLanes = _mm_setzero_si128();
        for (std::size_t i = 0; i < chunks; ++i, p += scan::kChunk) {
            const __m128i v = scan::Load(p);
            const __m128i cr = scan::Equal(v, '\r');
            crLanes = _mm_sub_epi8(crLanes, cr);
            lfLanes = _mm_sub_epi8(lfLanes, scan::Equal(v, '\n'));
            pairLanes =
                _mm_sub_epi8(pairLanes, _mm_and_si128(cr, scan::Equal(scan::Load(p + 1), '\n')));
        }
        crTotal += LaneSum(crLanes);
        lfTotal += LaneSum(lfLanes);
        pairs += LaneSum(pairLanes);
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n') ++lfTotal;
        if (*p == '\r') {
            ++crTotal;
            if (end - p >= 2 && p[1] == '\n') ++pairs;
        }
    }
    return {pairs, lfTotal - pairs, crTotal - pairs};
}

// One byte at a time, the counts the scan above must match.
LineBreakCounts reference::CountLineBreaks(std::string_view bytes) {
    LineBreakCounts counts;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++counts.crlf;
            ++i;
        } else if (bytes[i] == '\r') {
            ++counts.cr;
        } else if (bytes[i] == '\n') {
            ++counts.lf;
        }
    }
    return counts;
}

}  // namespace tarvelin
