#include "InfoLine.h"

#include "engine/convert/AutoDetect.h"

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

std::string InfoLine(std::string_view bytes, const std::string& path) {
    const LineBreakCounts counts = CountLineBreaks(bytes);
    return std::to_string(counts.crlf) + " " + std::to_string(counts.lf) + " " +
           std::to_string(counts.cr) + " " + StyleName(DetectLineBreak(bytes)) + " " + path + "\n";
}

}  // namespace tarvelin::cli
