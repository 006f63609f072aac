#pragma once

#include <functional>

namespace tarvelin {

// Qt's X11 platform ends the process with exit() as soon as its connection to the display
// breaks (the X server has gone, as at the end of a session), from inside the event loop, right
// after it has said so as a warning. While an instance lives, that warning first calls `onLoss`
// on the main thread, once, with Qt still whole: the last chance to do what a close would have
// done. The loop never runs again after it. One instance at a time.
class DisplayLoss {
  public:
    explicit DisplayLoss(std::function<void()> onLoss);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;
};

}  // namespace tarvelin
