#include "InfoLine.h"

#include <vector>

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
            break;
    }
    return "none";
}
}  // namespace

TextInfo ExamineDescriptor(int fd) {
    BlockCounter counter;
    BlockDetector detector;
    std::vector<char> block(StreamConverter::kBlock);
    while (const std::size_t n = ReadSome(fd, block.data(), block.size())) {
        counter.Feed({block.data(), n});
        detector.Feed({block.data(), n});
    }
    return {counter.Counts(), detector.Result()};
}

std::string InfoLine(const TextInfo& info, const std::string& name) {
    return std::to_string(info.counts.crlf) + " " + std::to_string(info.counts.lf) + " " +
           std::to_string(info.counts.cr) + " " + StyleName(info.detected) + " " +
           QuotedName(name) + "\n";
}

}  // namespace tarvelin::cli
