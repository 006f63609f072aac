#pragma once

#include <windows.h>

#include <string>

#include "Win32Layout.h"

namespace tarvelin {

// Where a control is made: its parent window, laid out for that window's screen.
struct Win32Parent {
    HWND window;
    const Win32Layout& layout;
};

// One window of the system behind a component. The parent window destroys it with itself.
class Win32Control {
  public:
    virtual ~Win32Control() = default;
    Win32Control(const Win32Control&) = delete;
    Win32Control& operator=(const Win32Control&) = delete;

    HWND Handle() const { return hwnd_; }
    // A notification the control (or one of its parts) sent its parent, on the main thread.
    virtual void Command(WORD /*code*/, HWND /*from*/) {}

  protected:
    Win32Control() = default;
    // Makes a child of `parent` in the design's font; raises Exception when the system cannot.
    static HWND CreateChild(const Win32Parent& parent, int id, const wchar_t* windowClass,
                            DWORD style, DWORD exStyle, const RECT& place,
                            const std::string& caption);
    // A control that is disabled while it has the focus passes the focus on to the next one, as
    // in a dialog, so that the keyboard still reaches the window.
    static void Enable(HWND control, bool enabled);
    // Whether the keys go to the control now.
    bool FocusIsHere() const { return ::GetFocus() == hwnd_; }

    HWND hwnd_ = nullptr;
};

// A window's text as UTF-8, and back.
std::string WindowText(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& text);

}  // namespace tarvelin
