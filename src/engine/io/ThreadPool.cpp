#include "ThreadPool.h"

#ifndef _WIN32
#include <pthread.h>
#endif

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

namespace tarvelin {

ThreadPool::ThreadPool(unsigned most) : most_(most) {}

ThreadPool::~ThreadPool() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    handed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool ThreadPool::Start(std::function<void()> work, std::function<void()> done) {
    std::unique_lock lock(mutex_);
    if (ending_) return false;
    if (idle_ > 0) {
        --idle_;
        handedOver_.push_back({std::move(work), std::move(done)});
        lock.unlock();
        handed_.notify_one();
        return true;
    }
    if (threads_.size() >= most_) return false;
    try {
        threads_.emplace_back([this, first = Work{std::move(work), std::move(done)}]() mutable {
            Run(std::move(first));
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ThreadPool::Run(Work next) {
    std::unique_lock lock(mutex_);
    for (;;) {
        lock.unlock();
        next.work();
        next.work = nullptr;
        lock.lock();
        // Idle before `done` tells anyone the work is over, so that work started after it finds
        // this thread.
        ++idle_;
        if (next.done) {
            lock.unlock();
            next.done();
            next.done = nullptr;
            lock.lock();
        }
        handed_.wait(lock, [this] { return ending_ || !handedOver_.empty(); });
        if (handedOver_.empty()) return;  // ending, with nothing handed over
        next = std::move(handedOver_.front());
        handedOver_.pop_front();
    }
}

unsigned ThreadPool::Threads() const {
    const std::lock_guard lock(mutex_);
    return static_cast<unsigned>(threads_.size());
}

namespace {

std::atomic<ThreadPool*> shared{nullptr};

#ifndef _WIN32
// The parent's pool in a child made by fork, kept where it can be found: it is not destroyed,
// like any pool, and a leak checker would take it for a leak once nothing refers to it.
std::atomic<ThreadPool*> parents{nullptr};

void ForgetParentsPool() {
    if (ThreadPool* pool = shared.exchange(nullptr)) parents.store(pool);
}
#endif

ThreadPool* MakeSharedPool() {
#ifndef _WIN32
    // A child made by fork has none of the parent's threads, and the pool's lock may have been
    // held by one of them: the child makes a pool of its own at its first use.
    static const bool forgotten = ::pthread_atfork(nullptr, nullptr, ForgetParentsPool) == 0;
    (void)forgotten;
#endif
    // Never destroyed: the process may end while work still runs (an exit from a signal).
    return new ThreadPool(256);
}

}  // namespace

ThreadPool& SharedPool() {
    ThreadPool* pool = shared.load(std::memory_order_acquire);
    if (pool != nullptr) return *pool;
    static std::mutex making;
    const std::lock_guard lock(making);
    pool = shared.load(std::memory_order_acquire);
    if (pool == nullptr) {
        pool = MakeSharedPool();
        shared.store(pool, std::memory_order_release);
    }
    return *pool;
}

bool TaskGroup::Start(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        ++running_;
    }
    const bool started = pool_.Start(std::move(work), [this] {
        const std::lock_guard lock(mutex_);
        if (--running_ == 0) done_.notify_all();
    });
    if (!started) {
        const std::lock_guard lock(mutex_);
        --running_;
    }
    return started;
}

void TaskGroup::Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
}

BackgroundTask::BackgroundTask(const std::function<void()>& work) {
    if (!task_.Start(work)) work();
}

void ForEachAtOnce(std::size_t count, unsigned most, const std::function<void(std::size_t)>& each) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) each(i);
    };
    TaskGroup helpers;
    const std::size_t wanted = std::min<std::size_t>(count, std::max(most, 1u)) - (count > 0);
    for (std::size_t started = 0; started < wanted && helpers.Start(work); ++started) {
    }
    work();
    helpers.Wait();
}

}  // namespace tarvelin
