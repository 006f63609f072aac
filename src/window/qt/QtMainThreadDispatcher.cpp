#include "QtMainThreadDispatcher.h"

#include <QThread>
#include <chrono>

namespace tarvelin {

namespace {
// How often ProcessUntil looks at its condition when no call arrives; the condition is usually
// a thread's end, which nothing signals here.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kSpinTime = std::chrono::microseconds(200);
}  // namespace

QtMainThreadDispatcher::QtMainThreadDispatcher()
    : runPendingCalls_(staticMetaObject.method(staticMetaObject.indexOfSlot("RunPendingCalls()"))) {
}

QtMainThreadDispatcher::~QtMainThreadDispatcher() {
    // A worker still waiting here would wait forever; serve it before the queue goes.
    calls_.RunAll();
}

bool QtMainThreadDispatcher::OnMainThread() const { return QThread::currentThread() == thread(); }

void QtMainThreadDispatcher::RunOnMainThread(const std::function<void()>& call) {
    if (OnMainThread()) {
        call();
        return;
    }
    calls_.RunAndWait(
        call, [this] { runPendingCalls_.invoke(this, Qt::QueuedConnection); }, kSpinTime);
}

void QtMainThreadDispatcher::ProcessUntil(const std::function<bool()>& done) {
    while (!done()) {
        calls_.RunAll();
        calls_.WaitForCall(kPollInterval);
    }
    // Calls queued right before the end still get their answer.
    calls_.RunAll();
}

void QtMainThreadDispatcher::RunPendingCalls() { calls_.RunAll(); }

}  // namespace tarvelin
