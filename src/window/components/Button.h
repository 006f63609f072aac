#pragma once

#include <functional>
#include <string>

#include "Control.h"

namespace tarvelin {

// A push button. The toolkit runs OnClick on the main thread whenever the button is pressed: by
// the mouse, by Space or Enter while it has the focus, by its mnemonic, or as the window's
// default or cancel button.
class TButton : public TControl {
  public:
    // "&" marks the mnemonic letter.
    virtual void SetCaption(const std::string& caption) = 0;

    std::function<void()> OnClick;
};

}  // namespace tarvelin
