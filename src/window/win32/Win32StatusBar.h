#pragma once

#include "Win32Control.h"
#include "window/components/StatusBar.h"

namespace tarvelin {

// The status bar in simple-text mode, without a size grip. It ignores the mouse; a screen reader
// knows it as "Status".
class Win32StatusBar final : public TStatusBar, public Win32Control {
  public:
    Win32StatusBar(const Win32Parent& parent, int id, const design::Control& design);
    // Draws the text before it returns.
    void SetSimpleText(const std::string& text) override;
    std::string SimpleText() const;
};

}  // namespace tarvelin
