#include "QueueDispatcher.h"

#include <chrono>
#include <exception>

#include "engine/io/Exceptions.h"

namespace tarvelin {

// Lives on the waiting worker's stack; the main thread fills in the outcome.
struct QueueDispatcher::PendingCall {
    const std::function<void()>& call;
    std::exception_ptr error;
    bool done = false;
};

QueueDispatcher::QueueDispatcher() : owner_(std::this_thread::get_id()) {}

QueueDispatcher::~QueueDispatcher() {
    std::lock_guard lock(mutex_);
    for (PendingCall* pending : queue_) {
        pending->error = std::make_exception_ptr(
            Exception("The main thread stopped before running a synchronised call"));
        pending->done = true;
    }
    queue_.clear();
    changed_.notify_all();
}

void QueueDispatcher::RunOnMainThread(const std::function<void()>& call) {
    if (std::this_thread::get_id() == owner_) {
        call();
        return;
    }
    PendingCall pending{call, nullptr, false};
    std::unique_lock lock(mutex_);
    queue_.push_back(&pending);
    changed_.notify_all();
    changed_.wait(lock, [&] { return pending.done; });
    if (pending.error) std::rethrow_exception(pending.error);
}

void QueueDispatcher::ProcessUntil(const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    std::unique_lock lock(mutex_);
    for (;;) {
        while (!queue_.empty()) {
            PendingCall* pending = queue_.front();
            queue_.pop_front();
            lock.unlock();
            std::exception_ptr error;
            try {
                pending->call();
            } catch (...) {
                error = std::current_exception();
            }
            ++callsRun_;
            lock.lock();
            pending->error = error;
            pending->done = true;
            changed_.notify_all();
        }
        lock.unlock();
        const bool finished = done();
        lock.lock();
        if (finished) return;
        if (queue_.empty()) changed_.wait_for(lock, 1ms);
    }
}

}  // namespace tarvelin
