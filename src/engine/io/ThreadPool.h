#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvelin {

// The threads of the whole process, started only as work needs them and kept for the next
// work once it is done: a thread start costs a small file's whole conversion natively and far
// more under Wine. Every piece of work handed over gets a thread of its own at once (an idle
// one, woken alone, or a new one), never a place in a queue behind work that may be waiting
// for it, so work may wait for other work without ever deadlocking the pool.
class ThreadPool {
  public:
    // At most `most` threads at once, idle ones included.
    explicit ThreadPool(unsigned most);
    // Waits for the work in progress, then ends the threads.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Runs `work` on a thread of the pool, then `done` once that thread is idle again (and so
    // free for the next work). False, and nothing runs, when no thread can be had (the pool is
    // at its limit, or the system refuses another thread): the caller does the work itself, or
    // does with fewer threads. Neither may throw.
    bool Start(std::function<void()> work, std::function<void()> done = {});

    // Threads running, busy or idle.
    unsigned Threads() const;

  private:
    struct Work {
        std::function<void()> work;
        std::function<void()> done;
    };
    void Run(Work first);

    const unsigned most_;
    mutable std::mutex mutex_;
    std::condition_variable handed_;
    // Each piece of work here has an idle thread of its own waiting for it, so whichever idle
    // thread wakes takes the first.
    std::deque<Work> handedOver_;
    unsigned idle_ = 0;  // idle threads that no handed-over work counts on
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

// The pool of the process, made at its first use and never ended (its idle threads end with the
// process).
ThreadPool& SharedPool();

// Work started on the pool that is waited for as a whole: the destructor waits too, so nothing
// started here outlives what it refers to.
class TaskGroup {
  public:
    explicit TaskGroup(ThreadPool& pool = SharedPool()) : pool_(pool) {}
    ~TaskGroup() { Wait(); }
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    // As ThreadPool::Start.
    bool Start(std::function<void()> work);
    // Until everything started here has returned.
    void Wait();

  private:
    ThreadPool& pool_;
    std::mutex mutex_;
    std::condition_variable done_;
    std::size_t running_ = 0;
};

// Runs `work` on the pool from construction until Wait, which the destructor does too; on the
// constructing thread, at once, where no thread can be had.
class BackgroundTask {
  public:
    explicit BackgroundTask(std::function<void()> work);
    ~BackgroundTask() { Wait(); }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    void Wait() { task_.Wait(); }

  private:
    TaskGroup task_;
};

// Calls `each(i)` for every i in [0, count), on up to `most` threads at once, the caller's among
// them, and returns once every call has. `each` must not throw.
void ForEachAtOnce(std::size_t count, unsigned most, const std::function<void(std::size_t)>& each);

}  // namespace tarvelin
