// Getting names into the list (search, dialog, drops, command line), out of it, and viewing.
#include <string>
#include <vector>

#include "MainForm.h"
#include "window/system/FileSearch.h"
#include "window/system/Paths.h"

namespace tarvelin {

namespace {

// Closes a directory search whichever way the loop leaves.
class SearchGuard {
  public:
    explicit SearchGuard(TSearchRec& rec) : rec_(rec) {}
    ~SearchGuard() { FindClose(rec_); }
    SearchGuard(const SearchGuard&) = delete;
    SearchGuard& operator=(const SearchGuard&) = delete;

  private:
    TSearchRec& rec_;
};

}  // namespace

void TmainForm::addButtonClick() {
    const std::string pattern = newFile.Text();
    const std::string prefix = EnsureTrailingBackslash(ExtractFilePath(ExpandFileName(pattern)));
    TSearchRec rec;
    SearchGuard guard(rec);
    const int result = FindFirst(pattern, faAnyFile, rec);
    if (result == kErrorPathNotFound) {
        ShowStatusText("Path was not found: " + pattern);
        return;
    }
    if (result != 0) return;
    std::vector<std::string> names;
    do {
        if ((rec.Attr & (faVolumeID | faDirectory)) == 0) names.push_back(rec.Name);
    } while (FindNext(rec) == 0);
    // What a folder returns is the file system's own order, which on most systems means nothing
    // to a person.
    SortAsListed(names);
    for (std::string& name : names) name.insert(0, prefix);
    fileList.AddStrings(names);
}

void TmainForm::browseButtonClick() {
    bool chosen = false;
    Modal([&] { chosen = OpenDialog1.Execute(); });
    if (!chosen) return;
    AddFiles(OpenDialog1.Files);
}

bool TmainForm::AppMessage(const TMessage& message) {
    if (message.kind != TMessage::Kind::DropFiles) return false;
    AddFiles(message.droppedFiles);
    return true;
}

void TmainForm::AddCommandLineFiles(const std::vector<std::string>& argv) {
    // An empty argument names no file; listed, it would only fail when converted.
    std::vector<std::string> files;
    for (std::size_t i = 1; i < argv.size(); ++i)
        if (!argv[i].empty()) files.push_back(argv[i]);
    AddFiles(files);
}

void TmainForm::AddFiles(const std::vector<std::string>& files) {
    std::vector<std::string> absolute;
    absolute.reserve(files.size());
    for (const std::string& file : files) absolute.push_back(ExpandFileName(file));
    fileList.AddStrings(absolute);
}

void TmainForm::deleteAction() { fileList.DeleteSelected(); }

void TmainForm::deleteButtonClick() { deleteAction(); }

bool TmainForm::fileListKeyDown(TKey key, TShiftState /*shift*/) {
    // Delete with any of Shift, Ctrl or Alt held, too.
    if (key != kKeyDelete) return false;
    deleteAction();
    return true;
}

void TmainForm::clearAllButtonClick() { fileList.Clear(); }

void TmainForm::viewButtonClick() {
    std::vector<std::string> selected;
    for (std::size_t i = 0; i < fileList.Count(); ++i)
        if (fileList.Selected(i)) selected.push_back(fileList.Item(i));
    if (!selected.empty() && !ShellRequest("notepad.exe", selected, "", SW_SHOW))
        ShowStatusText("No text editor was found to view the selected files");
}

}  // namespace tarvelin
