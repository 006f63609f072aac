#include <unistd.h>

#include <exception>
#include <string>

#include "Interrupts.h"
#include "Options.h"
#include "RunFiles.h"
#include "StandardStreams.h"
#include "cli/Console.h"
#include "engine/io/OpenFileLimit.h"

namespace {

// --help and --version into a full disk or a closed pipe fail like any other output.
int Finish(const tarvelin::cli::ParsedCommandLine& parsed) {
    using namespace tarvelin::cli;
    try {
        WriteAll(STDOUT_FILENO, parsed.out);
    } catch (const EOutputClosed&) {
        return EndForClosedOutput();
    } catch (const std::exception& e) {
        PrintToStderr(std::string("tarvelin-cli: ") + e.what() + "\n");
        return kExitFailed;
    }
    PrintToStderr(parsed.err);
    return parsed.exitStatus;
}

}  // namespace

int main(int argc, char** argv) {
    // First: on Windows the last handler installed runs first, and this one ends the program.
    tarvelin::cli::RemoveTemporaryFilesOnInterrupt();
    // Raw bytes in and out; a closed output pipe becomes a reported write error instead of a
    // silent death mid-run. The console gets back what the session changed when main returns.
    tarvelin::ConsoleSession console;
    tarvelin::RaiseOpenFileLimit();
    auto parsed = tarvelin::cli::ParseCommandLine(tarvelin::ProgramArguments(argc, argv));
    if (!parsed.options) return Finish(parsed);
    parsed.options->files = tarvelin::ExpandWildcards(parsed.options->files);
    return tarvelin::cli::RunFiles(*parsed.options, console.ErrorProgressStyle());
}
