/*
 * Examines a text in a single pass and turns the result into the output of --info and --check. A
 * descriptor and an opened source file differ only in the read function they hand to the shared
 * loop, which feeds each block to a counter and a detector and keeps the beginning for the text
 * check. Memory stays bounded by one block and that beginning.
 */
#include "InfoLine.h"

#include <cstdint>
#include <memory>

#include "BlockCounter.h"
#include "QuotedName.h"
#include "StandardStreams.h"
#include "StreamConverter.h"
#include "engine/convert/BlockDetector.h"
#include "engine/convert/TextCheck.h"

namespace tarvelin::cli {

namespace {
const char* StyleName(DetectedBreak detected) {
    switch (detected) {
        case DetectedBreak::LF:
            return "unix";
        case DetectedBreak::CR:
            return "mac";
        case DetectedBreak::CRLF:
            return "dos";
        case DetectedBreak::None:
        // Any is no result with a name of its own, so it prints as none too.
        case DetectedBreak::Any:
            break;
    }
    return "none";
}

// Counts, detects and checks the text that `read(into, size)` gives a block at a time, until it
// gives none.
template <typename Read>
TextInfo Examine(Read read) {
    BlockCounter counter;
    BlockDetector detector;
    std::string head;  // what the text check looks at
    // Left unset: a small input then touches only the pages it fills.
    const auto block = std::make_unique_for_overwrite<char[]>(StreamConverter::kBlock);
    while (const std::size_t n = read(block.get(), StreamConverter::kBlock)) {
        const std::string_view bytes(block.get(), n);
        // Reads may be short, so the beginning is gathered over as many blocks as it takes to
        // reach kTextCheckLength.
        if (head.size() < kTextCheckLength) head += bytes.substr(0, kTextCheckLength - head.size());
        counter.Feed(bytes);
        detector.Feed(bytes);
    }
    return {counter.Counts(), detector.Result(), PlainlyNotText(head)};
}

}  // namespace

TextInfo ExamineDescriptor(int fd) {
    return Examine([fd](char* into, std::size_t size) { return ReadSome(fd, into, size); });
}

TextInfo ExamineFile(TSourceFile& source) {
    std::uint64_t offset = 0;
    const TextInfo info = Examine([&](char* into, std::size_t size) {
        const std::size_t n = source.ReadAt(offset, into, size);
        // Advances by what was really read, so a short read leaves no gap.
        offset += n;
        return n;
    });
    source.FinishReading();
    return info;
}

// Counts of 3 CR LF and 1 LF fit no style; all zeros fit each one.
bool WhollyInStyle(const LineBreakCounts& counts, LineBreakStyle toIndex) {
    switch (toIndex) {
        case kUnix:
            return counts.crlf == 0 && counts.cr == 0;
        case kMacintosh:
            return counts.crlf == 0 && counts.lf == 0;
        default:
            return counts.lf == 0 && counts.cr == 0;
    }
}

std::string PrintedName(const std::string& name, bool nullTerminated) {
    return nullTerminated ? name + '\0' : QuotedName(name) + "\n";
}

std::string InfoLine(const TextInfo& info, const std::string& name, bool nullTerminated) {
    return std::to_string(info.counts.crlf) + " " + std::to_string(info.counts.lf) + " " +
           std::to_string(info.counts.cr) + " " + StyleName(info.detected) + " " +
           PrintedName(name, nullTerminated);
}

}  // namespace tarvelin::cli
