#include "RunList.h"

#include <exception>
#include <filesystem>
#include <set>
#include <system_error>

#include "EditorConfig.h"
#include "FileIdentity.h"
#include "InputFile.h"
#include "NameList.h"
#include "TreeWalk.h"

namespace tarvelin::cli {

namespace {

bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(
        std::filesystem::path(std::u8string(path.begin(), path.end())), error);
}

std::vector<std::string> Names(const Options& options) {
    if (!options.files0From) return options.files;
    if (*options.files0From == kStandardStreams) return ReadNulSeparatedNames(0);
    return ReadNulSeparatedNames(
        InputFile(*options.files0From, InputFile::Accept::RegularFileOrPipe).Descriptor());
}

RunItem Item(RunItem::Kind kind, const std::string& path, LineBreakStyle to,
             const std::string& note = {}, bool noteAlways = false) {
    return {kind, path, to, note, noteAlways, true, std::nullopt};
}

RunItem Failed(const std::string& path, const std::string& error) {
    return Item(RunItem::Kind::Failed, path, kDos, error);
}

void AddName(const Options& options, const std::string& name, std::vector<RunItem>& items) {
    if (name.empty()) {
        items.push_back(Failed(name, "invalid zero-length file name"));
    } else if (name == kStandardStreams) {
        if (options.files0From == kStandardStreams) {
            items.push_back(Failed(name, "no name - while the names come from standard input"));
        } else {
            items.push_back(Item(RunItem::Kind::Standard, name, options.to));
        }
    } else if (!IsFolder(name)) {
        items.push_back(Item(RunItem::Kind::File, name, options.to));
    } else if (!options.recursive) {
        items.push_back(
            Item(RunItem::Kind::LeftAlone, name, options.to,
                 "skipped " + name + ": a folder (--recursive converts the files in it)", true));
    } else {
        WalkTree(name, options.crossFileSystems,
                 {[&](const SourcePath& file) {
                      items.push_back(Item(RunItem::Kind::File, file.path, options.to));
                      items.back().walked = file.walked;
                  },
                  [&](const std::string& path, const std::string& reason) {
                      items.push_back(Failed(path, "Cannot read folder " + path + ": " + reason));
                  }});
    }
}

// A file that no section gives an end_of_line is left as it is, and not checked.
void TakeTargetFromEditorConfig(RunItem& item) {
    if (item.kind != RunItem::Kind::File) return;
    try {
        if (const auto style = EditorConfigEndOfLine(item.path)) {
            item.to = *style;
        } else {
            item.kind = RunItem::Kind::LeftAlone;
            item.note = "left " + item.path + " alone: no end_of_line in its .editorconfig";
        }
    } catch (const std::exception& e) {
        item = Failed(item.path, e.what());
    }
}

// A file named again, under any name, is converted again from what the run made of it: a
// backup then would replace the one that holds the file as it was before the run.
void KeepOneBackupPerFile(std::vector<RunItem>& items) {
    std::set<FileIdentity> seen;
    for (RunItem& item : items) {
        if (item.kind != RunItem::Kind::File) continue;
        if (const auto identity = IdentityOf(item.path))
            item.keepsBackup = seen.insert(*identity).second;
    }
}

}  // namespace

std::vector<RunItem> ListRunItems(const Options& options) {
    std::vector<RunItem> items;
    for (const std::string& name : Names(options)) AddName(options, name, items);
    if (options.editorconfig)
        for (RunItem& item : items) TakeTargetFromEditorConfig(item);
    if (options.inPlace && options.backupSuffix) KeepOneBackupPerFile(items);
    return items;
}

}  // namespace tarvelin::cli
