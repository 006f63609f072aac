/*
 * Holds what the window's controls share: creating the child window with its font, enabling it
 * without losing the focus, and passing its text between UTF-8 and the system's UTF-16.
 */
#include "Win32Control.h"

#include <vector>

#include "engine/io/Exceptions.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

// For a child window the menu argument carries the control's id, which comes back in WM_COMMAND.
// The place is given by its edges, so width and height are differences.
HWND Win32Control::CreateChild(const Win32Parent& parent, int id, const wchar_t* windowClass,
                               DWORD style, DWORD exStyle, const RECT& place,
                               const std::string& caption) {
    const HWND control = ::CreateWindowExW(
        exStyle, windowClass, Utf8ToWide(caption).c_str(), WS_CHILD | WS_VISIBLE | style,
        place.left, place.top, place.right - place.left, place.bottom - place.top, parent.window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr)
        throw Exception("Cannot create a control of the window: " +
                        SystemErrorText(::GetLastError()));
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(parent.layout.Font()), FALSE);
    return control;
}

void Win32Control::Enable(HWND control, bool enabled) {
    // A disabled window can keep the focus and would swallow the keys, so the focus moves on
    // first. The search may come back to the control itself, in which case the parent takes it.
    if (!enabled && ::GetFocus() == control) {
        const HWND parent = ::GetParent(control);
        const HWND next = ::GetNextDlgTabItem(parent, control, FALSE);
        ::SetFocus(next != nullptr && next != control ? next : parent);
    }
    ::EnableWindow(control, enabled ? TRUE : FALSE);
}

std::string WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    if (length <= 0) return {};
    // One more than the length, for the terminating null.
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    // The reported length can exceed the real one, so the copied count decides what is converted.
    const int copied = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return WideToUtf8(std::wstring_view(text.data(), static_cast<std::size_t>(copied)));
}

void SetWindowTextUtf8(HWND window, const std::string& text) {
    ::SetWindowTextW(window, Utf8ToWide(text).c_str());
}

}  // namespace tarvelin
