#include "InfoLine.h"

#include <memory>

#include "BlockCounter.h"
#include "BlockDetector.h"
#include "QuotedName.h"
#include "StandardStreams.h"
#include "StreamConverter.h"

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
        case DetectedBreak::Any:
            break;
    }
    return "none";
}
}  // namespace

TextInfo ExamineDescriptor(int fd) {
    BlockCounter counter;
    BlockDetector detector;
    // Left unset: a small input then touches only the pages it fills.
    const auto block = std::make_unique_for_overwrite<char[]>(StreamConverter::kBlock);
    while (const std::size_t n = ReadSome(fd, block.get(), StreamConverter::kBlock)) {
        counter.Feed({block.get(), n});
        detector.Feed({block.get(), n});
    }
    return {counter.Counts(), detector.Result()};
}

std::string InfoLine(const TextInfo& info, const std::string& name) {
    return std::to_string(info.counts.crlf) + " " + std::to_string(info.counts.lf) + " " +
           std::to_string(info.counts.cr) + " " + StyleName(info.detected) + " " +
           QuotedName(name) + "\n";
}

}  // namespace tarvelin::cli
