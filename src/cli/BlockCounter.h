#pragma once

#include <string_view>

#include "engine/convert/AutoDetect.h"

namespace tarvelin::cli {

// CountLineBreaks for a text that arrives in blocks: a CR at the end of a block waits for the
// next one to tell whether it is half of a pair.
class BlockCounter {
  public:
    void Feed(std::string_view block);
    // The counts of everything fed so far, as if the text ended here.
    LineBreakCounts Counts() const;

  private:
    LineBreakCounts counts_;
    bool heldCR_ = false;
};

}  // namespace tarvelin::cli
