#include "QtMainThreadDispatcher.h"

#include <QThread>
#include <chrono>

namespace tarvelin {

namespace {
// How often ProcessUntil looks at its condition when no call arrives; the condition is usually
// a thread's end, which nothing signals here.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kSpinTime = std::chrono::microseconds(200);
// Waking the main thread costs a worker more than converting a small file: a call queued within
// this time of the last wake-up is served by the follow-up that wake-up brings instead.
constexpr auto kWakeGap = std::chrono::milliseconds(1);
constexpr int kFollowUpMs = 2;
}  // namespace

QtMainThreadDispatcher::QtMainThreadDispatcher()
    : runPendingCalls_(staticMetaObject.method(staticMetaObject.indexOfSlot("RunPendingCalls()"))),
      runQueuedCalls_(staticMetaObject.method(staticMetaObject.indexOfSlot("RunQueuedCalls()"))) {
    followUp_.setSingleShot(true);
    connect(&followUp_, &QTimer::timeout, this, [this] { calls_.RunAll(); });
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

void QtMainThreadDispatcher::QueueOnMainThread(std::function<void()> call) {
    if (OnMainThread()) {
        call();
        return;
    }
    calls_.Queue(std::move(call), [this] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const auto last = std::chrono::steady_clock::duration(lastWake_.load());
        if (now - last < kWakeGap) return;
        lastWake_.store(now.count());
        runQueuedCalls_.invoke(this, Qt::QueuedConnection);
    });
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

void QtMainThreadDispatcher::RunQueuedCalls() {
    calls_.RunAll();
    followUp_.start(kFollowUpMs);
}

}  // namespace tarvelin
