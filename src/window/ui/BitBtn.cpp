#include "BitBtn.h"

#include <QShortcut>

#include "window/qt/StandardGlyphs.h"

namespace tarvelin {

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    // A key sequence of Esc alone: Shift+Esc, Ctrl+Esc and Alt+Esc are other sequences and
    // leave the button alone.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WindowShortcut);
    connect(escape_, &QShortcut::activated, this, [this] {
        if (isEnabled()) click();
    });
    SetKind(bkOK);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    setIcon(kind == bkOK ? OkGlyph() : CancelGlyph());
    escape_->setEnabled(kind == bkCancel);
}

}  // namespace tarvelin
