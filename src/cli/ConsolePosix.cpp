/*
 * Answers the questions the program asks about its POSIX terminal: whether a descriptor is one,
 * how progress may be drawn, how wide it is, and when a descriptor is ready. The session installs
 * the SIGWINCH handler, which only raises a flag; the width query lowers it and keeps the last
 * answer between redraws.
 */
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "Console.h"

namespace tarvelin {

namespace {

// Set by SIGWINCH: the width is asked again at the next redraw.
std::atomic<bool> gResized{true};

void NoteResize(int) { gResized.store(true, std::memory_order_relaxed); }

int AskColumns() {
    winsize size{};
    return ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

}  // namespace

ConsoleSession::ConsoleSession() {
    ::signal(SIGPIPE, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = NoteResize;
    // A resize then restarts an interrupted read or write instead of failing it with EINTR. poll
    // is never restarted, which is why WaitUntilReady loops.
    action.sa_flags = SA_RESTART;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGWINCH, &action, nullptr);
}

ConsoleSession::~ConsoleSession() = default;

cli::ProgressStyle ConsoleSession::ErrorProgressStyle() const {
    const char* term = std::getenv("TERM");
    if (!IsTerminal(STDERR_FILENO) || term == nullptr || *term == '\0' ||
        std::string_view(term) == "dumb")
        return cli::ProgressStyle::None;
    return cli::ProgressStyle::Escapes;
}

int ErrorTerminalColumns() {
    static int columns = 0;
    // The flag is cleared before asking, so a resize during the ioctl is seen by the next call.
    if (gResized.exchange(false, std::memory_order_relaxed)) columns = AskColumns();
    return columns;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files) { return files; }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

void WaitUntilReady(int fd, bool forWriting) {
    pollfd entry{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    // An error or hang-up shows in the next read or write, which reports it.
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace tarvelin
