#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace tarvelin {

// The queue behind every main-thread dispatcher: worker threads put a call in and wait until
// the main thread has run it; the main thread runs what is queued whenever its loop comes by.
class PendingCalls {
  public:
    PendingCalls() = default;
    ~PendingCalls();
    PendingCalls(const PendingCalls&) = delete;
    PendingCalls& operator=(const PendingCalls&) = delete;

    // Worker side: queues `call`, runs `wake` (which tells the main thread to look at the queue)
    // and returns once the call has run; its exception is raised again here. Most calls take the
    // main thread a few microseconds, so the worker first waits awake for `spin`, which spares
    // it a trip through the scheduler.
    void RunAndWait(const std::function<void()>& call, const std::function<void()>& wake = {},
                    std::chrono::microseconds spin = {});
    // Worker side: queues `call` behind those already queued and returns at once; an error it
    // raises is dropped. `wake` runs only when the queue was empty: a queue with calls in it
    // has its wake-up on the way already.
    void Queue(std::function<void()> call, const std::function<void()>& wake = {});

    // Main thread: runs every queued call, also those queued while it runs; returns how many.
    std::size_t RunAll();
    // Main thread: runs the calls queued before it began, not those queued meanwhile, so that a
    // worker queueing faster than the calls run cannot hold the main thread here; returns how
    // many.
    std::size_t RunQueued();
    // Main thread: returns when a call is queued, or after `timeout`.
    void WaitForCall(std::chrono::microseconds timeout);
    // Answers every queued call with an error of `message` instead of running it; calls that
    // no one waits for are dropped.
    void FailAll(const std::string& message);

  private:
    struct Call;
    std::size_t RunUpTo(std::size_t most);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Call*> queue_;
};

}  // namespace tarvelin
