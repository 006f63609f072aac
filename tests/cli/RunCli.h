#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tarvelin::test {

struct CliRun {
    std::vector<std::string> args;
    std::string input;                        // standard input's bytes
    std::chrono::milliseconds inputDelay{0};  // held back this long before they are sent
    bool stderrOnTerminal = false;            // a pseudo-terminal instead of a file
    // With stderrOnTerminal (POSIX): the terminal's TERM ("" unsets it), its width in columns
    // (0 leaves it unset), and a width it is resized to, with a SIGWINCH, halfway through
    // inputDelay.
    std::string term = "xterm";
    unsigned short columns = 0;
    unsigned short resizeTo = 0;
    std::string stdoutPath;  // a file to send stdout to instead of capturing
    std::string stdinPath;   // a file to read stdin from instead of `input`
    // Standard input and output as pipes left non-blocking, as some process managers leave
    // them: the program finds its input empty at first and its output full, since the pipe is
    // drained only after inputDelay. POSIX only (Windows pipes have no such mode).
    bool nonBlocking = false;
    // Standard output a pipe whose reader has already gone, as after `| head` has quit. POSIX
    // only.
    bool stdoutReaderGone = false;
    // Called once the program has read the whole of `input`, before its standard input is closed
    // (POSIX only): a program that reads its standard input only after it has listed every
    // operand, walked trees included, is then held just after that listing.
    std::function<void()> onceInputRead;
};

struct CliResult {
    int exitStatus = -1;
    std::string out;
    std::string err;
    long peakMemoryKiB = 0;  // the process's peak resident memory, where the system reports it
};

// Whether RunCli can put standard error on a terminal (there are no pseudo-terminals on Windows).
bool TerminalsAvailable();
// A device that refuses every write ("/dev/full"), or "" where the system has none.
std::string FullDevice();

// Starts tarvelin-cli in `workDir` and waits for it.
CliResult RunCli(const CliRun& run, const std::string& workDir);

}  // namespace tarvelin::test
