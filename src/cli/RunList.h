#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Options.h"
#include "engine/io/SafeFile.h"

namespace tarvelin::cli {

// One thing a run goes through, in the order of the command line: a file to convert (or check),
// standard input, or a name already known to fail or to be left alone.
struct RunItem {
    enum class Kind { File, Standard, Failed, LeftAlone };
    Kind kind = Kind::File;
    std::string path;
    LineBreakStyle to = kDos;  // the target of this file (--to, or its .editorconfig's)
    // Failed: the error. LeftAlone: the line --verbose prints, or any run but a --quiet one
    // when `noteAlways`.
    std::string note;
    bool noteAlways = false;
    // With --backup: whether replacing this file keeps a backup. Not where an earlier item
    // names the same file, whose backup already holds what the file was before the run.
    bool keepsBackup = true;
    // A file found by walking a folder with --recursive: that folder, as the walk found it.
    std::optional<WalkedFolder> walked;

    // The file as the file layer is to open it.
    SourcePath Source() const { return {path, walked}; }
};

// The items of a run: the FILE operands or the names --files0-from reads, each folder given
// replaced by the files under it with --recursive (and skipped without), each file's target taken
// from its .editorconfig with --editorconfig, and with --backup only the first item that names
// a file keeping a backup. The names file that cannot be read raises its
// error; everything about single names becomes an item.
std::vector<RunItem> ListRunItems(const Options& options);

}  // namespace tarvelin::cli
