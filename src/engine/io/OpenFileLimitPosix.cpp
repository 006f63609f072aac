#include <sys/resource.h>

#include <algorithm>

#include "OpenFileLimit.h"

namespace tarvelin {

namespace {

// What a batch of up to 1,024 files keeps open at most (FastBatchOptions), and some to spare.
constexpr rlim_t kWanted = 64 + 7 * 4 * 1024;

rlimit userLimit{};
bool raised = false;

}  // namespace

void RaiseOpenFileLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kWanted) return;
    rlimit wanted = limit;
    // The programs wait with poll, never select, so descriptors beyond 1024 do no harm.
    wanted.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kWanted : std::min(limit.rlim_max, kWanted);
    if (wanted.rlim_cur <= limit.rlim_cur || ::setrlimit(RLIMIT_NOFILE, &wanted) != 0) return;
    userLimit = limit;
    raised = true;
}

void RestoreOpenFileLimit() {
    if (raised) ::setrlimit(RLIMIT_NOFILE, &userLimit);
}

}  // namespace tarvelin
