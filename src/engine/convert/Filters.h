#pragma once

#include <string_view>

#include "engine/io/Stream.h"

namespace tarvelin {

// The line-break filters. Each consumes `in` from its position to its end and appends to `out`,
// writing `newlineText` in place of each source break and every other byte unchanged.
//   ConvertFromLF:   every LF is a break.
//   ConvertFromCR:   every CR is a break.
//   ConvertFromCRLF: every CR immediately followed by LF is a break; lone CR and LF are data.
//   ConvertFromAny:  every CR LF pair, every lone CR and every lone LF is one break.
// A write that reports fewer bytes than asked ends the filter at once (a CR still held by
// ConvertFromCRLF or ConvertFromAny is then written once more, unchecked). When both streams are in
// memory a block-wise fast path gives the same bytes as the byte-at-a-time rules.
void ConvertFromLF(TStream& in, TStream& out, std::string_view newlineText);
void ConvertFromCR(TStream& in, TStream& out, std::string_view newlineText);
void ConvertFromCRLF(TStream& in, TStream& out, std::string_view newlineText);
void ConvertFromAny(TStream& in, TStream& out, std::string_view newlineText);

// The byte-at-a-time rules themselves, for any stream: the reference the fast path is held to.
namespace reference {
void ConvertFromLF(TStream& in, TStream& out, std::string_view newlineText);
void ConvertFromCR(TStream& in, TStream& out, std::string_view newlineText);
void ConvertFromCRLF(TStream& in, TStream& out, std::string_view newlineText);
void ConvertFromAny(TStream& in, TStream& out, std::string_view newlineText);
}  // namespace reference

}  // namespace tarvelin
