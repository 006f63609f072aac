#pragma once

#include <QPushButton>
#include <string>

#include "QtFocus.h"
#include "window/components/BitBtn.h"
#include "window/components/Button.h"

class QShortcut;

namespace tarvelin {

// A Qt push button behind a button interface (TButton or TBitBtn): each press runs OnClick.
template <class Button>
class QtPushButton : public QPushButton, public Button {
  public:
    explicit QtPushButton(QWidget* parent) : QPushButton(parent) {
        connect(this, &QPushButton::clicked, this, [this] {
            if (this->OnClick) this->OnClick();
        });
    }
    void SetEnabled(bool enabled) override { setEnabled(enabled); }
    bool Focused() const override { return HoldsFocus(*this); }
    void SetFocus() override { setFocus(); }
    void SetCaption(const std::string& caption) override {
        setText(QString::fromStdString(caption));
    }
};

using QtButton = QtPushButton<TButton>;

// The button with a glyph; a Cancel button also answers a plain Esc anywhere in its window.
class QtBitBtn final : public QtPushButton<TBitBtn> {
  public:
    explicit QtBitBtn(QWidget* parent);
    TBitBtnKind Kind() const override { return kind_; }
    void SetKind(TBitBtnKind kind) override;
    TButtonPress CurrentPress() const override { return {releasedByMouse_, pressTime_}; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TBitBtnKind kind_ = bkOK;
    QShortcut* escape_;
    std::uint32_t pressTime_ = 0;
    // True while a mouse button's release runs the click.
    bool releasedByMouse_ = false;
};

}  // namespace tarvelin
