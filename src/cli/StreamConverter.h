#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/convert/BlockConverter.h"
#include "engine/convert/BlockDetector.h"
#include "engine/convert/LineBreakStyle.h"

namespace tarvelin::cli {

// Converts a text that arrives in blocks into the bytes ConvertStream gives for the whole text,
// handed to `write` in pieces of at most MaxOutput(kBlock) bytes, so memory stays bounded
// however long the text is. With Auto Detect, what comes before the first CR reads the same in
// every style and goes out at once; the text from that CR to the byte that decides waits in
// memory for the decision.
class StreamConverter {
  public:
    using Writer = std::function<void(std::string_view)>;
    static constexpr std::size_t kBlock = 1 << 20;

    // Styles out of range raise EArgumentError.
    StreamConverter(LineBreakStyle fromIndex, LineBreakStyle toIndex, Writer write);

    void Feed(std::string_view block);
    // Writes what is still held after the last block.
    void Finish();

  private:
    void Convert(std::string_view text);
    void Write(std::string_view bytes);

    LineBreakStyle fromIndex_;
    LineBreakStyle toIndex_;
    Writer write_;
    BlockDetector detector_;
    std::optional<BlockConverter> converter_;
    std::string held_;
    std::vector<char> output_;
};

}  // namespace tarvelin::cli
