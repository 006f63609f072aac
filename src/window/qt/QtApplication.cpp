/*
 * Wraps the running QApplication, which must exist before this object is made. A filter on it sees
 * events ahead of their receivers and turns file drops into messages for OnMessage, while
 * Terminate and Post queue work for the event loop that Run starts.
 */
#include "QtApplication.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QStyleHints>

#include "ByteNames.h"

namespace tarvelin {

QtApplication::QtApplication() { qApp->installEventFilter(this); }

QtApplication::~QtApplication() {
    // qApp is null if the application object was destroyed before this one.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

std::string QtApplication::Title() const {
    return QApplication::applicationDisplayName().toStdString();
}

int QtApplication::DoubleClickTime() const {
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

int QtApplication::Run() { return QApplication::exec(); }

void QtApplication::Terminate() {
    // Queued: a quit before exec() has started would be lost.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void QtApplication::Post(std::function<void()> task) {
    // Queued also for calls from the GUI thread, so the task never runs inside Post itself; tasks
    // still waiting when this object dies are dropped.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

bool QtApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Drop && OnMessage) {
        auto* drop = static_cast<QDropEvent*>(event);
        TMessage message{TMessage::Kind::DropFiles, DroppedFiles(drop->mimeData())};
        // A handler that returns false leaves the drop to the widget under it.
        if (!message.droppedFiles.empty() && OnMessage(message)) {
            drop->acceptProposedAction();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tarvelin
