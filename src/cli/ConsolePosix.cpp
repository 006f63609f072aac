#include <signal.h>
#include <unistd.h>

#include "Console.h"

namespace tarvelin {

ProgramArguments::ProgramArguments(int argc, char** argv) : arguments_(argv, argv + argc) {
    for (auto& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

void PrepareStandardStreams() { ::signal(SIGPIPE, SIG_IGN); }

bool IsTerminal(int fd) { return ::isatty(fd) == 1; }

}  // namespace tarvelin
