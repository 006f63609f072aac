#include <bit>

#include "AutoDetect.h"
#include "ByteScan.h"

namespace tarvelin {

LineBreakCounts CountLineBreaks(std::string_view bytes) {
    std::uint64_t crTotal = 0;
    std::uint64_t lfTotal = 0;
    std::uint64_t pairs = 0;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
#if TARVELIN_SSE2
    // Each chunk also looks at the byte after it, for a pair that straddles two chunks.
    const bool vectors = scan::UseVectors();
    for (; vectors && static_cast<std::size_t>(end - p) > scan::kChunk; p += scan::kChunk) {
        const __m128i v = scan::Load(p);
        const __m128i cr = scan::Equal(v, '\r');
        const __m128i lf = scan::Equal(v, '\n');
        const __m128i lfNext = scan::Equal(scan::Load(p + 1), '\n');
        crTotal += static_cast<std::uint64_t>(std::popcount(scan::Bits(cr)));
        lfTotal += static_cast<std::uint64_t>(std::popcount(scan::Bits(lf)));
        pairs += static_cast<std::uint64_t>(std::popcount(scan::Bits(_mm_and_si128(cr, lfNext))));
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
