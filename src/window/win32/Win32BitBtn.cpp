#include "Win32Application.h"
#include "Win32Button.h"
#include "Win32Glyphs.h"

namespace tarvelin {

Win32BitBtn::Win32BitBtn(const Win32Parent& parent, int id, const design::Control& design)
    : Win32PushButton<TBitBtn>(parent, id, design),
      ok_(MakeGlyph(Glyph::Ok, parent.layout.Scale(kGlyphSize))),
      cancel_(MakeGlyph(Glyph::Cancel, parent.layout.Scale(kGlyphSize))) {
    SetKind(bkOK);
}

Win32BitBtn::~Win32BitBtn() {
    ::SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON, 0);
    if (ok_ != nullptr) ::DestroyIcon(ok_);
    if (cancel_ != nullptr) ::DestroyIcon(cancel_);
}

TButtonPress Win32BitBtn::CurrentPress() const {
    if (!Win32Application::DispatchingMouseRelease()) return {};
    return {true, Win32Application::LastMousePress()};
}

void Win32BitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    ::SendMessageW(hwnd_, BM_SETIMAGE, IMAGE_ICON,
                   reinterpret_cast<LPARAM>(kind == bkOK ? ok_ : cancel_));
}

}  // namespace tarvelin
