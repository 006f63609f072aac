/*
 * Counts line breaks in text fed block by block, holding back a CR at a block's end until the next
 * block shows whether LF follows: "a\r" then "\nb" is one CRLF.
 */
#include "BlockCounter.h"

namespace tarvelin::cli {

void BlockCounter::Feed(std::string_view block) {
    if (block.empty()) return;
    if (heldCR_) {
        heldCR_ = false;
        if (block.front() == '\n') {
            ++counts_.crlf;
            block.remove_prefix(1);
        } else {
            ++counts_.cr;
        }
    }
    if (!block.empty() && block.back() == '\r') {
        heldCR_ = true;
        block.remove_suffix(1);
    }
    const LineBreakCounts counts = CountLineBreaks(block);
    counts_.crlf += counts.crlf;
    counts_.lf += counts.lf;
    counts_.cr += counts.cr;
}

// A CR still held counts as a lone one, but only in the copy, so feeding can go on.
LineBreakCounts BlockCounter::Counts() const {
    LineBreakCounts counts = counts_;
    if (heldCR_) ++counts.cr;
    return counts;
}

}  // namespace tarvelin::cli
