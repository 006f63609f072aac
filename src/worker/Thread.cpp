#include "Thread.h"

#include <thread>

#include "MainThread.h"

namespace tarvelin {

struct TThread::Impl {
    std::thread thread;
};

TThread::TThread() : impl_(std::make_unique<Impl>()) {}

TThread::~TThread() {
    // Only a thread that does not release itself is still joinable here. Its owner must have
    // let Execute finish (or be sure it will) before destroying the derived object.
    if (impl_->thread.joinable()) {
        status_->terminated.store(true);
        if (impl_->thread.get_id() == std::this_thread::get_id())
            impl_->thread.detach();
        else
            impl_->thread.join();
    }
}

void TThread::Terminate() { status_->terminated.store(true); }

bool TThread::Terminated() const { return status_->terminated.load(); }

void TThread::Start() {
    // A self-releasing thread may delete this object at any moment after it starts, so
    // everything Start needs is read before the thread exists and nothing after.
    const bool releaseItself = freeOnTerminate_;
    std::thread thread([this, releaseItself, status = status_] {
        try {
            Execute();
        } catch (...) {
            // Execute is meant to handle its own errors; one that escapes still must not end
            // the whole process, and the thread must still be marked finished.
        }
        if (releaseItself) delete this;
        status->finished.store(true);
    });
    if (releaseItself)
        thread.detach();
    else
        impl_->thread = std::move(thread);
}

void TThread::Synchronize(const std::function<void()>& call) {
    CurrentMainThreadDispatcher().RunOnMainThread(call);
}

void TThread::Queue(std::function<void()> call) {
    CurrentMainThreadDispatcher().QueueOnMainThread(std::move(call));
}

}  // namespace tarvelin
