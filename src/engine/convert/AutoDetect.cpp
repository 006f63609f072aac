/*
 * Finds which line break the first CR and LF bytes of a stream imply, then copies the stream or
 * replaces that break. Both ConvertAutoDetect versions pass a table of steps to Run, which
 * detects, rewinds, then copies or filters. In the fast set an in-memory stream is scanned in
 * place by Decide and its position then moved to where byte-wise reading would have stopped; other
 * streams go to the reference scan.
 */
#include "AutoDetect.h"

#include "ByteScan.h"
#include "FastFilters.h"
#include "Filters.h"
#include "engine/io/MemoryStream.h"

namespace tarvelin {

namespace {

using StreamFilter = void (*)(TStream&, TStream&, std::string_view);

// The parts auto-detection is built from: the fast set dispatches on the stream types, the
// reference set reads one byte at a time.
struct DetectionSteps {
    DetectedBreak (*detect)(TStream&);
    void (*copy)(TStream&, TStream&);
    StreamFilter fromLF;
    StreamFilter fromCR;
    StreamFilter fromCRLF;
};

// Copies from the current position until a read gives nothing; a short write ends the copy early
// without an error.
void CopyInBlocks(TStream& in, TStream& out) {
    char buffer[65536];
    for (;;) {
        const std::size_t n = in.Read(buffer, sizeof buffer);
        if (n == 0 || out.Write(buffer, n) != n) return;
    }
}

// CopyRest is reached only with two different in-memory streams; a mixed pair, or one stream
// passed twice, goes through the block buffer.
void CopyAll(TStream& in, TStream& out) {
    auto* memIn = dynamic_cast<TMemoryStream*>(&in);
    auto* memOut = dynamic_cast<TMemoryStream*>(&out);
    if (memIn != nullptr && memOut != nullptr && memIn != memOut) {
        fast::CopyRest(*memIn, *memOut);
    } else {
        CopyInBlocks(in, out);
    }
}

// What the scan found, and how many bytes the byte-wise scan would have read to find it: up to
// and including the deciding byte, or everything.
struct Decision {
    DetectedBreak detected;
    std::size_t consumed;
};

// In the bytes a, CR, b, LF the first break byte is the CR at 1 and the second the LF at 3: CRLF
// with 4 bytes consumed, although the two are not adjacent. A single CR with no break byte after
// it gives None and consumes everything.
Decision Decide(std::string_view bytes) {
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    const auto readUpTo = [begin](const char* decider) {
        return static_cast<std::size_t>(decider - begin) + 1;
    };
    const char* first = scan::FindBreakByte(begin, end);
    if (first == end) return {DetectedBreak::None, bytes.size()};
    if (*first == '\n') return {DetectedBreak::LF, readUpTo(first)};
    const char* second = scan::FindBreakByte(first + 1, end);
    if (second == end) return {DetectedBreak::None, bytes.size()};
    return {*second == '\n' ? DetectedBreak::CRLF : DetectedBreak::CR, readUpTo(second)};
}

void Run(const DetectionSteps& steps, TStream& in, TStream& out, std::string_view newlineText) {
    const DetectedBreak detected = steps.detect(in);
    // Detection has moved the position, so without this the copy or filter would miss the start of
    // the text.
    in.SetPosition(0);
    // None is tested by itself because BreakText has no text for it.
    if (detected == DetectedBreak::None || BreakText(detected) == newlineText) {
        steps.copy(in, out);
        return;
    }
    switch (detected) {
        case DetectedBreak::LF:
            steps.fromLF(in, out, newlineText);
            break;
        case DetectedBreak::CR:
            steps.fromCR(in, out, newlineText);
            break;
        case DetectedBreak::CRLF:
            steps.fromCRLF(in, out, newlineText);
            break;
        case DetectedBreak::None:
        case DetectedBreak::Any:
            break;
    }
}

}  // namespace

std::string_view BreakText(DetectedBreak detected) {
    switch (detected) {
        case DetectedBreak::LF:
            return "\n";
        case DetectedBreak::CRLF:
            return "\r\n";
        case DetectedBreak::CR:
            return "\r";
        case DetectedBreak::None:
        case DetectedBreak::Any:  // no one text
            break;
    }
    return {};
}

DetectedBreak DetectLineBreak(std::string_view bytes) { return Decide(bytes).detected; }

DetectedBreak DetectLineBreak(TStream& in) {
    auto* memory = dynamic_cast<TMemoryStream*>(&in);
    if (memory == nullptr) return reference::DetectLineBreak(in);
    const auto start = static_cast<std::size_t>(memory->Position());
    const Decision decision = Decide(memory->View().substr(start));
    // Decide counts from the start of its view, so the old position is added: from 10 with 4 bytes
    // consumed, the stream is left at 14.
    memory->SetPosition(start + decision.consumed);
    return decision.detected;
}

void ConvertAutoDetect(TStream& in, TStream& out, std::string_view newlineText) {
    static constexpr DetectionSteps kFast{DetectLineBreak, CopyAll, ConvertFromLF, ConvertFromCR,
                                          ConvertFromCRLF};
    Run(kFast, in, out, newlineText);
}

namespace reference {

DetectedBreak DetectLineBreak(TStream& in) {
    bool crSeen = false;
    char b;
    while (in.Read(&b, 1) == 1) {
        if (b == '\n') return crSeen ? DetectedBreak::CRLF : DetectedBreak::LF;
        if (b == '\r') {
            if (crSeen) return DetectedBreak::CR;
            crSeen = true;
        }
    }
    return DetectedBreak::None;
}

void ConvertAutoDetect(TStream& in, TStream& out, std::string_view newlineText) {
    // Inside this namespace DetectLineBreak names the byte-wise scan, which hides the dispatching
    // one outside.
    static constexpr DetectionSteps kReference{DetectLineBreak, CopyInBlocks, ConvertFromLF,
                                               ConvertFromCR, ConvertFromCRLF};
    Run(kReference, in, out, newlineText);
}

}  // namespace reference

}  // namespace tarvelin
