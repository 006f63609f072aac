#include <QMouseEvent>
#include <QShortcut>

#include "QtButton.h"
#include "StandardGlyphs.h"

namespace tarvelin {

QtBitBtn::QtBitBtn(QWidget* parent) : QtPushButton<TBitBtn>(parent) {
    // A key sequence of Esc alone: Shift+Esc, Ctrl+Esc and Alt+Esc are other sequences and leave
    // the button alone.
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WindowShortcut);
    connect(escape_, &QShortcut::activated, this, [this] {
        if (isEnabled()) click();
    });
    SetKind(bkOK);
}

void QtBitBtn::mousePressEvent(QMouseEvent* event) {
    // The second press of a double click arrives as a double-click event, which QWidget passes
    // on to here; either way the time is that of the press.
    pressTime_ = static_cast<std::uint32_t>(event->timestamp());
    QtPushButton<TBitBtn>::mousePressEvent(event);
}

void QtBitBtn::mouseReleaseEvent(QMouseEvent* event) {
    releasedByMouse_ = true;
    QtPushButton<TBitBtn>::mouseReleaseEvent(event);
    releasedByMouse_ = false;
}

void QtBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    setIcon(kind == bkOK ? OkGlyph() : CancelGlyph());
    escape_->setEnabled(kind == bkCancel);
}

}  // namespace tarvelin
