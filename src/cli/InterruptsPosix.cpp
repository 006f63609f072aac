#include <signal.h>

#include <cerrno>

#include "Interrupts.h"
#include "engine/io/PendingFiles.h"

namespace tarvelin::cli {

namespace {

// Every signal whose default action ends the program and that may be caught. SIGPIPE is not
// among them: a closed output ends the program quietly through EndForClosedOutput.
constexpr int kInterrupts[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGALRM,
                               SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU};

void EndAfterCleanUp(int signal) {
    const int saved = errno;
    // A second signal may arrive on another thread meanwhile: it runs this too, and waits for
    // every name the first is removing, so that neither ends the program before all are gone.
    RemovePendingTemporaryFiles();
    errno = saved;
    // Back to the default action and raised again, the signal waits until this returns and
    // then ends the program, with the status a shell expects of it.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

}  // namespace

int EndForClosedOutput() {
    RemovePendingTemporaryFiles();
    ::signal(SIGPIPE, SIG_DFL);
    ::raise(SIGPIPE);
    return 128 + SIGPIPE;
}

void RemoveTemporaryFilesOnInterrupt() {
    struct sigaction action {};
    action.sa_handler = EndAfterCleanUp;
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    for (const int signal : kInterrupts) sigaddset(&action.sa_mask, signal);
    for (const int signal : kInterrupts) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace tarvelin::cli
