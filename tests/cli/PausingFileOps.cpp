// Linked only into tarvelin-cli-paused, the tests' copy of tarvelin-cli: before main, it makes
// the file layer stop at one moment of each conversion, so that a test can act on the process
// exactly then (send it a signal, copy the disk under it). Nothing of this is in tarvelin-cli.
//   TARVELIN_PAUSE_AT=SourceOpened|OutputComplete|OutputChecked[:N]  where to stop: the first
//                                   (or the Nth) time any file of the run reaches that moment,
//                                   "paused" is written to stderr and the process waits to be
//                                   ended; every other thread that reaches it later waits too
//   TARVELIN_NAMED_TEMPORARY=1      temporary files with a name, not unnamed ones
//   TARVELIN_LYING_FLUSHES=1        every flush succeeds without flushing, as on a file system
//                                   that ignores them: the power-cut test must catch that

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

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

std::atomic<long> reached{0};

const bool installed = [] {
    tarvelin::FileOps& ops = tarvelin::ActiveFileOps();
    if (const char* named = std::getenv("TARVELIN_NAMED_TEMPORARY"); named && *named == '1')
        ops.unnamedTemporaryFiles = false;
    if (const char* lying = std::getenv("TARVELIN_LYING_FLUSHES"); lying && *lying == '1')
        ops.sync = [](int) { return 0; };
    if (const char* at = std::getenv("TARVELIN_PAUSE_AT")) {
        const char* colon = std::strchr(at, ':');
        const std::string name = colon ? std::string(at, colon) : std::string(at);
        const long nth = colon ? std::atol(colon + 1) : 1;
        ops.step = [name, nth](tarvelin::FileStep step) {
            if (name != StepName(step)) return;
            const long count = reached.fetch_add(1) + 1;
            if (count < nth) return;
            if (count == nth) (void)!::write(STDERR_FILENO, "paused\n", 7);
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        };
    }
    return true;
}();

}  // namespace
