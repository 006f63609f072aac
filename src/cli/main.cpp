#include <signal.h>
#include <unistd.h>

#include "Options.h"
#include "RunFiles.h"

int main(int argc, char** argv) {
    // A closed output pipe becomes a reported write error instead of a silent death mid-run.
    ::signal(SIGPIPE, SIG_IGN);
    const auto parsed = tarvelin::cli::ParseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitStatus;
    return tarvelin::cli::RunFiles(*parsed.options, ::isatty(STDERR_FILENO) == 1);
}
