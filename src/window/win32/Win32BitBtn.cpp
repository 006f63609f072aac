#include "Win32Button.h"
// <commctrl.h> needs <windows.h>, which the button's header brings, before it.
#include <commctrl.h>

#include "Win32Glyphs.h"
#include "Win32InputTime.h"

namespace tarvelin {

namespace {
constexpr UINT_PTR kMouseSubclass = 1;
}  // namespace

Win32BitBtn::Win32BitBtn(const Win32Parent& parent, int id, const design::Control& design)
    : Win32PushButton<TBitBtn>(parent, id, design),
      ok_(MakeGlyph(Glyph::Ok, parent.layout.Scale(kGlyphSize))),
      cancel_(MakeGlyph(Glyph::Cancel, parent.layout.Scale(kGlyphSize))) {
    SetKind(bkOK);
    ::SetWindowSubclass(hwnd_, MouseProc, kMouseSubclass, reinterpret_cast<DWORD_PTR>(this));
}

// The subclass goes first because it holds a pointer to this object. The button then lets go of
// its icon, which it never owned, before both are destroyed.
Win32BitBtn::~Win32BitBtn() {
    ::RemoveWindowSubclass(hwnd_, MouseProc, kMouseSubclass);
    ::SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON, 0);
    if (ok_ != nullptr) ::DestroyIcon(ok_);
    if (cancel_ != nullptr) ::DestroyIcon(cancel_);
}

void Win32BitBtn::SetKind(TBitBtnKind kind) {
    if (kind != kind_) kindChanged_ = InputClockNow();
    kind_ = kind;
    ::SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON,
                   reinterpret_cast<LPARAM>(kind == bkOK ? ok_ : cancel_));
}

bool Win32BitBtn::Pressable() const {
    // A mouse press counts from the moment its button went down; a key's from its own message.
    const std::optional<std::uint32_t> made =
        releasedByMouse_ ? std::optional(pressTime_) : HandledInputTime();
    return !made || !kindChanged_ || !ShortlyBefore(*made, *kindChanged_);
}

LRESULT CALLBACK Win32BitBtn::MouseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR /*id*/, DWORD_PTR self) {
    auto* button = reinterpret_cast<Win32BitBtn*>(self);
    switch (message) {
        case BM_CLICK: {
            // BM_CLICK makes the button send itself a press and a release, which pass through this
            // procedure while the flag is set and so are not taken for the mouse's.
            button->clickMessage_ = true;
            const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
            button->clickMessage_ = false;
            return result;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // The second press of a double click arrives as a double click; either way the time
            // is that of the press.
            if (!button->clickMessage_)
                button->pressTime_ = static_cast<std::uint32_t>(::GetMessageTime());
            break;
        case WM_LBUTTONUP: {
            button->releasedByMouse_ = !button->clickMessage_;
            const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
            button->releasedByMouse_ = false;
            return result;
        }
        default:
            break;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace tarvelin
