#include <sys/resource.h>

#include <algorithm>

#include "FileBatch.h"
#include "engine/io/UsableCpus.h"

namespace tarvelin {

// Beyond eight, the threads wait for the folder's lock and the disk rather than work.
BatchOptions FastBatchOptions() {
    BatchOptions options;
    options.threads = std::min(UsableCpus(), 8u);
    // Each file keeps up to four descriptors open (its folder, the folder its links lead to,
    // itself, its output) from the moment it is opened until it is released, which spans up to
    // seven batches (three in flight, one in place waiting for its flush, one being reported,
    // two being released); the program needs some of its own.
    constexpr rlim_t kReserved = 64;
    constexpr rlim_t kPerFile = 7 * 4;
    constexpr rlim_t kMostPerFlush = 1024;
    rlimit limit{};
    rlim_t open = 256;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        // The usual soft limit of 1024 would allow batches of about 30 files, which the flushes
        // do not pay for. The program waits with poll, not select, so it may raise its own soft
        // limit as far as the hard one lets it.
        constexpr rlim_t kWanted = kReserved + kPerFile * kMostPerFlush;
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kWanted) {
            rlimit raised = limit;
            raised.rlim_cur =
                limit.rlim_max == RLIM_INFINITY ? kWanted : std::min(limit.rlim_max, kWanted);
            if (raised.rlim_cur > limit.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                limit = raised;
        }
        open = limit.rlim_cur;
    }
    // With so few descriptors a batch in flight would run out of them: one file after another.
    if (open <= kReserved) options.threads = 0;
    options.filesPerFlush = static_cast<std::size_t>(
        std::clamp<rlim_t>(open > kReserved ? (open - kReserved) / kPerFile : 1, 1, kMostPerFlush));
    return options;
}

}  // namespace tarvelin
