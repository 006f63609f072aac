#pragma once

#include <functional>
#include <string>

#include "LineBreakStyle.h"
#include "engine/io/Stream.h"

namespace tarvelin {

// Answers, at the moment the output is written, whether test mode is on.
using TestModeQuery = std::function<bool()>;

// The name a test-mode conversion writes to: the whole path with ".tLv" appended.
inline constexpr const char* kTestModeSuffix = ".tLv";
std::string TestModeName(const std::string& path);

// Runs the conversion from `fromIndex` (0 to 3, 3 = detect) to `toIndex` (0 to 2) from `in` into
// `out`. An index out of range raises EArgumentError before anything is read or written.
void ConvertStream(TStream& in, TStream& out, LineBreakStyle fromIndex, LineBreakStyle toIndex);

// What a command-line user may ask of a conversion beyond what the window does.
struct ConvertOptions {
    // The result gets the source's modification time, which build tools and backups go by.
    bool keepDate = false;
    // A file that is plainly not text (PlainlyNotText) is left untouched and nothing is written.
    bool skipNotText = false;
};

// Converts one file: loads it whole, converts it in memory, and writes the result safely in
// place of the file `path` names, or to TestModeName(path) beside it when `testMode` says so
// (see TSafeOutput). Errors of the file layer pass on; the file is never left torn, and a file
// that another program changed meanwhile is left as that program left it. Returns true, or
// false for a file skipped as no text.
bool ConvertFile(const std::string& path, LineBreakStyle fromIndex, LineBreakStyle toIndex,
                 const TestModeQuery& testMode, const ConvertOptions& options = {});

}  // namespace tarvelin
