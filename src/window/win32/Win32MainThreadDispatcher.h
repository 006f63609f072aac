#pragma once

#include <windows.h>

#include <atomic>
#include <functional>

#include "worker/MainThread.h"
#include "worker/PendingCalls.h"

namespace tarvelin {

// Carries worker calls into the message loop of the thread that made it. A call waits in a
// queue of its own, and a private message to a window of this thread (one that only receives
// messages) wakes the loop to run it: every loop dispatches it, the modal ones of message boxes
// and dialogs too. ProcessUntil serves the queue without handling any other message, so no user
// input is taken while the window waits for a worker to end.
class Win32MainThreadDispatcher final : public MainThreadDispatcher {
  public:
    Win32MainThreadDispatcher();
    // Calls still queued are run first: a worker waiting here would wait for ever.
    ~Win32MainThreadDispatcher() override;
    Win32MainThreadDispatcher(const Win32MainThreadDispatcher&) = delete;
    Win32MainThreadDispatcher& operator=(const Win32MainThreadDispatcher&) = delete;

    void RunOnMainThread(const std::function<void()>& call) override;
    void QueueOnMainThread(std::function<void()> call) override;
    void ProcessUntil(const std::function<bool()>& done) override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Wake();
    void RunPendingCalls();

    DWORD thread_;
    HWND window_ = nullptr;
    // At most one wake-up message is queued at a time, however many calls wait.
    std::atomic<bool> wakePosted_{false};
    PendingCalls calls_;
};

}  // namespace tarvelin
