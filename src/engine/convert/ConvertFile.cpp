#include "ConvertFile.h"

#include <algorithm>

#include "AutoDetect.h"
#include "BlockConverter.h"
#include "Filters.h"
#include "OrderedChunks.h"
#include "TextCheck.h"
#include "engine/io/Exceptions.h"
#include "engine/io/MemoryStream.h"
#include "engine/io/SafeFile.h"

namespace tarvelin {

void CheckStyles(LineBreakStyle fromIndex, LineBreakStyle toIndex) {
    if (!IsConversionSource(fromIndex))
        throw EArgumentError("Invalid source style " + std::to_string(fromIndex) +
                             ": choose Unix, Macintosh, DOS (PC), Auto Detect or any");
    if (!IsTargetStyle(toIndex))
        throw EArgumentError("Invalid target style " + std::to_string(toIndex) +
                             ": choose Unix, Macintosh or DOS (PC)");
}

std::string TestModeName(const std::string& path) { return path + kTestModeSuffix; }

void ConvertStream(TStream& in, TStream& out, LineBreakStyle fromIndex, LineBreakStyle toIndex) {
    CheckStyles(fromIndex, toIndex);
    const std::string_view newlineText = NewlineText(toIndex);
    switch (fromIndex) {
        case kUnix:
            ConvertFromLF(in, out, newlineText);
            break;
        case kMacintosh:
            ConvertFromCR(in, out, newlineText);
            break;
        case kDos:
            ConvertFromCRLF(in, out, newlineText);
            break;
        case kAutoDetect:
            ConvertAutoDetect(in, out, newlineText);
            break;
        case kAnyBreak:
            ConvertFromAny(in, out, newlineText);
            break;
    }
}

namespace {

// The converted bytes go to the output as each chunk is ready, in order; the whole result is
// never in memory at once. A text that stays as it is goes out as it was read.
void WriteConverted(std::string_view input, LineBreakStyle fromIndex, LineBreakStyle toIndex,
                    TSafeOutput& output, unsigned threads) {
    const DetectedBreak detected =
        fromIndex == kAutoDetect ? DetectLineBreak(input) : DetectedBreak::None;
    const DetectedBreak source = SourceBreak(fromIndex, toIndex, detected);
    if (source == DetectedBreak::None || BreakText(source) == NewlineText(toIndex)) {
        output.Write(input.data(), input.size());
        return;
    }
    ChunkOptions chunks;
    // A small text is one chunk, with a buffer no larger than it needs.
    chunks.chunkSize = std::clamp<std::size_t>(input.size(), 1, chunks.chunkSize);
    chunks.threads = threads;
    ConvertInOrderedChunks(
        input.data(), input.data() + input.size(), fromIndex, toIndex, detected,
        [&](std::string_view converted) { output.Write(converted.data(), converted.size()); },
        chunks);
}

// The output for a source already read into `input`.
TSafeOutput WriteOutput(const TSourceFile& source, std::string_view input, LineBreakStyle fromIndex,
                        LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
                        unsigned threads) {
    // The output goes beside, or in place of, the file that was opened and read: its path is
    // not looked up again.
    TSafeOutput output =
        testMode ? TSafeOutput::Beside(source, kTestModeSuffix) : TSafeOutput::Replacing(source);
    if (options.keepDate) output.KeepModificationTime(source.Modified());
    if (options.backupSuffix && !testMode) output.KeepBackup(*options.backupSuffix);
    WriteConverted(input, fromIndex, toIndex, output, threads);
    return output;
}

}  // namespace

std::optional<TSafeOutput> WriteConvertedFile(TSourceFile& source, LineBreakStyle fromIndex,
                                              LineBreakStyle toIndex, bool testMode,
                                              const ConvertOptions& options, TMemoryStream& input,
                                              unsigned threads) {
    CheckStyles(fromIndex, toIndex);
    source.ReadAll(input);
    // Decided on the bytes already read, before anything is written.
    if (options.skipNotText && PlainlyNotText(input.View())) return std::nullopt;
    TSafeOutput output =
        WriteOutput(source, input.View(), fromIndex, toIndex, testMode, options, threads);
    output.Complete();
    return output;
}

bool ConvertFile(const std::string& path, LineBreakStyle fromIndex, LineBreakStyle toIndex,
                 const TestModeQuery& testMode, const ConvertOptions& options) {
    CheckStyles(fromIndex, toIndex);
    TSourceFile source(path);
    TMemoryStream input;
    source.ReadAll(input);
    if (options.skipNotText && PlainlyNotText(input.View())) return false;
    const bool test = testMode ? testMode() : true;
    WriteOutput(source, input.View(), fromIndex, toIndex, test, options, 0).Commit();
    return true;
}

}  // namespace tarvelin
