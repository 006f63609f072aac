/*
 * Builds a group frame and its radio buttons as separate child windows and keeps one button as the
 * group's tab stop. The selection is not stored here: ItemIndex reads it from the buttons' check
 * states, whether a click or SelectItem set it. UpdateTabStop therefore has to run after each such
 * change, and once after construction.
 */
#include "Win32RadioGroup.h"

#include <algorithm>

namespace tarvelin {

namespace {
constexpr int kItemMargin = 8;
}  // namespace

Win32RadioGroup::Win32RadioGroup(const Win32Parent& parent, int id, const design::Control& design,
                                 const std::vector<const char*>& items) {
    const Win32Layout& layout = parent.layout;
    const RECT box = layout.Place(design.bounds);
    hwnd_ = CreateChild(parent, id, L"BUTTON", WS_GROUP | BS_GROUPBOX, 0, box, design.caption);
    // The items share the frame's inside below its caption evenly, a row each.
    const int top = box.top + layout.TextHeight() + layout.Scale(2);
    const int bottom = box.bottom - layout.Scale(4);
    const int count = static_cast<int>(items.size());
    // The test avoids dividing by zero in an empty group. For example, 80 pixels for 4 items give
    // a step of 20; if the height is capped at 17, each button starts 1 pixel into its row.
    const int step = count > 0 ? (bottom - top) / count : 0;
    const int height = std::min(step, layout.Scale(design::kRadioItemHeight));
    for (int i = 0; i < count; ++i) {
        const int y = top + i * step + (step - height) / 2;
        const RECT place{box.left + layout.Scale(kItemMargin), y,
                         box.right - layout.Scale(kItemMargin / 2), y + height};
        // WS_GROUP on the first button alone puts the rest in its group, within which the system
        // moves the check mark. The numbers from id + 1 to id + count must be free in the parent.
        buttons_.push_back(CreateChild(parent, id + 1 + i, L"BUTTON",
                                       BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP : 0), 0, place,
                                       items[static_cast<std::size_t>(i)]));
    }
    UpdateTabStop();
}

int Win32RadioGroup::ItemIndex() const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (::SendMessageW(buttons_[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
            return static_cast<int>(i);
    // No button is checked, or there are none.
    return -1;
}

void Win32RadioGroup::SetEnabled(bool enabled) {
    for (const HWND button : buttons_) Enable(button, enabled);
    ::EnableWindow(hwnd_, enabled ? TRUE : FALSE);
}

bool Win32RadioGroup::Focused() const {
    return std::find(buttons_.begin(), buttons_.end(), ::GetFocus()) != buttons_.end();
}

void Win32RadioGroup::SetFocus() {
    // With nothing selected, -1 becomes 0 and the first button gets the focus; an empty group
    // leaves the focus where it is.
    if (!buttons_.empty()) ::SetFocus(buttons_[static_cast<std::size_t>(std::max(ItemIndex(), 0))]);
}

void Win32RadioGroup::Command(WORD code, HWND /*from*/) {
    // An auto radio button has already moved the check mark when BN_CLICKED arrives, so the new
    // selection can be read.
    if (code == BN_CLICKED) UpdateTabStop();
}

// BM_SETCHECK does not clear the other buttons, so each one is set explicitly. An index matching
// no button, such as -1, clears the selection.
void Win32RadioGroup::SelectItem(int index) {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        ::SendMessageW(buttons_[i], BM_SETCHECK,
                       static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    UpdateTabStop();
}

void Win32RadioGroup::UpdateTabStop() {
    const int selected = std::max(ItemIndex(), 0);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const LONG_PTR style = ::GetWindowLongPtrW(buttons_[i], GWL_STYLE);
        const LONG_PTR wanted =
            static_cast<int>(i) == selected ? style | WS_TABSTOP : style & ~LONG_PTR{WS_TABSTOP};
        if (wanted != style) ::SetWindowLongPtrW(buttons_[i], GWL_STYLE, wanted);
    }
}

}  // namespace tarvelin
