#pragma once

#include "Win32Control.h"
#include "window/components/CheckBox.h"

namespace tarvelin {

class Win32CheckBox final : public TCheckBox, public Win32Control {
  public:
    Win32CheckBox(const Win32Parent& parent, int id, const design::Control& design);
    bool Checked() const override;
    void SetChecked(bool checked) override;
    // The box checks and clears itself when clicked; the change is then reported.
    void Command(WORD code, HWND from) override;
};

}  // namespace tarvelin
