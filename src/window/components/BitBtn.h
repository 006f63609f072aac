#pragma once

#include <cstdint>

#include "Button.h"

namespace tarvelin {

// How the press that OnClick runs for was made: a click of the mouse, with the moment its
// button went down (milliseconds on the toolkit's clock for input events, which wraps; only
// differences mean anything), or another way: a key, the mnemonic, the default button.
struct TButtonPress {
    bool byMouse = false;
    std::uint32_t time = 0;
};

// A push button with a glyph chosen by its kind. OK shows the toolkit's standard OK picture;
// Cancel shows its Cancel picture and makes a plain Esc anywhere in the window press the button
// (Esc with Shift, Ctrl or Alt does not).
class TBitBtn : public TButton {
  public:
    enum TBitBtnKind { bkOK, bkCancel };

    virtual TBitBtnKind Kind() const = 0;
    virtual void SetKind(TBitBtnKind kind) = 0;
    // The press OnClick is running for; asked only while it runs.
    virtual TButtonPress CurrentPress() const = 0;
};

}  // namespace tarvelin
