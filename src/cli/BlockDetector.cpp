/*
 * Looks only at CR and LF bytes and keeps its state between calls, so a pair split across two
 * blocks still counts as one.
 */
#include "BlockDetector.h"

namespace tarvelin::cli {

void BlockDetector::Feed(std::string_view block) {
    for (std::size_t at = 0; state_ != State::Decided;) {
        at = block.find_first_of("\r\n", at);
        if (at == std::string_view::npos) return;
        // Moves past the byte, or the next search would find it again.
        const bool lf = block[at++] == '\n';
        if (state_ == State::NoCR && !lf) {
            state_ = State::CRSeen;
            continue;
        }
        result_ = state_ == State::NoCR ? DetectedBreak::LF
                                        : (lf ? DetectedBreak::CRLF : DetectedBreak::CR);
        state_ = State::Decided;
    }
}

}  // namespace tarvelin::cli
