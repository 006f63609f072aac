#pragma once

#include <QPushButton>

class QShortcut;

namespace tarvelin {

// A push button whose kind sets its glyph: OK shows the style's OK picture; Cancel shows the
// Cancel picture and is pressed by a plain Esc anywhere in its window.
class TBitBtn : public QPushButton {
  public:
    enum TBitBtnKind { bkOK, bkCancel };

    explicit TBitBtn(QWidget* parent);
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind kind);

  private:
    TBitBtnKind kind_ = bkOK;
    QShortcut* escape_;
};

}  // namespace tarvelin
