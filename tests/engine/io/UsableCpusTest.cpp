#include <gtest/gtest.h>

#include <thread>

#include "engine/io/UsableCpus.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace tarvelin {
namespace {

// A process bound to one core (taskset -c 0) must not be cut into a chunk per hardware thread.
TEST(UsableCpus, FollowsTheAffinityNotTheMachine) {
#if defined(__linux__)
    unsigned bound = 0;
    std::thread([&bound] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) return;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &set)) continue;
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            if (sched_setaffinity(0, sizeof one, &one) == 0) bound = UsableCpus();
            return;
        }
    }).join();
    ASSERT_NE(bound, 0u) << "could not bind a thread to one processor";
    EXPECT_EQ(bound, 1u);
    EXPECT_GE(UsableCpus(), 1u);
    EXPECT_LE(UsableCpus(), std::thread::hardware_concurrency());
#else
    GTEST_SKIP() << "binding a single thread to one processor is tested on Linux";
#endif
}

}  // namespace
}  // namespace tarvelin
