#include "ConvertFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "AutoDetect.h"
#include "BlockDetector.h"
#include "ChunkInput.h"
#include "Filters.h"
#include "OrderedChunks.h"
#include "ParallelConvert.h"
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

// A file is read, converted and written a chunk at a time; a small file is one chunk, read with
// one call into a buffer no larger than it needs, but never less than the text check looks at.
std::size_t ChunkSizeFor(std::uint64_t fileSize) {
    constexpr std::uint64_t kLargest = ChunkOptions{}.chunkSize;
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(fileSize, kTextCheckLength, kLargest));
}

// The output is written one chunk at a time, at the speed of the system's page cache, which is
// below what one thread reads and converts: with two threads one writes while the other reads
// and converts, and more only wait for their turn to write, at a cost in CPU time (256 MiB in
// place was no faster on three or four threads, at 1.1 and 1.2 times the CPU).
constexpr unsigned kMostFileThreads = 2;

unsigned FileThreads(std::uint64_t fileSize, unsigned threads) {
    if (threads != 0) return threads;
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, SIZE_MAX));
    return std::min(fast::ParallelThreads(length), kMostFileThreads);
}

// A source file as the chunks read it, its first chunk (and the byte after it, which the
// chunking reads too) kept in `room` from the start: what the checks and the detection look at
// first is not read a second time, and a small file is read by one call.
class SourceInput final : public ChunkInput {
  public:
    SourceInput(const TSourceFile& source, TMemoryStream& room, std::size_t chunkSize)
        : source_(source), chunkSize_(chunkSize) {
        const std::size_t size = chunkSize + 1;
        room.SetSize(0);  // nothing of an earlier file to keep when it grows
        room.SetSize(size);
        head_ = {room.Memory(), source.ReadAt(0, room.Memory(), size)};
        whole_ = head_.size() < size;
    }

    std::size_t ChunkSize() const { return chunkSize_; }
    // The first bytes of the file, all of them where Whole().
    std::string_view Head() const { return head_; }
    bool Whole() const { return whole_; }

    std::uint64_t ExpectedLength() const override { return source_.Size(); }
    std::string_view Read(std::uint64_t offset, std::size_t size, char* room) const override {
        if (offset <= head_.size() && (whole_ || size <= head_.size() - offset))
            return head_.substr(static_cast<std::size_t>(offset), size);
        return {room, source_.ReadAt(offset, room, size)};
    }

  private:
    const TSourceFile& source_;
    std::size_t chunkSize_;
    std::string_view head_;
    bool whole_;
};

// What the first chunk decides before any output exists: empty for a file skipped as no text,
// else with Auto Detect the break that decides the whole file, read on as far as it lies. A file
// that fits in its first chunk is read whole then, and its reading ends there.
std::optional<DetectedBreak> Examine(TSourceFile& source, const SourceInput& input,
                                     LineBreakStyle fromIndex, const ConvertOptions& options) {
    if (options.skipNotText && PlainlyNotText(input.Head())) return std::nullopt;
    DetectedBreak detected = DetectedBreak::None;
    if (fromIndex == kAutoDetect) {
        BlockDetector detector;
        detector.Feed(input.Head());
        detected = input.Whole()
                       ? detector.Result()
                       : DetectOnwards(detector, input, input.Head().size(), input.ChunkSize());
    }
    if (input.Whole()) source.FinishReading();
    return detected;
}

// The output goes beside, or in place of, the file that was opened and is being read: its path
// is not looked up again.
TSafeOutput MakeOutput(const TSourceFile& source, bool testMode, const ConvertOptions& options) {
    TSafeOutput output =
        testMode ? TSafeOutput::Beside(source, kTestModeSuffix) : TSafeOutput::Replacing(source);
    if (options.keepDate) output.KeepModificationTime(source.Modified());
    if (options.backupSuffix && !testMode) output.KeepBackup(*options.backupSuffix);
    return output;
}

// The converted bytes go to the output as each chunk is ready, in order, and the reading ends:
// neither the file nor its result is ever in memory whole. A text that stays as it is goes out
// as it was read.
void WriteConverted(TSourceFile& source, const SourceInput& input, LineBreakStyle fromIndex,
                    LineBreakStyle toIndex, DetectedBreak detected, TSafeOutput& output,
                    unsigned threads) {
    ConvertInOrderedChunks(
        input, fromIndex, toIndex, detected,
        [&](std::string_view converted) { output.Write(converted.data(), converted.size()); },
        {input.ChunkSize(), FileThreads(input.ExpectedLength(), threads)});
    if (!input.Whole()) source.FinishReading();
}

}  // namespace

std::optional<TSafeOutput> WriteConvertedFile(TSourceFile& source, LineBreakStyle fromIndex,
                                              LineBreakStyle toIndex, bool testMode,
                                              const ConvertOptions& options, TMemoryStream& input,
                                              unsigned threads) {
    CheckStyles(fromIndex, toIndex);
    const SourceInput text(source, input, ChunkSizeFor(source.Size()));
    const std::optional<DetectedBreak> detected = Examine(source, text, fromIndex, options);
    if (!detected) return std::nullopt;
    TSafeOutput output = MakeOutput(source, testMode, options);
    WriteConverted(source, text, fromIndex, toIndex, *detected, output, threads);
    output.Complete();
    return output;
}

bool ConvertFile(const SourcePath& path, LineBreakStyle fromIndex, LineBreakStyle toIndex,
                 const TestModeQuery& testMode, const ConvertOptions& options) {
    CheckStyles(fromIndex, toIndex);
    TSourceFile source(path);
    TMemoryStream room;
    const SourceInput text(source, room, ChunkSizeFor(source.Size()));
    const std::optional<DetectedBreak> detected = Examine(source, text, fromIndex, options);
    if (!detected) return false;
    const bool test = testMode ? testMode() : true;
    TSafeOutput output = MakeOutput(source, test, options);
    WriteConverted(source, text, fromIndex, toIndex, *detected, output, 0);
    output.Commit();
    return true;
}

}  // namespace tarvelin
