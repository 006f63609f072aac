#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AutoDetect.h"
#include "ChunkInput.h"

namespace tarvelin {

// Auto Detect's decision taken on a text that arrives in blocks (a pipe, a file read piece by
// piece): after the last block, the same result as DetectLineBreak on the whole text. Blocks
// after the deciding byte are not looked at.
class BlockDetector {
  public:
    void Feed(std::string_view block);

    bool Decided() const { return state_ == State::Decided; }
    // Whether the first CR has come and the decision waits for the next CR or LF.
    bool Waiting() const { return state_ == State::CRSeen; }
    // None while undecided, and for a text that ends undecided.
    DetectedBreak Result() const { return result_; }

  private:
    enum class State { NoCR, CRSeen, Decided };
    State state_ = State::NoCR;
    DetectedBreak result_ = DetectedBreak::None;
};

// Feeds `detector` the input from `offset` on, `pieceSize` bytes at a time, until it decides or
// the input ends, and returns its result: for a detector that has seen every byte before
// `offset`, what DetectLineBreak gives on the whole input, however far the deciding byte lies.
// Memory stays at one piece. Errors of the input pass on.
DetectedBreak DetectOnwards(BlockDetector& detector, const ChunkInput& input, std::uint64_t offset,
                            std::size_t pieceSize);

}  // namespace tarvelin
