#pragma once

#include <windows.h>

#include <memory>

#include "window/components/JustOne32.h"

namespace tarvelin {

class SystemJustOne32;

// The single-instance guard for the Win32 window: SystemJustOne32, made when the start-up asks for
// it.
class Win32JustOne32 final : public TJustOne32 {
  public:
    // `owner` is the window that a later start brings to the front.
    explicit Win32JustOne32(HWND owner);
    ~Win32JustOne32() override;
    void Start() override;
    bool PreviousInstance() const override;
    void ReleasePlace() override;

  private:
    HWND owner_;
    std::unique_ptr<SystemJustOne32> guard_;
};

}  // namespace tarvelin
