/*
 * Shows a file dialog, or takes the oldest prepared answer from a queue, and brings either into
 * the same Answer. The steps after that, which store the files and change the current directory,
 * are therefore the same for both. Names pass between Qt's strings and the program's byte strings
 * on the way in and out.
 */
#include "OpenDialog.h"

#include <deque>
#include <optional>

#include "ByteNames.h"
#include "ReadOnlyRefusingFileDialog.h"
#include "window/system/Paths.h"

namespace tarvelin {

namespace {

struct Answer {
    bool chosen = false;
    std::vector<std::string> files;
    std::string folder;
};

std::deque<Answer>& NextAnswers() {
    static std::deque<Answer> answers;
    return answers;
}

// "Text files (*.txt)|*.txt" to Qt's "Text files (*.txt) (*.txt)", its own mask in the last
// brackets, which the dialog hides; "*.*" becomes "*" so that names without a dot show too.
QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList result;
    // Parts pair up as description and mask; a last description without a mask is dropped, so
    // "A|*.a|B" gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& mask : masks)
            if (mask.trimmed() == "*.*") mask = "*";
        result << parts[i] + " (" + masks.join(' ') + ")";
    }
    return result;
}

}  // namespace

bool OpenDialog::Execute(QWidget* parent) {
    // Cleared first, so that after a cancelled dialog Files() is empty instead of holding the
    // previous choice.
    files_.clear();
    std::optional<Answer> answer;
    if (!NextAnswers().empty()) {
        answer = NextAnswers().front();
        NextAnswers().pop_front();
    } else {
        ReadOnlyRefusingFileDialog dialog(parent, Title);
        // The options come before mode, filters and folder: Qt wants DontUseNativeDialog settled
        // before other properties change.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        const bool many = (Options & ofAllowMultiSelect) != 0;
        dialog.setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        const QStringList filters = QtNameFilters(Filter);
        dialog.setNameFilters(filters);
        // An index outside the list, such as 0 or one past its end, leaves the dialog's own
        // selection in place.
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters[FilterIndex - 1]);
        dialog.setDirectory(FromBytes(GetCurrentDir()));
        Answer shown;
        shown.chosen = dialog.exec() == QDialog::Accepted;
        for (const QString& file : dialog.selectedFiles()) shown.files.push_back(ToBytes(file));
        shown.folder = ToBytes(dialog.directory().absolutePath());
        answer = shown;
    }
    // An accepted answer without files counts as cancelled, which also keeps front() below valid.
    if (!answer->chosen || answer->files.empty()) return false;
    files_ = answer->files;
    SetCurrentDir(answer->folder.empty() ? ExtractFilePath(files_.front()) : answer->folder);
    return true;
}

void OpenDialog::SetNextAnswer(std::vector<std::string> files, std::string folder) {
    NextAnswers().push_back({true, std::move(files), std::move(folder)});
}

void OpenDialog::SetNextCancel() { NextAnswers().push_back({false, {}, {}}); }

}  // namespace tarvelin
