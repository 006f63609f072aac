#pragma once

namespace tarvelin {

// A control that the run states switch on and off, and that can hold the keyboard focus.
class TControl {
  public:
    virtual ~TControl() = default;
    // A disabled control takes no input and looks disabled. Disabling the control that has the
    // focus hands the focus on to the next control that takes it, in the tab order.
    virtual void SetEnabled(bool enabled) = 0;
    // Whether the keys typed in the window go to this control (or one of its parts).
    virtual bool Focused() const = 0;
    // Gives the control the window's focus.
    virtual void SetFocus() = 0;
};

}  // namespace tarvelin
