/*
 * Converts text block by block, carrying at most one undecided CR from one Convert call to the
 * next. Blocks must come in order, with Finish after the last one, or a held CR is lost.
 */
#include "BlockConverter.h"

#include <string>

#include "FastFilters.h"
#include "engine/io/Exceptions.h"

namespace tarvelin {

// Converting CR LF to itself changes nothing, so a CR at a block's end need not wait there.
BlockConverter::BlockConverter(DetectedBreak source, std::string_view newlineText)
    : convert_(fast::RangeConverterFor(source, newlineText)),
      newlineText_(newlineText),
      pairs_((source == DetectedBreak::CRLF && newlineText != "\r\n") ||
             source == DetectedBreak::Any),
      loneCRBreaks_(source == DetectedBreak::Any) {}

char* BlockConverter::Convert(const char* begin, const char* end, char* dst) {
    if (heldCR_ && begin < end) {
        heldCR_ = false;
        // With Any, a held CR followed by LF gives one break and the LF is skipped; followed by x
        // it gives a break and x stays for convert_.
        if (*begin == '\n' || loneCRBreaks_) {
            for (const char c : newlineText_) *dst++ = c;
            if (*begin == '\n') ++begin;
        } else {
            *dst++ = '\r';
        }
    }
    // Runs after the old CR is settled, so a block of just CR can release one and hold the next.
    if (pairs_ && begin < end && end[-1] == '\r') {
        heldCR_ = true;
        --end;
    }
    return begin < end ? convert_(begin, end, dst) : dst;
}

char* BlockConverter::Finish(char* dst) {
    if (heldCR_ && loneCRBreaks_) {
        for (const char c : newlineText_) *dst++ = c;
    } else if (heldCR_) {
        *dst++ = '\r';
    }
    heldCR_ = false;
    return dst;
}

DetectedBreak SourceBreak(LineBreakStyle fromIndex, LineBreakStyle toIndex,
                          DetectedBreak detected) {
    if (!IsConversionSource(fromIndex) || !IsTargetStyle(toIndex))
        throw EArgumentError("Invalid styles " + std::to_string(fromIndex) + " to " +
                             std::to_string(toIndex));
    switch (fromIndex) {
        case kUnix:
            return DetectedBreak::LF;
        case kMacintosh:
            return DetectedBreak::CR;
        case kDos:
            return DetectedBreak::CRLF;
        case kAnyBreak:
            return DetectedBreak::Any;
        default:
            return detected;
    }
}

BlockConverter MakeBlockConverter(LineBreakStyle fromIndex, LineBreakStyle toIndex,
                                  DetectedBreak detected) {
    // Braces evaluate left to right, so SourceBreak rejects bad indices before NewlineText sees
    // toIndex.
    return {SourceBreak(fromIndex, toIndex, detected), NewlineText(toIndex)};
}

}  // namespace tarvelin
