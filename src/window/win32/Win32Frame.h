#pragma once

#include <chrono>

namespace tarvelin {

// A display frame: what happens more often than this, a screen cannot show. The status line is
// drawn, and worker calls that nobody waits for are served, at most once per frame, so that a
// batch of small files, which sets a text every few milliseconds, leaves the loop free for input.
inline constexpr std::chrono::milliseconds kDisplayFrame{16};

}  // namespace tarvelin
