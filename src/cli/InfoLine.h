#pragma once

#include <string>

#include "engine/convert/AutoDetect.h"
#include "engine/convert/LineBreakStyle.h"
#include "engine/io/SafeFile.h"

namespace tarvelin::cli {

// What --info reports about one text.
struct TextInfo {
    LineBreakCounts counts;
    DetectedBreak detected = DetectedBreak::None;
    bool notText = false;  // PlainlyNotText on its first bytes
};

// Whether a text's breaks are all of the target style's kind (a text without any is).
bool WhollyInStyle(const LineBreakCounts& counts, LineBreakStyle toIndex);

// Reads a descriptor to its end in blocks, counting and detecting as it goes, in bounded memory.
TextInfo ExamineDescriptor(int fd);
// The same for a file opened by the file layer, whose reading it then ends (FinishReading: a file
// another program changed meanwhile raises EReadError).
TextInfo ExamineFile(TSourceFile& source);

// A name as --check and --info print it: quoted (see QuotedName) and ending in a line break, or
// with `nullTerminated` as it is, ending in a NUL byte.
std::string PrintedName(const std::string& name, bool nullTerminated);

// One --info line: CR LF pairs, lone LFs, lone CRs, the style Auto Detect would pick (unix, mac,
// dos or none) and the name (PrintedName), separated by single spaces.
std::string InfoLine(const TextInfo& info, const std::string& name, bool nullTerminated = false);

}  // namespace tarvelin::cli
