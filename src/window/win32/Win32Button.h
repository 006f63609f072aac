#pragma once

#include <cstdint>
#include <optional>

#include "Win32Control.h"
#include "window/components/BitBtn.h"
#include "window/components/Button.h"

namespace tarvelin {

// A push button behind a button interface (TButton or TBitBtn): each click runs OnClick. It
// tells its parent when it gets and loses the focus, so that the window can show which button
// Enter presses.
template <class Button>
class Win32PushButton : public Button, public Win32Control {
  public:
    Win32PushButton(const Win32Parent& parent, int id, const design::Control& design) {
        hwnd_ =
            CreateChild(parent, id, L"BUTTON", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_NOTIFY, 0,
                        parent.layout.Place(design.bounds), design.caption);
    }
    void SetEnabled(bool enabled) override { Enable(hwnd_, enabled); }
    bool Focused() const override { return FocusIsHere(); }
    void SetFocus() override { ::SetFocus(hwnd_); }
    void SetCaption(const std::string& caption) override { SetWindowTextUtf8(hwnd_, caption); }
    void Command(WORD code, HWND /*from*/) override {
        if (code == BN_CLICKED && ::IsWindowEnabled(hwnd_) && Pressable() && this->OnClick)
            this->OnClick();
    }
    // Whether the press being made counts; every one does, but see Win32BitBtn.
    virtual bool Pressable() const { return true; }
    // Presses the button as a key does: its parent hears a click, and the focus stays where it
    // is. A disabled button cannot be pressed.
    void Press() {
        if (!::IsWindowEnabled(hwnd_)) return;
        ::SendMessageW(::GetParent(hwnd_), WM_COMMAND,
                       MAKEWPARAM(::GetDlgCtrlID(hwnd_), BN_CLICKED),
                       reinterpret_cast<LPARAM>(hwnd_));
    }
};

using Win32Button = Win32PushButton<TButton>;

// The button with a glyph: a green tick for OK, a red cross for Cancel, drawn by the program
// itself. Esc is the window's business (Win32MainWindow), which asks Kind(). A click or key that
// arrived before the kind last changed was meant for the other kind and presses nothing: Stop
// clicked just before a run ends must not start the next one once the loop gets to it.
class Win32BitBtn final : public Win32PushButton<TBitBtn> {
  public:
    Win32BitBtn(const Win32Parent& parent, int id, const design::Control& design);
    ~Win32BitBtn() override;
    TBitBtnKind Kind() const override { return kind_; }
    void SetKind(TBitBtnKind kind) override;
    TButtonPress CurrentPress() const override { return {releasedByMouse_, pressTime_}; }

  protected:
    bool Pressable() const override;

  private:
    static LRESULT CALLBACK MouseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);

    TBitBtnKind kind_ = bkOK;
    // When the kind last changed, on the clock of input messages; never yet, at first.
    std::optional<std::uint32_t> kindChanged_;
    HICON ok_;
    HICON cancel_;
    // When the mouse button last went down on it, on the clock of input messages.
    std::uint32_t pressTime_ = 0;
    // True while the release of a mouse button runs the click.
    bool releasedByMouse_ = false;
    // True while a BM_CLICK runs: it makes a press of its own, which is no mouse's.
    bool clickMessage_ = false;
};

}  // namespace tarvelin
