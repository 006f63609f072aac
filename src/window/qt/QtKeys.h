#pragma once

#include <Qt>

#include "window/components/Keys.h"

namespace tarvelin {

// The key's virtual-key number; 0 for a key that has none here.
TKey VirtualKey(int qtKey);
TShiftState ShiftState(Qt::KeyboardModifiers modifiers);

}  // namespace tarvelin
