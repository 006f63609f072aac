#include "Win32JustOne32.h"

#include "window/system/SystemJustOne32.h"

namespace tarvelin {

Win32JustOne32::Win32JustOne32(HWND owner) : owner_(owner) {}

Win32JustOne32::~Win32JustOne32() = default;

void Win32JustOne32::Start() {
    if (guard_) return;
    guard_ = std::make_unique<SystemJustOne32>([owner = owner_] {
        // A window that is closing (hidden) is not brought back.
        if (!::IsWindowVisible(owner)) return;
        if (::IsIconic(owner)) ::ShowWindow(owner, SW_RESTORE);
        // A box of the window's own, when one is open, is what the user must answer first.
        ::SetForegroundWindow(::GetLastActivePopup(owner));
    });
}

bool Win32JustOne32::PreviousInstance() const { return guard_ && guard_->PreviousInstance(); }

void Win32JustOne32::ReleasePlace() {
    if (guard_) guard_->ReleasePlace();
}

}  // namespace tarvelin
