#include "Win32StatusBar.h"

#include <commctrl.h>

#include <vector>

#include "Win32AccessibleName.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

constexpr UINT_PTR kMouseSubclass = 1;

LRESULT CALLBACK MouseThrough(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              UINT_PTR /*id*/, DWORD_PTR /*data*/) {
    if (message == WM_NCHITTEST) return HTTRANSPARENT;
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, MouseThrough, kMouseSubclass);
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

Win32StatusBar::Win32StatusBar(const Win32Parent& parent, int id, const design::Control& design) {
    // Placed where the design puts it, not where the bar would put itself.
    hwnd_ = CreateChild(parent, id, STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE, 0,
                        parent.layout.Place(design.bounds), "");
    ::SendMessageW(hwnd_, SB_SIMPLE, TRUE, 0);
    // It ignores the mouse, which goes to the window below it, yet stays enabled: a screen
    // reader tells a disabled control as unavailable.
    ::SetWindowSubclass(hwnd_, MouseThrough, kMouseSubclass, 0);
    SetAccessibleName(hwnd_, design.accessibleName);
}

void Win32StatusBar::SetSimpleText(const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    ::SendMessageW(hwnd_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

std::string Win32StatusBar::SimpleText() const {
    // Read back as part 0, which is the simple text while the bar is in simple mode.
    const LRESULT length = LOWORD(::SendMessageW(hwnd_, SB_GETTEXTLENGTHW, 0, 0));
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    ::SendMessageW(hwnd_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    return WideToUtf8(text.data());
}

}  // namespace tarvelin
