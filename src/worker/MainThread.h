#pragma once

#include <functional>

namespace tarvelin {

// Carries calls from worker threads to the main thread, as the window's message loop does.
// The window installs one built on its event loop; tests and headless tools use QueueDispatcher.
class MainThreadDispatcher {
  public:
    virtual ~MainThreadDispatcher() = default;
    // Called from a worker thread: runs `call` on the main thread and returns once it has run.
    // An exception thrown by `call` is raised again in the calling thread.
    virtual void RunOnMainThread(const std::function<void()>& call) = 0;
    // Called from a worker thread: hands `call` to the main thread and returns at once. Calls
    // handed over this way and by RunOnMainThread run in the order they were handed over; an
    // exception a queued call throws is dropped, and so is a call still queued when the
    // dispatcher goes.
    virtual void QueueOnMainThread(std::function<void()> call) = 0;
    // Called on the main thread: keeps running pending calls until `done()` is true.
    virtual void ProcessUntil(const std::function<bool()>& done) = 0;
};

void SetMainThreadDispatcher(MainThreadDispatcher* dispatcher);
MainThreadDispatcher& CurrentMainThreadDispatcher();

}  // namespace tarvelin
