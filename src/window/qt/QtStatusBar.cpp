#include "QtStatusBar.h"

#include <QLabel>

#include "ByteNames.h"

namespace tarvelin {

QtStatusBar::QtStatusBar(QWidget* parent) : QStatusBar(parent), text_(new QLabel(this)) {
    setSizeGripEnabled(false);
    QPalette shown = palette();
    shown.setColor(QPalette::Disabled, QPalette::WindowText,
                   shown.color(QPalette::Active, QPalette::WindowText));
    setPalette(shown);
    setEnabled(false);
    // A long path is cut off at the bar's end instead of widening the fixed window.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text_->setTextFormat(Qt::PlainText);
    // Permanent: a temporary message never hides it. Whoever shows one, it goes at once, too.
    addPermanentWidget(text_, 1);
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (!message.isEmpty()) clearMessage();
    });
}

void QtStatusBar::SetSimpleText(const std::string& text) {
    text_->setText(FromBytes(text));
    text_->repaint();
}

QString QtStatusBar::Text() const { return text_->text(); }

}  // namespace tarvelin
