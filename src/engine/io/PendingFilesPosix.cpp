#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "PendingFiles.h"

namespace tarvelin {

void RemoveTemporaryName(int folder, const void* name) {
    const int saved = errno;
    ::unlinkat(folder, static_cast<const char*>(name), 0);
    errno = saved;
}

// The signals that end the program through RemovePendingTemporaryFiles: while this thread
// changes a name they wait, so that the handler never runs on a thread that it would wait for.
// Holds nest: a batch holds them once around many changes. Afterwards the thread's mask is what
// it was, whatever its owner had blocked.
void HoldInterrupts(bool hold) {
    thread_local sigset_t before;
    thread_local int depth = 0;
    if (!hold) {
        if (--depth == 0) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return;
    }
    if (depth++ > 0) return;
    sigset_t set;
    sigemptyset(&set);
    for (const int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU})
        sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &before);
}

void PauseBriefly() {
    const timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace tarvelin
