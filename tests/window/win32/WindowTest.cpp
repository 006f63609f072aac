/*
 * Posts the messages of keys, Alt mnemonics and clicks, and lets the application's loop handle
 * them. The Post helpers only queue; the Press helpers also pump, with the thread's key state
 * showing the modifiers as held. That state lasts just for the pump, so a message handled later
 * finds the earlier state again.
 */
#include "WindowTest.h"

#include "window/win32/Win32Control.h"

namespace tarvelin::wintest {

namespace {

// Sets the thread's idea of which modifier keys are down, which is what a handler asks.
class HeldModifiers {
  public:
    explicit HeldModifiers(TShiftState shift) {
        ::GetKeyboardState(saved_);
        BYTE state[256];
        ::GetKeyboardState(state);
        // The high bit marks a key as down; a modifier missing from shift is written as up, even
        // if it was down before.
        state[VK_SHIFT] = (shift & ssShift) ? 0x80 : 0;
        state[VK_CONTROL] = (shift & ssCtrl) ? 0x80 : 0;
        state[VK_MENU] = (shift & ssAlt) ? 0x80 : 0;
        ::SetKeyboardState(state);
    }
    ~HeldModifiers() { ::SetKeyboardState(saved_); }

  private:
    BYTE saved_[256];
};

}  // namespace

void WindowTest::PostKey(HWND target, WPARAM key) {
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 1 | (3u << 30));
}

void WindowTest::PressKey(HWND target, WPARAM key, TShiftState shift) {
    // It needs a name: an unnamed object would put the old state back before Pump runs.
    const HeldModifiers held(shift);
    PostKey(target, key);
    Pump();
}

void WindowTest::PostAlt(wchar_t letter) {
    const HWND target = ::GetFocus() != nullptr ? ::GetFocus() : window.Handle();
    // Bit 29: Alt is down.
    ::PostMessageW(target, WM_SYSCHAR, letter, 1 | (1 << 29));
}

void WindowTest::PumpWithAltHeld() {
    const HeldModifiers held(ssAlt);
    Pump();
}

void WindowTest::PressAlt(wchar_t letter) {
    PostAlt(letter);
    PumpWithAltHeld();
}

void WindowTest::PostMouseClick(HWND target) {
    const LPARAM inside = MAKELPARAM(10, 10);
    ::PostMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    ::PostMessageW(target, WM_LBUTTONUP, 0, inside);
}

void WindowTest::NextTick() {
    const DWORD now = ::GetTickCount();
    while (::GetTickCount() == now) ::Sleep(1);
}

std::string WindowTest::Text(HWND window) { return WindowText(window); }

}  // namespace tarvelin::wintest
