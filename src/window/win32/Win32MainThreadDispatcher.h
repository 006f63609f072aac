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
// and dialogs too.
//
// A posted message comes out of the queue before any key or click, so wake-ups must never follow
// each other closely: after a wake-up, calls that nobody waits for are served by a timer, once
// per display frame, for as long as they keep coming, and a timer's message comes only once the
// queue holds no input. A call a worker waits for wakes the loop at once, unless input is waiting,
// which then goes first. ProcessUntil serves the queue without handling any other message, so no
// user input is taken while the window waits for a worker to end.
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
    void Post();
    void OnWakeUp();
    void OnFrame();
    // True once the frame timer runs.
    bool StartFrames();

    DWORD thread_;
    HWND window_ = nullptr;
    // At most one wake-up message is queued at a time, however many calls wait.
    std::atomic<bool> posted_{false};
    // While the frame timer runs, queued calls wait for its next tick.
    std::atomic<bool> framing_{false};
    PendingCalls calls_;
};

}  // namespace tarvelin
