#include "EndSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "engine/io/PendingFiles.h"

namespace tarvelin {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

volatile sig_atomic_t writeEnd = -1;
volatile sig_atomic_t endBegun = 0;

void SetHandler(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The other threads' system calls go on as if nothing had come.
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// Nothing here but what a signal handler may call.
extern "C" void NoteSignal(int signal) {
    const int saved = errno;
    if (endBegun) {
        // Asked again while the end is under way, most likely waiting for a large file: that
        // file is given up, its temporary file goes, and the signal ends the process as it
        // would have at first (the settings are saved already).
        RemovePendingTemporaryFiles();
        SetHandler(signal, SIG_DFL);
        ::raise(signal);  // blocked until this handler returns
    } else {
        const char byte = 1;
        if (writeEnd >= 0) (void)!::write(writeEnd, &byte, 1);
    }
    errno = saved;
}

}  // namespace

EndSignals::EndSignals(std::function<void()> prepare, std::function<void()> end)
    : prepare_(std::move(prepare)), end_(std::move(end)) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
    writeEnd = pipe_[1];
    for (int signal : kSignals) SetHandler(signal, NoteSignal);
}

EndSignals::~EndSignals() {
    if (notifier_ == nullptr) return;
    for (int signal : kSignals) SetHandler(signal, SIG_DFL);
    writeEnd = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
}

void EndSignals::EndBegun() { endBegun = 1; }

void EndSignals::Read() {
    char bytes[64];
    while (::read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    if (prepare_) prepare_();
    EndBegun();
    if (end_) end_();
}

}  // namespace tarvelin
