#include "Interrupts.h"
#include "Options.h"
#include "RunFiles.h"
#include "cli/Console.h"

int main(int argc, char** argv) {
    // Raw bytes in and out; a closed output pipe becomes a reported write error instead of a
    // silent death mid-run.
    tarvelin::PrepareStandardStreams();
    tarvelin::cli::RemoveTemporaryFilesOnInterrupt();
    tarvelin::ProgramArguments arguments(argc, argv);
    const auto parsed = tarvelin::cli::ParseCommandLine(arguments.Count(), arguments.Values());
    if (!parsed.options) return parsed.exitStatus;
    return tarvelin::cli::RunFiles(*parsed.options, tarvelin::IsTerminal(2));
}
