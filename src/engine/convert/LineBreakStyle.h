#pragma once

#include <cstdint>
#include <string_view>

namespace tarvelin {

// Index of a line-break convention as the radio groups, the worker and the settings use it.
// -1 is a radio group without a selection.
using LineBreakStyle = std::int32_t;

inline constexpr LineBreakStyle kUnix = 0;        // LF
inline constexpr LineBreakStyle kMacintosh = 1;   // CR
inline constexpr LineBreakStyle kDos = 2;         // CR LF
inline constexpr LineBreakStyle kAutoDetect = 3;  // source side only
// Source side, tarvelin-cli only: every CR LF, lone CR and lone LF is one break, so a text that
// mixes styles comes out in one. The window offers the four above.
inline constexpr LineBreakStyle kAnyBreak = 4;

// The source styles the window offers.
constexpr bool IsSourceStyle(LineBreakStyle style) {
    return style >= kUnix && style <= kAutoDetect;
}
// Every source style a conversion takes.
constexpr bool IsConversionSource(LineBreakStyle style) {
    return IsSourceStyle(style) || style == kAnyBreak;
}
constexpr bool IsTargetStyle(LineBreakStyle style) { return style >= kUnix && style <= kDos; }

// The bytes written for each line break of a target style; empty for an index out of range.
constexpr std::string_view NewlineText(LineBreakStyle toIndex) {
    switch (toIndex) {
        case kUnix:
            return "\n";
        case kMacintosh:
            return "\r";
        case kDos:
            return "\r\n";
        default:
            return {};
    }
}

}  // namespace tarvelin
