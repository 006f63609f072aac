#pragma once

#include <vector>

#include "Win32Control.h"
#include "window/components/RadioGroup.h"

namespace tarvelin {

// A group box with a column of radio buttons inside, all children of the parent window: the box
// takes `id`, the buttons the numbers after it. Tab enters the group once, at the selected
// button (the first when none is), and the arrows move the selection inside it, as in a dialog.
class Win32RadioGroup final : public TRadioGroup, public Win32Control {
  public:
    Win32RadioGroup(const Win32Parent& parent, int id, const design::Control& design,
                    const std::vector<const char*>& items);
    int ItemIndex() const override;
    int ItemCount() const override { return static_cast<int>(buttons_.size()); }
    void SetEnabled(bool enabled) override;
    // The focus is on one of the buttons; it goes in at the one Tab stops at.
    bool Focused() const override;
    void SetFocus() override;
    void Command(WORD code, HWND from) override;
    const std::vector<HWND>& Buttons() const { return buttons_; }

  protected:
    void SelectItem(int index) override;

  private:
    void UpdateTabStop();

    std::vector<HWND> buttons_;
};

}  // namespace tarvelin
