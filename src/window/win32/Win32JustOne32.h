#pragma once

#include <windows.h>

#include <memory>

#include "window/components/SingleInstance.h"

namespace tarvelin {

class TJustOne32;

// The single-instance guard for the Win32 window: TJustOne32, made when the start-up asks for it.
class Win32JustOne32 final : public TSingleInstance {
  public:
    // `owner` is the window that a later start brings to the front.
    explicit Win32JustOne32(HWND owner);
    ~Win32JustOne32() override;
    void Start() override;
    bool PreviousInstance() const override;
    void ReleasePlace() override;

  private:
    HWND owner_;
    std::unique_ptr<TJustOne32> guard_;
};

}  // namespace tarvelin
