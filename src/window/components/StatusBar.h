#pragma once

#include <string>

namespace tarvelin {

// A one-line status bar showing a single text.
class TStatusBar {
  public:
    virtual ~TStatusBar() = default;
    // Shows `text` and draws it at once, not at the next idle moment, so that it is current
    // while the main thread is busy.
    virtual void SetSimpleText(const std::string& text) = 0;
};

}  // namespace tarvelin
