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
    bool keepDate = false;
    bool skipNotText = false;
    bool quiet = false;
    bool verbose = false;
    std::vector<std::string> files;
};

// Either options to run with, or a run that ends here: --help and --version (text for stdout,
// status 0) or a usage error (message and short usage for stderr, status 2).
struct ParsedCommandLine {
    std::optional<Options> options;
    int exitStatus = kExitOk;
    std::string out;
    std::string err;
};

// GNU-style and strict: long options as --name or --name=VALUE (exact names only), short ones
// alone or clustered (-qi, -fdos, -f dos); "--" ends the options and "-" is a FILE. A flag given a
// value, an empty or unknown value and an unknown option are usage errors. An argument starting
// with "/" is always a FILE; on Windows "/?" alone asks for the help.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tarvelin::cli
