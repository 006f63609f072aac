/*
 * Wraps the system's check box so that OnClick runs for a user's click and for a change made by
 * the program alike.
 */
#include "Win32CheckBox.h"

namespace tarvelin {

Win32CheckBox::Win32CheckBox(const Win32Parent& parent, int id, const design::Control& design) {
    hwnd_ = CreateChild(parent, id, L"BUTTON", WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 0,
                        parent.layout.Place(design.bounds), design.caption);
}

bool Win32CheckBox::Checked() const {
    return ::SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32CheckBox::SetChecked(bool checked) {
    // Setting the present value again reports nothing.
    if (checked == Checked()) return;
    ::SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // BM_SETCHECK sends no BN_CLICKED, so Command will not report this change.
    if (OnClick) OnClick();
}

void Win32CheckBox::Command(WORD code, HWND /*from*/) {
    if (code == BN_CLICKED && OnClick) OnClick();
}

}  // namespace tarvelin
