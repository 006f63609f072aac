/*
 * Runs tarvelin-cli through wintest::RunProcess and refuses several settings that only the POSIX
 * runner carries out.
 */
#include <stdexcept>

#include "RunCli.h"
#include "WinProcess.h"

namespace tarvelin::test {

bool TerminalsAvailable() { return false; }

std::string FullDevice() { return {}; }

CliResult RunCli(const CliRun& run, const std::string& workDir) {
    // Thrown before anything is started, so a test that asks for these stops at once instead of
    // running without them.
    if (run.stderrOnTerminal) throw std::logic_error("no pseudo-terminals here");
    if (!run.stdinPath.empty() || run.nonBlocking || run.onceInputRead)
        throw std::logic_error("not on Windows");
    wintest::ProcessRun process;
    process.program = TARVELIN_CLI_PATH;
    process.arguments = run.args;
    process.input = run.input;
    process.inputDelay = run.inputDelay;
    process.folder = workDir;
    process.stdoutPath = run.stdoutPath;
    const wintest::ProcessResult done = wintest::RunProcess(process);
    // peakMemoryKiB is not given and keeps its default of 0.
    return CliResult{static_cast<int>(done.exitCode), done.out, done.err};
}

}  // namespace tarvelin::test
