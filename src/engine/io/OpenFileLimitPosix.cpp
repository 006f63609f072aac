#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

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

// A descriptor placed at the highest number wanted grows the table that far at once; the table
// never shrinks, so it can be closed again at once.
void ReserveDescriptors(std::size_t count) {
    rlimit limit{};
    if (count == 0 || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_cur != RLIM_INFINITY && count > limit.rlim_cur)
        count = static_cast<std::size_t>(limit.rlim_cur);
    count = std::min<std::size_t>(count, INT_MAX);
    const int any = ::open("/", O_PATH | O_CLOEXEC);
    if (any < 0) return;
    const int highest = ::fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(count - 1));
    if (highest >= 0) ::close(highest);
    ::close(any);
}

}  // namespace tarvelin
