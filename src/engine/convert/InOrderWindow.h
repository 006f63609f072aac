#pragma once

#include <cstddef>
#include <vector>

namespace tarvelin {

// The files of a run finish out of order on several threads, but are handed on (to be flushed,
// put in place and reported) strictly in order, and only so many may be in flight at once: at
// most `width` files from the first one not yet released. Not locked: its owner's lock guards it.
class InOrderWindow {
  public:
    InOrderWindow(std::size_t count, std::size_t width);

    std::size_t Count() const { return finished_.size(); }
    // Whether file `i` may be started: it lies within the window.
    bool Admits(std::size_t i) const { return i < released_ + width_; }

    void Finish(std::size_t i);
    bool Finished(std::size_t i) const { return finished_[i]; }
    // The first file from Handed() on that is not finished yet, or Count().
    std::size_t FinishedEnd();

    // Every file before Handed() has been handed on.
    std::size_t Handed() const { return handed_; }
    // Hands on the files up to `end`, which FinishedEnd() reaches.
    void Hand(std::size_t end);

    // Every file before Released() is done with: the window moves on past it.
    std::size_t Released() const { return released_; }
    void Release(std::size_t end);

  private:
    const std::size_t width_;
    std::vector<bool> finished_;
    std::size_t finishedEnd_ = 0;
    std::size_t handed_ = 0;
    std::size_t released_ = 0;
};

}  // namespace tarvelin
