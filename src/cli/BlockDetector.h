#pragma once

#include <string_view>

#include "engine/convert/AutoDetect.h"

namespace tarvelin::cli {

// Auto Detect's decision taken on a text that arrives in blocks: after the last block, the same
// result as DetectLineBreak on the whole text. Blocks after the deciding byte are not looked at.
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

}  // namespace tarvelin::cli
