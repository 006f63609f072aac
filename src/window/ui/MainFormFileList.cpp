// Getting names into the list (search, dialog, drops, command line), out of it, and viewing.
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>

#include "MainForm.h"
#include "window/qt/ByteNames.h"
#include "window/system/FileSearch.h"
#include "window/system/Paths.h"
#include "window/system/Shell.h"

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

std::vector<std::string> DroppedFiles(const QMimeData* data) {
    std::vector<std::string> files;
    if (data == nullptr || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (auto file = LocalFileBytes(url)) files.push_back(std::move(*file));
    return files;
}

}  // namespace

void TmainForm::AppendFile(const std::string& path) {
    auto* item = new QListWidgetItem(FromBytes(path));
    // The list shows text but keeps the bytes, so a name that is not valid UTF-8 survives.
    item->setData(Qt::UserRole, QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    fileList->addItem(item);
}

void TmainForm::addButtonClick() {
    const std::string pattern = ToBytes(newFile->text());
    const std::string prefix = EnsureTrailingBackslash(ExtractFilePath(ExpandFileName(pattern)));
    TSearchRec rec;
    SearchGuard guard(rec);
    const int result = FindFirst(pattern, faAnyFile, rec);
    if (result == kErrorPathNotFound) {
        ShowStatusText("Path was not found: " + pattern);
        return;
    }
    if (result != 0) return;
    do {
        if ((rec.Attr & (faVolumeID | faDirectory)) == 0) AppendFile(prefix + rec.Name);
    } while (FindNext(rec) == 0);
}

void TmainForm::browseButtonClick() {
    if (!OpenDialog1.Execute(this)) return;
    for (const std::string& file : OpenDialog1.Files()) AppendFile(ExpandFileName(file));
}

bool TmainForm::AppMessage(QEvent* event) {
    if (event->type() != QEvent::Drop) return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const std::vector<std::string> files = DroppedFiles(drop->mimeData());
    if (files.empty()) return false;
    for (const std::string& file : files) AppendFile(ExpandFileName(file));
    drop->acceptProposedAction();
    return true;
}

bool TmainForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (acceptDrops_ && (type == QEvent::DragEnter || type == QEvent::DragMove)) {
        // Every part of the window takes file drags, also a part that takes text drops.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!DroppedFiles(drag->mimeData()).empty()) {
            drag->acceptProposedAction();
            return true;
        }
    }
    if (appMessageInstalled_ && AppMessage(event)) return true;
    return QMainWindow::eventFilter(watched, event);
}

void TmainForm::AcceptDroppedFiles(bool accept) {
    acceptDrops_ = accept;
    setAcceptDrops(accept);
    // The drag events reach this window's filter only through the application's filter list.
    InstallAppMessage(appMessageInstalled_);
}

void TmainForm::InstallAppMessage(bool install) {
    appMessageInstalled_ = install;
    qApp->removeEventFilter(this);
    if (install || acceptDrops_) qApp->installEventFilter(this);
}

void TmainForm::AddCommandLineFiles(const std::vector<std::string>& argv) {
    for (std::size_t i = 1; i < argv.size(); ++i) AppendFile(ExpandFileName(argv[i]));
}

void TmainForm::deleteAction() {
    for (int i = fileList->count() - 1; i >= 0; --i)
        if (fileList->item(i)->isSelected()) delete fileList->takeItem(i);
}

void TmainForm::deleteButtonClick() { deleteAction(); }

bool TmainForm::fileListKeyDown(QKeyEvent* event) {
    // Delete with any of Shift, Ctrl or Alt held, too.
    if (event->key() != Qt::Key_Delete) return false;
    deleteAction();
    return true;
}

void TmainForm::clearAllButtonClick() { fileList->clear(); }

void TmainForm::viewButtonClick() {
    std::vector<std::string> selected;
    for (int i = 0; i < fileList->count(); ++i)
        if (fileList->item(i)->isSelected())
            selected.push_back(FileAt(static_cast<std::size_t>(i)));
    ShellOpen("notepad.exe", selected, "", SW_SHOW);
}

}  // namespace tarvelin
