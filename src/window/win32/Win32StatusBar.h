#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "Win32Control.h"
#include "window/components/StatusBar.h"

namespace tarvelin {

// The status bar in simple-text mode, without a size grip. It ignores the mouse; a screen reader
// knows it as "Status".
class Win32StatusBar final : public TStatusBar, public Win32Control {
  public:
    Win32StatusBar(const Win32Parent& parent, int id, const design::Control& design);
    ~Win32StatusBar() override;
    // Draws the text before it returns, unless the last drawing is less than a display frame
    // ago: then once that frame is over, with whatever text is the latest by then. Drawing
    // under Wine is a trip to the X server, slower than a small file's conversion.
    void SetSimpleText(const std::string& text) override;
    // The text last set, which is shown or about to be.
    std::string SimpleText() const { return latest_; }
    // The text the bar shows now.
    std::string ShownText() const;

  private:
    static LRESULT CALLBACK TimerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    void Draw();

    std::string latest_;
    std::optional<std::chrono::steady_clock::time_point> drawn_;
    bool drawLater_ = false;
};

}  // namespace tarvelin
