#pragma once

#include <string>

#include "engine/convert/AutoDetect.h"

namespace tarvelin::cli {

// What --info reports about one text.
struct TextInfo {
    LineBreakCounts counts;
    DetectedBreak detected = DetectedBreak::None;
};

// Reads a descriptor to its end in blocks, counting and detecting as it goes, in bounded memory.
TextInfo ExamineDescriptor(int fd);

// One --info line: CR LF pairs, lone LFs, lone CRs, the style Auto Detect would pick (unix, mac,
// dos or none) and the name (see QuotedName), separated by single spaces, ending in a newline.
std::string InfoLine(const TextInfo& info, const std::string& name);

}  // namespace tarvelin::cli
