#pragma once

#include <cstddef>
#include <string_view>

#include "AutoDetect.h"
#include "ParallelConvert.h"
#include "engine/io/MemoryStream.h"

namespace tarvelin::fast {

// Block-wise versions of the filters for two distinct in-memory streams. In-memory writes never
// fall short, so these give exactly the bytes of the byte-at-a-time rules and leave both
// positions where those would. Large inputs are converted on several threads
// (ParallelConvert.h).
void ConvertFromLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText);
void ConvertFromCR(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText);
void ConvertFromCRLF(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText);
void ConvertFromAny(TMemoryStream& in, TMemoryStream& out, std::string_view newlineText);
void CopyRest(TMemoryStream& in, TMemoryStream& out);

// The kernel that replaces every `source` break in a range by `newlineText` (one or two bytes;
// None copies; Any replaces every break). A CR at the range's end is taken as data, or with Any
// as a lone CR: BlockConverter holds it back.
RangeConverter RangeConverterFor(DetectedBreak source, std::string_view newlineText);

// The output grows by the worst case of this much input at a time; a break may straddle two
// blocks.
inline constexpr std::size_t kBlockSize = std::size_t{1} << 20;

}  // namespace tarvelin::fast
