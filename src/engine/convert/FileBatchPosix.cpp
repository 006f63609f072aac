#include <sys/resource.h>

#include <algorithm>

#include "FileBatch.h"
#include "engine/io/UsableCpus.h"

namespace tarvelin {

namespace {

// Each file keeps up to four descriptors open (its folder, the folder its links lead to, itself,
// its output) from the moment it is opened until it is released, which spans up to seven
// batches (three in flight, one in place waiting for its flush, one being reported, two being
// released); the program needs some of its own.
constexpr rlim_t kReserved = 64;
constexpr rlim_t kPerFile = 4;
constexpr rlim_t kBatchesOpen = 7;

}  // namespace

std::size_t OpenFilesFor(std::size_t filesPerFlush, std::size_t files) {
    const auto open = std::min<rlim_t>(files, kBatchesOpen * filesPerFlush);
    return static_cast<std::size_t>(kReserved + kPerFile * open);
}

// Beyond eight, the threads wait for the folder's lock and the disk rather than work.
BatchOptions FastBatchOptions() {
    BatchOptions options;
    options.threads = std::min(UsableCpus(), 8u);
    // The programs raise their soft limit in main (RaiseOpenFileLimit), since the usual 1024
    // allows batches of about 30 files.
    constexpr rlim_t kMostPerFlush = 1024;
    rlimit limit{};
    const rlim_t open = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 256;
    // With so few descriptors a batch in flight would run out of them: one file after another.
    if (open <= kReserved) options.threads = 0;
    options.filesPerFlush = static_cast<std::size_t>(std::clamp<rlim_t>(
        open > kReserved ? (open - kReserved) / (kPerFile * kBatchesOpen) : 1, 1, kMostPerFlush));
    return options;
}

}  // namespace tarvelin
