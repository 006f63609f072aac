#pragma once

#include <cstddef>
#include <functional>
#include <thread>

#include "MainThread.h"
#include "PendingCalls.h"

namespace tarvelin {

// A dispatcher without a window: the thread that creates it is the main thread, and queued
// calls run only while that thread is inside ProcessUntil. Used by tests and headless tools.
class QueueDispatcher final : public MainThreadDispatcher {
  public:
    QueueDispatcher();
    // Calls still waiting are answered with an error so that no worker blocks for ever.
    ~QueueDispatcher() override;
    QueueDispatcher(const QueueDispatcher&) = delete;
    QueueDispatcher& operator=(const QueueDispatcher&) = delete;

    // From the main thread itself the call simply runs at once.
    void RunOnMainThread(const std::function<void()>& call) override;
    void QueueOnMainThread(std::function<void()> call) override;
    // Also returns when `done()` turns true without a queued call, for example when a worker
    // sets a flag: the predicate is looked at again at least every millisecond.
    void ProcessUntil(const std::function<bool()>& done) override;

    // How many queued calls have been run so far (main thread only).
    std::size_t CallsRun() const { return callsRun_; }

  private:
    const std::thread::id owner_;
    PendingCalls calls_;
    std::size_t callsRun_ = 0;
};

}  // namespace tarvelin
