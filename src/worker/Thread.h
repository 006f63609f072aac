#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace tarvelin {

// What outlives a self-releasing thread: its stop request and whether it has finished.
struct ThreadStatus {
    std::atomic<bool> terminated{false};
    std::atomic<bool> finished{false};
};

// A worker thread: a derived class overrides Execute, calls Start at the end of its constructor,
// may ask for FreeOnTerminate (the object deletes itself once Execute returns), and reaches the
// main thread only through Synchronize and Queue.
class TThread {
  public:
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Asks the thread body to stop; it looks at Terminated() when it chooses to.
    void Terminate();
    bool Terminated() const;
    // Shared with whoever must wait for the end of a self-releasing thread.
    std::shared_ptr<ThreadStatus> Status() const { return status_; }

  protected:
    TThread();
    void SetFreeOnTerminate(bool free) { freeOnTerminate_ = free; }
    // Starts the operating-system thread; call once, after every field is set.
    void Start();
    virtual void Execute() = 0;
    // Runs `call` on the main thread while this thread waits; its exception is raised again here.
    void Synchronize(const std::function<void()>& call);
    // Hands `call` to the main thread without waiting for it; it runs before any call handed
    // over later, a synchronised one too. Its exception is dropped.
    void Queue(std::function<void()> call);

  private:
    std::shared_ptr<ThreadStatus> status_ = std::make_shared<ThreadStatus>();
    bool freeOnTerminate_ = false;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tarvelin
