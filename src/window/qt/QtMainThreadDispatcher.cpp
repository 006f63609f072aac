#include "QtMainThreadDispatcher.h"

#include <QThread>
#include <chrono>
#include <exception>
#include <thread>

namespace tarvelin {

namespace {
// How often ProcessUntil looks at its condition when no call arrives; the condition is usually
// a thread's end, which nothing signals here.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kSpinTime = std::chrono::microseconds(200);
}  // namespace

struct QtMainThreadDispatcher::PendingCall {
    const std::function<void()>& call;
    std::exception_ptr error;
    bool done = false;
};

QtMainThreadDispatcher::QtMainThreadDispatcher()
    : runPendingCalls_(staticMetaObject.method(staticMetaObject.indexOfSlot("RunPendingCalls()"))) {
}

QtMainThreadDispatcher::~QtMainThreadDispatcher() {
    // A worker still waiting here would wait forever; serve it before the queue goes.
    RunPendingCalls();
}

bool QtMainThreadDispatcher::OnMainThread() const { return QThread::currentThread() == thread(); }

void QtMainThreadDispatcher::RunOnMainThread(const std::function<void()>& call) {
    if (OnMainThread()) {
        call();
        return;
    }
    PendingCall pending{call, nullptr, false};
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(&pending);
    }
    runPendingCalls_.invoke(this, Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    // Most calls (a status line) take the main thread some microseconds: wait for them
    // awake for a moment, which spares the worker a trip through the scheduler per file.
    const auto spinUntil = std::chrono::steady_clock::now() + kSpinTime;
    while (!pending.done && std::chrono::steady_clock::now() < spinUntil) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    changed_.wait(lock, [&] { return pending.done; });
    if (pending.error) std::rethrow_exception(pending.error);
}

void QtMainThreadDispatcher::ProcessUntil(const std::function<bool()>& done) {
    while (!done()) {
        RunPendingCalls();
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kPollInterval, [&] { return !pending_.empty(); });
    }
    // Calls queued right before the end still get their answer.
    RunPendingCalls();
}

void QtMainThreadDispatcher::RunPendingCalls() {
    for (;;) {
        PendingCall* next = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) return;
            next = pending_.front();
            pending_.pop_front();
        }
        std::exception_ptr error;
        try {
            next->call();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            next->error = error;
            next->done = true;
        }
        changed_.notify_all();
    }
}

}  // namespace tarvelin
