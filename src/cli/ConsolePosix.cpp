/*
 * Meets the console interface with plain POSIX calls, most of them a single line.
 */
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "Console.h"

namespace tarvelin {

// Process-wide and not undone by the destructor; EndForClosedOutput restores the default before it
// raises SIGPIPE.
ConsoleSession::ConsoleSession() { ::signal(SIGPIPE, SIG_IGN); }

ConsoleSession::~ConsoleSession() = default;

cli::ProgressStyle ConsoleSession::ErrorProgressStyle() const {
    return IsTerminal(STDERR_FILENO) ? cli::ProgressStyle::Escapes : cli::ProgressStyle::None;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    // With argc 0, argv + 1 would lie past argv + argc.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files) { return files; }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

void WaitUntilReady(int fd, bool forWriting) {
    // A signal whose handler returns ends poll with EINTR, and the wait starts over.
    pollfd entry{fd, static_cast<short>(forWriting ? POLLOUT : POLLIN), 0};
    // An error or hang-up shows in the next read or write, which reports it.
    while (::poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace tarvelin
