#include "QtStatusBar.h"

#include <QLabel>

#include "ByteNames.h"

namespace tarvelin {

namespace {
constexpr qint64 kRefreshMs = 16;
}  // namespace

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
    drawLater_.setSingleShot(true);
    connect(&drawLater_, &QTimer::timeout, this, [this] { Draw(); });
}

void QtStatusBar::SetSimpleText(const std::string& text) {
    latest_ = text;
    const qint64 since = sinceDrawn_.isValid() ? sinceDrawn_.elapsed() : kRefreshMs;
    if (since >= kRefreshMs) {
        Draw();
    } else if (!drawLater_.isActive()) {
        drawLater_.start(static_cast<int>(kRefreshMs - since));
    }
}

void QtStatusBar::Draw() {
    drawLater_.stop();
    text_->setText(FromBytes(latest_));
    text_->repaint();
    sinceDrawn_.start();
}

QString QtStatusBar::Text() const { return FromBytes(latest_); }

}  // namespace tarvelin
