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

// The suffix of --backup given without one.
inline constexpr const char* kDefaultBackupSuffix = "~";

struct Options {
    LineBreakStyle from = kAutoDetect;
    LineBreakStyle to = kDos;
    bool inPlace = false;
    bool info = false;
    // Read each FILE, change nothing, name the ones not wholly in the target style.
    bool check = false;
    bool keepDate = false;
    // Convert files that are plainly not text too (--force); by default they are skipped.
    bool force = false;
    bool quiet = false;
    bool verbose = false;
    // Names printed by --check and --info end with a NUL byte instead of a line break.
    bool nullTerminated = false;
    bool recursive = false;
    bool crossFileSystems = false;
    // Each file's target from the end_of_line of the .editorconfig files that govern it.
    bool editorconfig = false;
    // With --in-place, the old content stays under NAME + suffix.
    std::optional<std::string> backupSuffix;
    // NUL-separated names to read from this file ("-": standard input) instead of FILE operands.
    std::optional<std::string> files0From;
    // Without any FILE (and no --files0-from): "-", standard input to standard output.
    std::vector<std::string> files;

    bool operator==(const Options&) const = default;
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
// alone or clustered (-qi, -fdos, -f dos); "--" ends the options and "-" is a FILE. An option
// whose value is optional (--backup) takes one only after "=". A flag given a value, an empty or
// unknown value and an unknown option are usage errors. An argument starting
// with "/" is always a FILE; on Windows "/?" alone asks for the help.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace tarvelin::cli
