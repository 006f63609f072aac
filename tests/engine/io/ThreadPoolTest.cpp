#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "engine/io/ThreadPool.h"
#include "support/Sanitizers.h"

namespace tarvelin {
namespace {

// Holds every piece of work started on it until `count` of them are running at once.
class Meeting {
  public:
    explicit Meeting(unsigned count) : count_(count) {}
    void Arrive() {
        std::unique_lock lock(mutex_);
        if (++arrived_ >= count_) met_.notify_all();
        met_.wait(lock, [this] { return arrived_ >= count_; });
    }

  private:
    const unsigned count_;
    std::mutex mutex_;
    std::condition_variable met_;
    unsigned arrived_ = 0;
};

TEST(ThreadPoolTest, StartsAThreadOnlyWhenNoIdleOneCanTakeTheWork) {
    ThreadPool pool(8);
    EXPECT_EQ(pool.Threads(), 0u);
    std::atomic<int> ran{0};
    for (int i = 0; i < 20; ++i) {
        TaskGroup one(pool);
        ASSERT_TRUE(one.Start([&] { ++ran; }));
    }
    EXPECT_EQ(ran.load(), 20);
    EXPECT_EQ(pool.Threads(), 1u);
}

// Work that waits for other work gets a thread of its own, so all of it runs at once: a queue
// behind busy threads would never let the last one in.
TEST(ThreadPoolTest, WorkThatWaitsForOtherWorkNeverWaitsForAThread) {
    ThreadPool pool(8);
    for (const unsigned count : {3u, 8u, 5u}) {
        SCOPED_TRACE(count);
        Meeting meeting(count);
        TaskGroup group(pool);
        for (unsigned i = 0; i < count; ++i) ASSERT_TRUE(group.Start([&] { meeting.Arrive(); }));
        group.Wait();
        EXPECT_GE(pool.Threads(), count);
    }
    // The threads of the largest meeting, reused by the smaller one after it.
    EXPECT_EQ(pool.Threads(), 8u);
}

// At its limit the pool says so at once instead of queueing: the caller does the work itself.
TEST(ThreadPoolTest, RefusesWorkBeyondItsLimitWhileItsThreadsAreBusy) {
    ThreadPool pool(2);
    Meeting meeting(3);
    TaskGroup group(pool);
    ASSERT_TRUE(group.Start([&] { meeting.Arrive(); }));
    ASSERT_TRUE(group.Start([&] { meeting.Arrive(); }));
    EXPECT_FALSE(group.Start([] { ADD_FAILURE() << "ran beyond the limit"; }));
    meeting.Arrive();
    group.Wait();
    // Idle again, the threads take new work.
    std::atomic<int> ran{0};
    ASSERT_TRUE(group.Start([&] { ++ran; }));
    group.Wait();
    EXPECT_EQ(ran.load(), 1);
}

TEST(ThreadPoolTest, AGroupWaitsForAllItStartedAlsoWhenItGoes) {
    ThreadPool pool(4);
    std::atomic<int> done{0};
    {
        TaskGroup group(pool);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(group.Start([&] {
                std::this_thread::yield();
                ++done;
            }));
    }
    EXPECT_EQ(done.load(), 4);
}

#ifndef _WIN32
// A child made by fork has none of its parent's threads: the pool it finds must not hand work
// to the idle threads it counted there, which would never run it.
int WorkRunsInAChildOfAProcessWithIdleThreads() {
    ::alarm(20);  // a hang ends the child with SIGALRM instead of the test run
    std::atomic<int> ran{0};
    TaskGroup group;
    for (int i = 0; i < 4; ++i)
        if (!group.Start([&] { ++ran; })) ++ran;
    group.Wait();
    return ran.load() == 4 ? 0 : 1;
}

TEST(ThreadPoolTest, AForkedChildGetsAPoolOfItsOwn) {
    if (test::kThreadSanitizer) GTEST_SKIP() << "ThreadSanitizer ends such a child itself";
    // The child must be a fork of this process, with its pool's threads, not a new start.
    GTEST_FLAG_SET(death_test_style, "fast");
    {
        TaskGroup group;
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(group.Start([] {}));
    }
    ASSERT_GT(SharedPool().Threads(), 0u);
    EXPECT_EXIT(std::exit(WorkRunsInAChildOfAProcessWithIdleThreads()),
                ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace tarvelin
