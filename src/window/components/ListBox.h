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
    // Appends them all, in their order, as one change of the list: a toolkit that tells a
    // screen reader of each change tells it once, and one that draws after each draws once.
    virtual void AddStrings(const std::vector<std::string>& items);
    virtual void Delete(std::size_t index) = 0;
    // Removes every selected entry, the rest keeping their order, as one change of the list.
    virtual void DeleteSelected();
    virtual void Clear() = 0;

    // Offered each key pressed while the list has the focus, before the list handles it; true
    // when the handler took the key, which the list then ignores.
    std::function<bool(TKey key, TShiftState shift)> OnKeyDown;
};

}  // namespace tarvelin
