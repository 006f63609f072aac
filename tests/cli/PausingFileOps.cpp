// Linked only into tarvelin-cli-paused, the tests' copy of tarvelin-cli: before main, it makes
// the file layer stop at one moment of each conversion, so that a test can act on the process
// exactly then (send it a signal, copy the disk under it). Nothing of this is in tarvelin-cli.
//   TARVELIN_PAUSE_AT=SourceOpened|OutputComplete|OutputChecked  where to stop: "paused" is
//                                   written to stderr, and the process waits to be ended
//   TARVELIN_NAMED_TEMPORARY=1      temporary files with a name, not unnamed ones

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/io/FileOps.h"

namespace {

const char* StepName(tarvelin::FileStep step) {
    switch (step) {
        case tarvelin::FileStep::SourceOpened:
            return "SourceOpened";
        case tarvelin::FileStep::OutputComplete:
            return "OutputComplete";
        case tarvelin::FileStep::OutputChecked:
            return "OutputChecked";
    }
    return "";
}

const bool installed = [] {
    tarvelin::FileOps& ops = tarvelin::ActiveFileOps();
    if (const char* named = std::getenv("TARVELIN_NAMED_TEMPORARY"); named && *named == '1')
        ops.unnamedTemporaryFiles = false;
    if (const char* at = std::getenv("TARVELIN_PAUSE_AT"))
        ops.step = [at](tarvelin::FileStep step) {
            if (std::strcmp(StepName(step), at) != 0) return;
            (void)!::write(STDERR_FILENO, "paused\n", 7);
            for (;;) ::pause();
        };
    return true;
}();

}  // namespace
