#pragma once

#include <QFileDialog>
#include <string>

namespace tarvelin {

// True for a file that has no write permission bit, or that this user may not write to.
bool IsReadOnlyFile(const std::string& path);

// Qt's own file dialog, refusing to close on a read-only file: the user is told and can
// choose again, as with a dialog that must return writable files only.
class ReadOnlyRefusingFileDialog : public QFileDialog {
  public:
    using QFileDialog::QFileDialog;
    void accept() override;
};

}  // namespace tarvelin
