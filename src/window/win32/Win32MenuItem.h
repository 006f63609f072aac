#pragma once

#include "window/components/MenuItem.h"

namespace tarvelin {

// A command of the main menu, known to the window by its command number.
class Win32MenuItem final : public TMenuItem {
  public:
    explicit Win32MenuItem(int id) : id_(id) {}
    int Id() const { return id_; }
    void Choose() {
        if (OnClick) OnClick();
    }

  private:
    int id_;
};

}  // namespace tarvelin
