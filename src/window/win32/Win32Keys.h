#pragma once

#include <windows.h>

#include "window/components/Keys.h"

namespace tarvelin {

// The modifier keys held as the keyboard message now being handled was sent.
inline TShiftState KeyboardShiftState() {
    TShiftState shift = 0;
    if (::GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
    if (::GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (::GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
    return shift;
}

}  // namespace tarvelin
