#include <sched.h>

#include <algorithm>
#include <thread>

#include "UsableCpus.h"

namespace tarvelin {

unsigned UsableCpus() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
    }
#endif
    // Larger masks than cpu_set_t holds, or systems without affinity masks.
    return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace tarvelin
