#pragma once

#include <cstddef>
#include <string_view>

#include "AutoDetect.h"
#include "LineBreakStyle.h"
#include "ParallelConvert.h"

namespace tarvelin {

// Converts a text that arrives in blocks (a pipe, a file read piece by piece, the chunks of a
// large buffer) into exactly the bytes that converting it in one piece would give. Only a CR at
// the very end of a block is held back, until the next block tells whether an LF follows it.
class BlockConverter {
  public:
    // Replaces every `source` break by `newlineText` (LF, CR or CR LF); None copies, Any replaces
    // every CR LF, lone CR and lone LF.
    BlockConverter(DetectedBreak source, std::string_view newlineText);

    // The room `Convert` or `Finish` may need for `size` input bytes.
    static std::size_t MaxOutput(std::size_t size) { return 2 * size + 2; }

    // Converts [begin, end) into dst, which has room for MaxOutput(end - begin) bytes; returns
    // the end of what it wrote and writes nothing past it.
    char* Convert(const char* begin, const char* end, char* dst);
    // Writes what is still held after the last block; returns the end of what it wrote.
    char* Finish(char* dst);

  private:
    fast::RangeConverter convert_;
    std::string_view newlineText_;
    bool pairs_;
    bool loneCRBreaks_;  // a held CR that no LF follows is a break too
    bool heldCR_ = false;
};

// The converter for a whole conversion from `fromIndex` to `toIndex`. With Auto Detect the
// caller has run the detection (DetectLineBreak) on the text's first bytes and passes what it
// found; a text in no style, or already in the target's, is copied. Indices out of range raise
// EArgumentError.
BlockConverter MakeBlockConverter(LineBreakStyle fromIndex, LineBreakStyle toIndex,
                                  DetectedBreak detected = DetectedBreak::None);

// The break a conversion from `fromIndex` to `toIndex` replaces: the source style's own, or with
// Auto Detect the `detected` one. Indices out of range raise EArgumentError.
DetectedBreak SourceBreak(LineBreakStyle fromIndex, LineBreakStyle toIndex, DetectedBreak detected);

}  // namespace tarvelin
