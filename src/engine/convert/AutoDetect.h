#pragma once

#include <cstdint>
#include <string_view>

#include "engine/io/Stream.h"

namespace tarvelin {

// What the first deciding bytes of a file say about its line breaks, and so the break a
// conversion replaces. Any is never detected: it is the break of --from=any, every CR LF, lone
// CR and lone LF.
enum class DetectedBreak { None, LF, CRLF, CR, Any };

std::string_view BreakText(DetectedBreak detected);

// Scans from the stream's position: an LF before any CR means LF; after a first CR, the next LF
// (however far) means CR LF and the next CR means CR. Nothing deciding before the end is None.
// The stream is left just after the deciding byte, or at its end.
DetectedBreak DetectLineBreak(TStream& in);
DetectedBreak DetectLineBreak(std::string_view bytes);

// Detects the input's style, rewinds it, and either copies it unchanged (nothing detected, or
// already in the target style) or runs the filter for the detected style from its first byte.
// Two in-memory streams take the fast path, like the filters.
void ConvertAutoDetect(TStream& in, TStream& out, std::string_view newlineText);

// The same with one-byte reads and the reference filters, for any stream.
namespace reference {
DetectedBreak DetectLineBreak(TStream& in);
void ConvertAutoDetect(TStream& in, TStream& out, std::string_view newlineText);
}  // namespace reference

// Break counts for reporting: CR LF pairs, and the LFs and CRs that are not part of a pair.
struct LineBreakCounts {
    std::uint64_t crlf = 0;
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
    bool operator==(const LineBreakCounts&) const = default;
};
LineBreakCounts CountLineBreaks(std::string_view bytes);

namespace reference {
// One byte at a time: what CountLineBreaks must match.
LineBreakCounts CountLineBreaks(std::string_view bytes);
}  // namespace reference

}  // namespace tarvelin
