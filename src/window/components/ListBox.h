#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Control.h"
#include "Keys.h"

namespace tarvelin {

// A list of byte strings in the order they were added, with extended selection (Shift and Ctrl
// clicks select ranges and single entries). Indices run from 0 to Count() - 1.
class TListBox : public TControl {
  public:
    virtual std::size_t Count() const = 0;
    // The entry's bytes exactly as added, also when they are not valid text.
    virtual std::string Item(std::size_t index) const = 0;
    virtual bool Selected(std::size_t index) const = 0;
    // Appends at the end; nothing moves.
    virtual void Add(const std::string& item) = 0;
    // Appends each at the end, in order, as Add does, drawing the list once at the end rather
    // than after each: thousands of names at a time must not hold the window up.
    virtual void AddAll(const std::vector<std::string>& items) {
        for (const std::string& item : items) Add(item);
    }
    virtual void Delete(std::size_t index) = 0;
    virtual void Clear() = 0;

    // Offered each key pressed while the list has the focus, before the list handles it; true
    // when the handler took the key, which the list then ignores.
    std::function<bool(TKey key, TShiftState shift)> OnKeyDown;
};

}  // namespace tarvelin
