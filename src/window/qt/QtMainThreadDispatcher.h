#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>

#include "worker/MainThread.h"
#include "worker/PendingCalls.h"

namespace tarvelin {

// Carries worker calls into the Qt event loop of the thread that created it. A worker's call
// waits in a queue of its own and a posted event wakes the loop to run it, so nested loops
// (modal boxes) keep serving workers, and ProcessUntil can serve them without running any
// other event (no user input is handled while the window waits for a worker to end).
class QtMainThreadDispatcher final : public QObject, public MainThreadDispatcher {
    Q_OBJECT

  public:
    QtMainThreadDispatcher();
    ~QtMainThreadDispatcher() override;

    void RunOnMainThread(const std::function<void()>& call) override;
    void QueueOnMainThread(std::function<void()> call) override;
    void ProcessUntil(const std::function<bool()>& done) override;

  private slots:
    void RunPendingCalls();
    void RunQueuedCalls();

  private:
    bool OnMainThread() const;

    // Invoked queued from workers, so that Qt makes the wake-up event itself.
    QMetaMethod runPendingCalls_;
    QMetaMethod runQueuedCalls_;
    PendingCalls calls_;
    std::atomic<std::chrono::steady_clock::rep> lastWake_{0};
    QTimer followUp_;
};

}  // namespace tarvelin
