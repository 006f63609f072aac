#pragma once

#include <functional>

namespace tarvelin {

// A command of the main menu; the toolkit runs OnClick on the main thread when it is chosen.
class TMenuItem {
  public:
    virtual ~TMenuItem() = default;
    std::function<void()> OnClick;
};

}  // namespace tarvelin
