/*
 * Ignoring SIGPIPE makes writes to a closed pipe fail with EPIPE.
 */
#include <signal.h>
#include <unistd.h>

#include "Console.h"

namespace tarvelin {

void PrepareStandardStreams() { ::signal(SIGPIPE, SIG_IGN); }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace tarvelin
