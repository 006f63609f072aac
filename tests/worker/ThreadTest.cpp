/*
 * Worker threads hand calls to the main thread here, and the tests check where, when and in what
 * order those calls run. The fixture installs a dispatcher for the length of a test, and its
 * WaitFor keeps serving that dispatcher until the worker is marked finished, so a body blocked in
 * Synchronize can go on. Bodies write to the test's plain locals by reference, so those are read
 * only after the wait. The last tests use a dispatcher or a call queue of their own, or none.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/Exceptions.h"
#include "worker/PendingCalls.h"
#include "worker/QueueDispatcher.h"
#include "worker/Thread.h"

namespace tarvelin {
namespace {

// Runs a test-supplied body; reports its own destruction so self-release can be observed.
class BodyThread final : public TThread {
  public:
    BodyThread(std::function<void(BodyThread&)> body, bool freeOnTerminate,
               std::shared_ptr<std::atomic<bool>> destroyed = nullptr)
        : body_(std::move(body)), destroyed_(std::move(destroyed)) {
        // The flag must be set before Start, because the body may already be running, or done,
        // when Start returns. Start comes last so that the body finds both members initialised.
        SetFreeOnTerminate(freeOnTerminate);
        Start();
    }
    ~BodyThread() override {
        if (destroyed_) destroyed_->store(true);
    }
    using TThread::Queue;
    using TThread::Synchronize;

  protected:
    void Execute() override { body_(*this); }

  private:
    std::function<void(BodyThread&)> body_;
    // Shared with the test, so the flag can still be read after this object is gone; null when the
    // test does not watch destruction.
    std::shared_ptr<std::atomic<bool>> destroyed_;
};

class ThreadTest : public ::testing::Test {
  protected:
    ThreadTest() { SetMainThreadDispatcher(&dispatcher_); }
    // Runs before dispatcher_ is destroyed, so the installed pointer never outlives its target.
    ~ThreadTest() override { SetMainThreadDispatcher(nullptr); }

    void WaitFor(const TThread& thread) { WaitFor(thread.Status()); }
    // Holds only the status, not the thread, so it also works for a thread that deletes itself
    // during the wait.
    void WaitFor(const std::shared_ptr<ThreadStatus>& status) {
        dispatcher_.ProcessUntil([&] { return status->finished.load(); });
    }

    QueueDispatcher dispatcher_;
};

TEST_F(ThreadTest, SynchronizeRunsOnTheMainThreadWhileTheWorkerWaits) {
    const auto mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    int value = 0;  // plain int: only the handshake of Synchronize orders these accesses
    bool workerSawValue = false;
    BodyThread thread(
        [&](BodyThread& self) {
            self.Synchronize([&] {
                ranOn = std::this_thread::get_id();
                value = 42;
            });
            workerSawValue = value == 42;
        },
        false);
    WaitFor(thread);
    EXPECT_EQ(ranOn, mainId);
    EXPECT_TRUE(workerSawValue);
    EXPECT_EQ(dispatcher_.CallsRun(), 1u);
}

TEST_F(ThreadTest, ExceptionFromSynchronizedCallIsRaisedAgainInTheWorker) {
    std::string caught;
    bool sameType = false;
    BodyThread thread(
        [&](BodyThread& self) {
            try {
                self.Synchronize([] { throw EFOpenError("/x"); });
            } catch (const EFOpenError& e) {
                // Reached only if the concrete type survives the trip between threads; the broader
                // handler below would record the text but leave this false.
                sameType = true;
                caught = e.what();
            } catch (const std::exception& e) {
                caught = e.what();
            }
        },
        false);
    WaitFor(thread);
    EXPECT_TRUE(sameType);
    EXPECT_EQ(caught, "Cannot open file /x");
}

// Queued calls do not hold the worker up, run in the order handed over, before a synchronised
// call handed over after them; an error of one is dropped.
TEST_F(ThreadTest, QueuedCallsRunInOrderBeforeALaterSynchronisedOne) {
    std::vector<int> order;  // main thread only
    std::atomic<bool> queuedAll{false};
    BodyThread thread(
        [&](BodyThread& self) {
            // i is captured by value because the loop moves on before the call may run.
            for (int i = 0; i < 100; ++i) self.Queue([&order, i] { order.push_back(i); });
            self.Queue([] { throw EFOpenError("/x"); });
            queuedAll = true;
            // Being last and blocking, this call keeps the body alive until the queue before it is
            // served. The size is therefore fixed: 100 numbers, nothing from the throwing call,
            // and this -1 make 101.
            self.Synchronize([&] { order.push_back(-1); });
        },
        false);
    WaitFor(thread);
    EXPECT_TRUE(queuedAll);
    ASSERT_EQ(order.size(), 101u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(order.back(), -1);
}

TEST_F(ThreadTest, FreeOnTerminateDeletesTheObjectBeforeItIsMarkedFinished) {
    auto destroyed = std::make_shared<std::atomic<bool>>(false);
    auto* thread =
        new BodyThread([](BodyThread& self) { self.Synchronize([] {}); }, true, destroyed);
    // The pointer is still valid here: the body blocks in Synchronize until WaitFor serves the
    // dispatcher. After that the object may be deleted at any moment, so only the status is used.
    const auto status = thread->Status();
    WaitFor(status);
    EXPECT_TRUE(destroyed->load());
}

TEST_F(ThreadTest, TerminateIsSeenByTheBody) {
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    BodyThread thread(
        [&](BodyThread& self) {
            // Lets the test hold back Terminate until the body is running, so the first Terminated
            // check below sees false.
            started = true;
            while (!self.Terminated()) std::this_thread::yield();
            sawStop = true;
        },
        false);
    while (!started) std::this_thread::yield();
    EXPECT_FALSE(thread.Terminated());
    thread.Terminate();
    WaitFor(thread);
    EXPECT_TRUE(thread.Terminated());
    EXPECT_TRUE(sawStop);
}

TEST_F(ThreadTest, EscapingErrorStillMarksTheThreadFinished) {
    BodyThread thread([](BodyThread&) { throw std::runtime_error("lost"); }, false);
    WaitFor(thread);
    // Getting here is the check: the wait ended, and the exception did not bring down the process.
    SUCCEED();
}

TEST(Dispatcher, CallFromTheMainThreadRunsAtOnce) {
    QueueDispatcher dispatcher;
    bool ran = false;
    // Nothing serves this dispatcher afterwards, so ran is true only if the call runs before this
    // returns.
    dispatcher.RunOnMainThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Dispatcher, SynchronizeWithoutDispatcherFails) {
    SetMainThreadDispatcher(nullptr);
    std::string error;
    BodyThread thread(
        [&](BodyThread& self) {
            try {
                // With nobody to serve the call, this has to throw rather than block, or the loop
                // below would spin forever.
                self.Synchronize([] {});
            } catch (const Exception& e) {
                error = e.what();
            }
        },
        false);
    while (!thread.Status()->finished) std::this_thread::yield();
    EXPECT_EQ(error, "No main-thread dispatcher is installed");
}

// A main thread that serves only what was queued when it came by goes back to its loop however
// fast calls keep coming; RunAll serves until none is left.
TEST(PendingCalls, RunQueuedLeavesTheCallsQueuedMeanwhileForTheNextTime) {
    PendingCalls calls;
    std::vector<std::string> ran;
    calls.Queue([&] {
        ran.push_back("first");
        calls.Queue([&] { ran.push_back("queued meanwhile"); });
    });
    // The count covers the outer call only; the one it queued waits for the second RunQueued, and
    // the third finds nothing.
    EXPECT_EQ(calls.RunQueued(), 1u);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_EQ(calls.RunQueued(), 1u);
    EXPECT_EQ(calls.RunQueued(), 0u);
    calls.Queue([&] { calls.Queue([&] { ran.push_back("last"); }); });
    // Counts both the outer call and the one it queues, though only the inner one adds to ran.
    EXPECT_EQ(calls.RunAll(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "queued meanwhile", "last"}));
}

}  // namespace
}  // namespace tarvelin
