#pragma once

#include <functional>

namespace tarvelin {

// A check box. OnClick runs on the main thread after every change of the check mark, whether
// the user or SetChecked made it, and not when SetChecked leaves the mark as it was.
class TCheckBox {
  public:
    virtual ~TCheckBox() = default;
    virtual bool Checked() const = 0;
    virtual void SetChecked(bool checked) = 0;

    std::function<void()> OnClick;
};

}  // namespace tarvelin
