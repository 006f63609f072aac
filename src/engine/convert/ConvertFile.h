#pragma once

#include <functional>
#include <optional>
#include <string>

#include "LineBreakStyle.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/SafeFile.h"
#include "engine/io/Stream.h"

namespace tarvelin {

// Answers, at the moment the output is written, whether test mode is on.
using TestModeQuery = std::function<bool()>;

// The name a test-mode conversion writes to: the whole path with ".tLv" appended.
inline constexpr const char* kTestModeSuffix = ".tLv";
std::string TestModeName(const std::string& path);

// Raises EArgumentError unless `fromIndex` is a source style (0 to 3, or kAnyBreak) and `toIndex`
// a target style (0 to 2).
void CheckStyles(LineBreakStyle fromIndex, LineBreakStyle toIndex);

// Runs the conversion from `fromIndex` (0 to 3, 3 = detect) to `toIndex` (0 to 2) from `in` into
// `out`. An index out of range raises EArgumentError before anything is read or written.
void ConvertStream(TStream& in, TStream& out, LineBreakStyle fromIndex, LineBreakStyle toIndex);

// What a command-line user may ask of a conversion beyond what the window does.
struct ConvertOptions {
    // The result gets the source's modification time, which build tools and backups go by.
    bool keepDate = false;
    // A file that is plainly not text (PlainlyNotText) is left untouched and nothing is written.
    bool skipNotText = false;
    // In place only: the old content stays under the file's name followed by this suffix, with
    // the guarantees of the replacement itself (see TSafeOutput::KeepBackup).
    std::optional<std::string> backupSuffix;
};

// Converts one file: reads it chunk by chunk, converts each and writes the result safely in place
// of the file `path` names, or to TestModeName(path) beside it when `testMode` says so (see
// TSafeOutput), in memory bounded whatever the file's size. `testMode` is asked once the first
// chunk is read (a file of one chunk is read whole then). Errors of the file layer pass on; the
// file is never left torn, and a file that another program changed meanwhile is left as that
// program left it. Returns true, or false for a file skipped as no text.
bool ConvertFile(const SourcePath& path, LineBreakStyle fromIndex, LineBreakStyle toIndex,
                 const TestModeQuery& testMode, const ConvertOptions& options = {});

// ConvertFile up to the moment its output would take its place, for a batch that commits many
// at once (TOutputBatch): reads `source` chunk by chunk, its first chunk into `input` (a buffer to
// reuse from file to file), converts it and writes the result, chunk by chunk as it is
// converted, to an output beside or in place of the source, then completes it
// (TSafeOutput::Complete). Empty for a file skipped as no text. `threads` as in ChunkOptions,
// except that 0 chooses at most two: while one writes, the other reads and converts.
std::optional<TSafeOutput> WriteConvertedFile(TSourceFile& source, LineBreakStyle fromIndex,
                                              LineBreakStyle toIndex, bool testMode,
                                              const ConvertOptions& options, TMemoryStream& input,
                                              unsigned threads = 0);

}  // namespace tarvelin
