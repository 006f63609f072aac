/*
 * Finds out which line break a text uses and converts from it to the wanted one. ConvertAutoDetect
 * scans the stream for the first decisive bytes, rewinds, and then either copies the text or hands
 * it to the filter for the detected break. Detection exists twice, byte by byte for general
 * streams and with memchr for text in memory, and both must give the same answer. CountLineBreaks
 * stands apart and tallies the whole text.
 */
#include "AutoDetect.h"

#include <cstring>

#include "FastFilters.h"
#include "Filters.h"
#include "platform/MemoryStream.h"

namespace tarvelin {

namespace {

void CopyAll(TStream& in, TStream& out) {
    auto* memIn = dynamic_cast<TMemoryStream*>(&in);
    auto* memOut = dynamic_cast<TMemoryStream*>(&out);
    // Two distinct memory streams copy directly; other pairs, and a stream paired with itself, go
    // through the buffer.
    if (memIn != nullptr && memOut != nullptr && memIn != memOut) {
        fast::CopyRest(*memIn, *memOut);
        return;
    }
    char buffer[65536];
    for (;;) {
        const std::size_t n = in.Read(buffer, sizeof buffer);
        if (n == 0 || out.Write(buffer, n) != n) return;
    }
}

const char* FindFirst(const char* p, const char* end, char c) {
    // The test keeps memchr from being called for an empty range, where the pointer may be null.
    return p < end ? static_cast<const char*>(std::memchr(p, c, end - p)) : nullptr;
}

}  // namespace

std::string_view BreakText(DetectedBreak detected) {
    switch (detected) {
        case DetectedBreak::LF: return "\n";
        case DetectedBreak::CRLF: return "\r\n";
        case DetectedBreak::CR: return "\r";
        case DetectedBreak::None: break;
    }
    return {};
}

DetectedBreak DetectLineBreak(TStream& in) {
    if (auto* memory = dynamic_cast<TMemoryStream*>(&in)) {
        const auto position = static_cast<std::size_t>(memory->Position());
        return DetectLineBreak(memory->View().substr(position));
    }
    bool crSeen = false;
    char b;
    while (in.Read(&b, 1) == 1) {
        // The LF need not directly follow the CR: "a\rb\n" gives CRLF here too, while "a\rb\rc"
        // gives CR and "a\rb" None.
        if (b == '\n') return crSeen ? DetectedBreak::CRLF : DetectedBreak::LF;
        if (b == '\r') {
            if (crSeen) return DetectedBreak::CR;
            crSeen = true;
        }
    }
    return DetectedBreak::None;
}

DetectedBreak DetectLineBreak(std::string_view bytes) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    const char* firstCR = FindFirst(p, end, '\r');
    // An LF decides alone only when it comes before the first CR, so the search stops there.
    const char* lfLimit = firstCR != nullptr ? firstCR : end;
    if (FindFirst(p, lfLimit, '\n') != nullptr) return DetectedBreak::LF;
    if (firstCR == nullptr) return DetectedBreak::None;
    const char* nextCR = FindFirst(firstCR + 1, end, '\r');
    // Whichever comes first after the first CR decides, so the LF search ends at the second CR.
    const char* nextLF = FindFirst(firstCR + 1, nextCR != nullptr ? nextCR : end, '\n');
    if (nextLF != nullptr) return DetectedBreak::CRLF;
    return nextCR != nullptr ? DetectedBreak::CR : DetectedBreak::None;
}

void ConvertAutoDetect(TStream& in, TStream& out, std::string_view newlineText) {
    const DetectedBreak detected = DetectLineBreak(in);
    // Detection may have consumed the stream, and the conversion must cover the text from its
    // beginning.
    in.SetPosition(0);
    if (detected == DetectedBreak::None || BreakText(detected) == newlineText) {
        CopyAll(in, out);
        return;
    }
    switch (detected) {
        case DetectedBreak::LF: ConvertFromLF(in, out, newlineText); break;
        case DetectedBreak::CR: ConvertFromCR(in, out, newlineText); break;
        case DetectedBreak::CRLF: ConvertFromCRLF(in, out, newlineText); break;
        case DetectedBreak::None: break;
    }
}

LineBreakCounts CountLineBreaks(std::string_view bytes) {
    LineBreakCounts counts;
    std::uint64_t lfTotal = 0;
    std::uint64_t crTotal = 0;
    const char* end = bytes.data() + bytes.size();
    for (const char* p = bytes.data(); (p = FindFirst(p, end, '\n')) != nullptr; ++p) ++lfTotal;
    for (const char* p = bytes.data(); (p = FindFirst(p, end, '\r')) != nullptr; ++p) {
        ++crTotal;
        if (p + 1 < end && p[1] == '\n') ++counts.crlf;
    }
    // Each pair was counted once as an LF and once as a CR, so it is taken out of both. For
    // "a\r\nb\rc\n" the totals are 2 and 2 with one pair, leaving one of each kind.
    counts.lf = lfTotal - counts.crlf;
    counts.cr = crTotal - counts.crlf;
    return counts;
}

}  // namespace tarvelin
