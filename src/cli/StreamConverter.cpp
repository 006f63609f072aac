#include "StreamConverter.h"

#include <algorithm>
#include <utility>

namespace tarvelin::cli {

StreamConverter::StreamConverter(LineBreakStyle fromIndex, LineBreakStyle toIndex, Writer write)
    : fromIndex_(fromIndex),
      toIndex_(toIndex),
      write_(std::move(write)),
      converter_(MakeBlockConverter(fromIndex, toIndex)),
      output_(BlockConverter::MaxOutput(0)) {
    // Auto Detect gets its converter once the text has decided.
    if (fromIndex == kAutoDetect) converter_.reset();
}

void StreamConverter::Feed(std::string_view block) {
    if (!converter_) {
        const bool waiting = detector_.Waiting();
        detector_.Feed(block);
        if (!detector_.Decided()) {
            // Undecided and no CR yet means no LF either: nothing any style would change.
            const std::size_t firstCR = waiting ? 0 : std::min(block.find('\r'), block.size());
            Write(block.substr(0, firstCR));
            held_.append(block.substr(firstCR));
            return;
        }
        converter_.emplace(MakeBlockConverter(fromIndex_, toIndex_, detector_.Result()));
        Convert(held_);
        std::string().swap(held_);
    }
    Convert(block);
}

void StreamConverter::Finish() {
    if (!converter_) {
        // Ended undecided: copied as it is.
        converter_.emplace(MakeBlockConverter(fromIndex_, toIndex_, DetectedBreak::None));
        Convert(held_);
        std::string().swap(held_);
    }
    Write({output_.data(),
           static_cast<std::size_t>(converter_->Finish(output_.data()) - output_.data())});
}

void StreamConverter::Convert(std::string_view text) {
    while (!text.empty()) {
        const std::string_view piece = text.substr(0, kBlock);
        text.remove_prefix(piece.size());
        // Grown to what the blocks need, so a short stream never costs a full block's room.
        if (output_.size() < BlockConverter::MaxOutput(piece.size()))
            output_.resize(BlockConverter::MaxOutput(piece.size()));
        char* end = converter_->Convert(piece.data(), piece.data() + piece.size(), output_.data());
        Write({output_.data(), static_cast<std::size_t>(end - output_.data())});
    }
}

void StreamConverter::Write(std::string_view bytes) {
    if (!bytes.empty()) write_(bytes);
}

}  // namespace tarvelin::cli
