#pragma once

#include "Options.h"
#include "ProgressBar.h"

namespace tarvelin::cli {

// Converts, or with --info examines, every file in the order given; a file that fails is reported
// on stderr and the run goes on. Returns kExitOk, kExitFailed when any file failed, or kExitUsage
// when the styles are equal and there is nothing to convert. The progress bar is drawn on stderr
// in `progressStyle`.
int RunFiles(const Options& options, ProgressStyle progressStyle);

}  // namespace tarvelin::cli
