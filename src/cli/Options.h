#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/convert/LineBreakStyle.h"

namespace tarvelin::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The standard-input-to-standard-output stand-in for a file name.
inline constexpr const char* kStandardStreams = "-";

struct Options {
    LineBreakStyle from = kAutoDetect;
    LineBreakStyle to = kDos;
    bool inPlace = false;
    bool info = false;
    bool quiet = false;
    bool verbose = false;
    std::vector<std::string> files;
};

// Either options to run with, or the exit status of a run that ends here: --help and --version
// (printed to stdout, 0) or a usage error (message and short usage on stderr, 2).
struct ParsedCommandLine {
    std::optional<Options> options;
    int exitStatus = kExitOk;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace tarvelin::cli
