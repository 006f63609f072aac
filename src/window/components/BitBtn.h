#pragma once

#include "Button.h"

namespace tarvelin {

// A push button with a glyph chosen by its kind. OK shows the toolkit's standard OK picture;
// Cancel shows its Cancel picture and makes a plain Esc anywhere in the window press the button
// (Esc with Shift, Ctrl or Alt does not).
class TBitBtn : public TButton {
  public:
    enum TBitBtnKind { bkOK, bkCancel };

    virtual TBitBtnKind Kind() const = 0;
    virtual void SetKind(TBitBtnKind kind) = 0;
};

}  // namespace tarvelin
