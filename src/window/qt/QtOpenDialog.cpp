/*
 * Runs a modal open dialog set up from the component's own properties and hands the choice back
 * through Files. Execute turns Filter into Qt's form with QtNameFilters, opens in the current
 * folder and, on success, makes the first chosen file's folder the current one. True comes back
 * only with at least one name in Files; after a cancel the list is empty.
 */
#include "QtOpenDialog.h"

#include <QFileInfo>

#include "ByteNames.h"
#include "ReadOnlyRefusingFileDialog.h"
#include "window/system/Paths.h"

namespace tarvelin {

QStringList QtNameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList result;
    // Captions and masks come in pairs: "A|*.a|B" gives one filter, since the B has no mask after
    // it.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& mask : masks)
            if (mask.trimmed() == "*.*") mask = "*";
        result << parts[i] + " (" + masks.join(' ') + ")";
    }
    return result;
}

bool QtOpenDialog::Execute() {
    Files.clear();
    ReadOnlyRefusingFileDialog dialog(parent_, QString::fromStdString(Title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const bool many = (Options & ofAllowMultiSelect) != 0;
    dialog.setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(QString::fromStdString(Filter));
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1; a value out of range selects no filter here.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    dialog.setDirectory(FromBytes(GetCurrentDir()));
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList chosen = dialog.selectedFiles();
    for (const QString& file : chosen) Files.push_back(ToBytes(file));
    if (Files.empty()) return false;
    // The folder of what was chosen, also when a full path typed into the name field chose it
    // while the dialog still showed another folder.
    SetCurrentDir(ToBytes(QFileInfo(chosen.front()).absolutePath()));
    return true;
}

}  // namespace tarvelin
