#include "Win32JustOne32.h"

#include "window/system/JustOne32Win.h"
#include "window/system/Paths.h"

namespace tarvelin {

Win32JustOne32::Win32JustOne32(HWND owner) : owner_(owner) {}

Win32JustOne32::~Win32JustOne32() = default;

void Win32JustOne32::Start() {
    if (!guard_)
        guard_ =
            std::make_unique<TJustOne32>(owner_, DefaultApplicationTitle(ExecutableFileName()));
}

bool Win32JustOne32::PreviousInstance() const { return guard_ && guard_->PreviousInstance(); }

void Win32JustOne32::GiveUpPlace() {
    if (guard_) guard_->GiveUpPlace();
}

}  // namespace tarvelin
