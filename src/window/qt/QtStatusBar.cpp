#include "QtStatusBar.h"

#include <QEvent>
#include <QLabel>

#include "ByteNames.h"

namespace tarvelin {

namespace {
constexpr qint64 kRefreshMs = 16;
// A screen reader speaks a line in a second or two; a new line each refresh would only queue up.
constexpr qint64 kAnnounceMs = 500;

// Starts `later` for what is left of `interval` since `since`, unless it runs already; true when
// the interval is over and the caller acts now.
bool DueNow(const QElapsedTimer& since, qint64 interval, QTimer& later) {
    const qint64 elapsed = since.isValid() ? since.elapsed() : interval;
    if (elapsed >= interval) return true;
    if (!later.isActive()) later.start(static_cast<int>(interval - elapsed));
    return false;
}
}  // namespace

QtStatusBar::QtStatusBar(QWidget* parent) : QStatusBar(parent), text_(new QLabel(this)) {
    setSizeGripEnabled(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A long path is cut instead of widening the fixed window.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text_->setTextFormat(Qt::PlainText);
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    text_->installEventFilter(this);
    // Permanent: a temporary message never hides it. Whoever shows one, it goes at once, too.
    addPermanentWidget(text_, 1);
    connect(this, &QStatusBar::messageChanged, this, [this](const QString& message) {
        if (!message.isEmpty()) clearMessage();
    });
    drawLater_.setSingleShot(true);
    connect(&drawLater_, &QTimer::timeout, this, [this] { Draw(); });
    announceLater_.setSingleShot(true);
    connect(&announceLater_, &QTimer::timeout, this, [this] { Announce(); });
}

void QtStatusBar::SetSimpleText(const std::string& text) {
    latest_ = text;
    if (DueNow(sinceDrawn_, kRefreshMs, drawLater_)) Draw();
    if (DueNow(sinceAnnounced_, kAnnounceMs, announceLater_)) Announce();
}

void QtStatusBar::Draw() {
    drawLater_.stop();
    text_->setText(text_->fontMetrics().elidedText(FromBytes(latest_), Qt::ElideMiddle,
                                                   text_->contentsRect().width()));
    text_->repaint();
    sinceDrawn_.start();
}

void QtStatusBar::Announce() {
    announceLater_.stop();
    sinceAnnounced_.start();
    if (latest_ == announced_) return;
    announced_ = latest_;
    // A change of the name is the event a screen reader hears from a status bar's label.
    text_->setAccessibleName(FromBytes(latest_));
}

bool QtStatusBar::eventFilter(QObject* watched, QEvent* event) {
    // The label's width is known once the bar is laid out: the text is cut to it anew.
    if (watched == text_ && event->type() == QEvent::Resize) Draw();
    return QStatusBar::eventFilter(watched, event);
}

QString QtStatusBar::Text() const { return FromBytes(latest_); }

}  // namespace tarvelin
