#include "PendingCalls.h"

#include <cstdint>
#include <exception>
#include <thread>
#include <utility>

#include "engine/io/Exceptions.h"

namespace tarvelin {

// A waited-for call lives on the waiting worker's stack, and the main thread fills in the
// outcome; a queued one owns its function and is deleted once it has run.
struct PendingCalls::Call {
    const std::function<void()>* run = nullptr;
    std::exception_ptr error;
    bool done = false;
    std::function<void()> owned;
    bool queued = false;
};

PendingCalls::~PendingCalls() {
    for (Call* call : queue_)
        if (call->queued) delete call;
}

void PendingCalls::RunAndWait(const std::function<void()>& call, const std::function<void()>& wake,
                              std::chrono::microseconds spin) {
    Call pending;
    pending.run = &call;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(&pending);
    }
    changed_.notify_all();
    if (wake) wake();
    std::unique_lock lock(mutex_);
    const auto spinUntil = std::chrono::steady_clock::now() + spin;
    while (!pending.done && std::chrono::steady_clock::now() < spinUntil) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
    changed_.wait(lock, [&] { return pending.done; });
    if (pending.error) std::rethrow_exception(pending.error);
}

void PendingCalls::Queue(std::function<void()> call, const std::function<void()>& wake) {
    auto* queued = new Call;
    queued->owned = std::move(call);
    queued->run = &queued->owned;
    queued->queued = true;
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = queue_.empty();
        queue_.push_back(queued);
    }
    changed_.notify_all();
    if (wasEmpty && wake) wake();
}

std::size_t PendingCalls::RunAll() { return RunUpTo(SIZE_MAX); }

std::size_t PendingCalls::RunQueued() {
    std::size_t queued = 0;
    {
        std::lock_guard lock(mutex_);
        queued = queue_.size();
    }
    return RunUpTo(queued);
}

std::size_t PendingCalls::RunUpTo(std::size_t most) {
    std::size_t count = 0;
    while (count < most) {
        Call* next = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            next = queue_.front();
            queue_.pop_front();
        }
        std::exception_ptr error;
        try {
            (*next->run)();
        } catch (...) {
            error = std::current_exception();
        }
        ++count;
        if (next->queued) {
            delete next;
            continue;
        }
        {
            // Moved, not copied: the worker alone then holds the error and frees it. Were the
            // last reference dropped here instead, the free would race, as far as a checker
            // that cannot see the library's reference count can tell, with the worker's read.
            std::lock_guard lock(mutex_);
            next->error = std::move(error);
            next->done = true;
        }
        changed_.notify_all();
    }
    return count;
}

void PendingCalls::WaitForCall(std::chrono::microseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return !queue_.empty(); });
}

void PendingCalls::FailAll(const std::string& message) {
    {
        std::lock_guard lock(mutex_);
        for (Call* pending : queue_) {
            if (pending->queued) {
                delete pending;
                continue;
            }
            pending->error = std::make_exception_ptr(Exception(message));
            pending->done = true;
        }
        queue_.clear();
    }
    changed_.notify_all();
}

}  // namespace tarvelin
