#pragma once

#include "Win32Control.h"
#include "window/components/Edit.h"

namespace tarvelin {

// A single-line edit field; its text goes to the system as wide characters and comes back whole.
class Win32Edit final : public TEdit, public Win32Control {
  public:
    Win32Edit(const Win32Parent& parent, int id, const design::Control& design);
    std::string Text() const override { return WindowText(hwnd_); }
    void SetText(const std::string& text) override { SetWindowTextUtf8(hwnd_, text); }
    void SetEnabled(bool enabled) override { Enable(hwnd_, enabled); }
    bool Focused() const override { return FocusIsHere(); }
    void SetFocus() override { ::SetFocus(hwnd_); }
};

}  // namespace tarvelin
