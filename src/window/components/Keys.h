#pragma once

#include <cstdint>

namespace tarvelin {

// A key as a key-down event names it, by its Windows virtual-key number; the toolkit translates
// its own key codes into these.
using TKey = std::uint16_t;
inline constexpr TKey kKeyReturn = 13;
inline constexpr TKey kKeyEscape = 27;
inline constexpr TKey kKeyDelete = 46;

// The modifier keys held with a key: a set of TShiftFlag bits.
using TShiftState = std::uint8_t;
enum TShiftFlag : TShiftState { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

}  // namespace tarvelin
