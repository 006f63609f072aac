#include "DisplayLoss.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QThread>
#include <utility>

namespace tarvelin {

namespace {

// Set and cleared on the main thread, which is also where Qt reports the broken connection.
std::function<void()> onLossArmed;
QtMessageHandler previousHandler = nullptr;

bool DisplayConnectionBroken() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr && xcb_connection_has_error(x11->connection()) != 0;
}

// Not an exit handler: by the time one runs, exit() has begun to destroy Qt's globals, and what
// the window does to close (the settings, through Qt) may meet them gone.
void Heard(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (onLossArmed && qGuiApp && QThread::currentThread() == qGuiApp->thread() &&
        DisplayConnectionBroken()) {
        // Once: what it does may log again.
        const std::function<void()> onLoss = std::exchange(onLossArmed, nullptr);
        onLoss();
    }
    if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

DisplayLoss::DisplayLoss(std::function<void()> onLoss) {
    onLossArmed = std::move(onLoss);
    previousHandler = qInstallMessageHandler(Heard);
}

DisplayLoss::~DisplayLoss() {
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    onLossArmed = nullptr;
}

}  // namespace tarvelin
