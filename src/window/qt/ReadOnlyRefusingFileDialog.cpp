#include "ReadOnlyRefusingFileDialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include "ByteNames.h"
#include "MessageBox.h"

namespace tarvelin {

bool IsReadOnlyFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Checked on the mode bits too: the superuser may write anything, yet a file nobody may
    // write is read-only to the user.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

void ReadOnlyRefusingFileDialog::accept() {
    for (const QString& file : selectedFiles()) {
        if (!IsReadOnlyFile(ToBytes(file))) continue;
        MessageBox::Show(this, QMessageBox::Warning, windowTitle(),
                         QFileInfo(file).fileName() +
                             "\nThis file is set to read-only.\nTry again with a different file.");
        return;
    }
    QFileDialog::accept();
}

}  // namespace tarvelin
