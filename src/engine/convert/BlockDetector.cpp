/*
 * Keeps Auto Detect's decision as a small state that survives between blocks, so a CR ending one
 * block and an LF opening the next still give CRLF. DetectOnwards feeds it pieces until it decides
 * or the input ends.
 */
#include "BlockDetector.h"

#include <algorithm>
#include <memory>

#include "ByteScan.h"

namespace tarvelin {

void BlockDetector::Feed(std::string_view block) {
    const char* end = block.data() + block.size();
    for (const char* at = block.data(); state_ != State::Decided;) {
        at = scan::FindBreakByte(at, end);
        if (at == end) return;
        // Stepping past the found byte keeps the next scan from finding the same CR again.
        const bool lf = *at++ == '\n';
        if (state_ == State::NoCR && !lf) {
            state_ = State::CRSeen;
            continue;
        }
        result_ = state_ == State::NoCR ? DetectedBreak::LF
                                        : (lf ? DetectedBreak::CRLF : DetectedBreak::CR);
        state_ = State::Decided;
    }
}

DetectedBreak DetectOnwards(BlockDetector& detector, const ChunkInput& input, std::uint64_t offset,
                            std::size_t pieceSize) {
    // With a size of 0 no piece would ever count as short, and the loop could not end.
    pieceSize = std::max<std::size_t>(pieceSize, 1);
    std::unique_ptr<char[]> room;
    if (input.NeedsRoom()) room = std::make_unique_for_overwrite<char[]>(pieceSize);
    while (!detector.Decided()) {
        const std::string_view piece = input.Read(offset, pieceSize, room.get());
        detector.Feed(piece);
        if (piece.size() < pieceSize) break;
        offset += piece.size();
    }
    return detector.Result();
}

}  // namespace tarvelin
