#pragma once

namespace tarvelin {

// A control that the run states switch on and off.
class TControl {
  public:
    virtual ~TControl() = default;
    // A disabled control takes no input and looks disabled.
    virtual void SetEnabled(bool enabled) = 0;
};

}  // namespace tarvelin
