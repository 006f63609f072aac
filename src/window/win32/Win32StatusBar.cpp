#include "Win32StatusBar.h"
// <commctrl.h> needs <windows.h>, which the bar's header brings, before it.
#include <commctrl.h>

#include <vector>

#include "Win32AccessibleName.h"
#include "Win32Frame.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

constexpr UINT_PTR kMouseSubclass = 1;
constexpr UINT_PTR kTimerSubclass = 2;
constexpr UINT_PTR kDrawTimer = 0x7A71;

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
    ::SetWindowSubclass(hwnd_, TimerProc, kTimerSubclass, reinterpret_cast<DWORD_PTR>(this));
}

Win32StatusBar::~Win32StatusBar() {
    ::KillTimer(hwnd_, kDrawTimer);
    ::RemoveWindowSubclass(hwnd_, TimerProc, kTimerSubclass);
}

void Win32StatusBar::SetSimpleText(const std::string& text) {
    latest_ = text;
    if (drawLater_) return;
    const auto now = std::chrono::steady_clock::now();
    const auto since = drawn_ ? now - *drawn_ : std::chrono::steady_clock::duration(kDisplayFrame);
    if (since >= kDisplayFrame) {
        Draw();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(kDisplayFrame - since);
    drawLater_ = ::SetTimer(hwnd_, kDrawTimer, static_cast<UINT>(wait.count()), nullptr) != 0;
    // Without a timer left in the system, at once rather than never.
    if (!drawLater_) Draw();
}

void Win32StatusBar::Draw() {
    if (drawLater_) ::KillTimer(hwnd_, kDrawTimer);
    drawLater_ = false;
    const std::wstring wide = Utf8ToWide(latest_);
    ::SendMessageW(hwnd_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
    ::RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    drawn_ = std::chrono::steady_clock::now();
}

std::string Win32StatusBar::ShownText() const {
    // Read back as part 0, which is the simple text while the bar is in simple mode.
    const LRESULT length = LOWORD(::SendMessageW(hwnd_, SB_GETTEXTLENGTHW, 0, 0));
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    ::SendMessageW(hwnd_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
    return WideToUtf8(text.data());
}

LRESULT CALLBACK Win32StatusBar::TimerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR /*id*/, DWORD_PTR self) {
    if (message == WM_TIMER && wParam == kDrawTimer) {
        reinterpret_cast<Win32StatusBar*>(self)->Draw();
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace tarvelin
