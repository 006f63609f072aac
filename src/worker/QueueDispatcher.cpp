/*
 * Runs calls on the thread that built the object: that thread's own calls run on the spot, while
 * calls from other threads wait in the queue that ProcessUntil drains.
 */
#include "QueueDispatcher.h"

#include <chrono>

namespace tarvelin {

QueueDispatcher::QueueDispatcher() : owner_(std::this_thread::get_id()) {}

QueueDispatcher::~QueueDispatcher() {
    calls_.FailAll("The main thread stopped before running a synchronised call");
}

void QueueDispatcher::RunOnMainThread(const std::function<void()>& call) {
    // Queued from the owner, this call would wait for a drain that the blocked owner itself has to
    // do.
    if (std::this_thread::get_id() == owner_) {
        call();
        return;
    }
    calls_.RunAndWait(call);
}

void QueueDispatcher::QueueOnMainThread(std::function<void()> call) {
    if (std::this_thread::get_id() == owner_) {
        call();
        return;
    }
    calls_.Queue(std::move(call));
}

void QueueDispatcher::ProcessUntil(const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    for (;;) {
        callsRun_ += calls_.RunAll();
        if (done()) return;
        calls_.WaitForCall(1ms);
    }
}

}  // namespace tarvelin
