#pragma once

#include "Options.h"

namespace tarvelin::cli {

// Converts, or with --info examines, every file in the order given; a file that fails is reported
// on stderr and the run goes on. Returns kExitOk, kExitFailed when any file failed, or kExitUsage
// when the styles are equal and there is nothing to convert.
int RunFiles(const Options& options, bool stderrIsTerminal);

}  // namespace tarvelin::cli
