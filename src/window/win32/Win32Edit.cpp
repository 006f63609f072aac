#include "Win32Edit.h"

#include "Win32AccessibleName.h"

namespace tarvelin {

Win32Edit::Win32Edit(const Win32Parent& parent, int id, const design::Control& design) {
    hwnd_ = CreateChild(parent, id, L"EDIT", WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL,
                        WS_EX_CLIENTEDGE, parent.layout.Place(design.bounds), design.caption);
    // A pattern may be as long as a path can be, far beyond the edit's 32,767 characters.
    ::SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
    // Its text is the pattern, no name for it.
    SetAccessibleName(hwnd_, design.accessibleName);
}

}  // namespace tarvelin
