#include "ListBox.h"

namespace tarvelin {

void TListBox::AddStrings(const std::vector<std::string>& items) {
    for (const std::string& item : items) Add(item);
}

void TListBox::DeleteSelected() {
    // Downwards, so that the entries still to look at keep their indices.
    for (std::size_t i = Count(); i-- > 0;)
        if (Selected(i)) Delete(i);
}

}  // namespace tarvelin
