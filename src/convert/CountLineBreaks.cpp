/*
 * Counts CR LF pairs, lone LFs and lone CRs in one pass, through window bit masks where SSE2 is
 * built in, with a byte loop for the tail or the whole text.
 */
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
#if defined(__SSE2__)
    for (; end - p >= static_cast<std::ptrdiff_t>(scan::kWindow); p += scan::kWindow) {
        const scan::WindowMasks masks = scan::MasksOf(p);
        // A CR in the window's last byte pairs with an LF in the next window's first.
        const std::uint64_t nextIsLF =
            end - p > static_cast<std::ptrdiff_t>(scan::kWindow) && p[scan::kWindow] == '\n';
        crTotal += static_cast<std::uint64_t>(std::popcount(masks.cr));
        lfTotal += static_cast<std::uint64_t>(std::popcount(masks.lf));
        // Shifting right by one puts each LF's bit on the byte before it, so the AND keeps just
        // the CRs of pairs.
        pairs += static_cast<std::uint64_t>(
            std::popcount(masks.cr & ((masks.lf >> 1) | (nextIsLF << 63))));
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\n') ++lfTotal;
        if (*p == '\r') {
            ++crTotal;
            if (end - p >= 2 && p[1] == '\n') ++pairs;
        }
    }
    // "\r\n\n\r" has 2 LFs, 2 CRs and 1 pair, giving {1, 1, 1}.
    return {pairs, lfTotal - pairs, crTotal - pairs};
}

}  // namespace tarvelin
