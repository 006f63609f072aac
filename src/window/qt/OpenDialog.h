#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace tarvelin {

// Options of the open-file dialog.
enum OpenOption : std::uint32_t {
    ofHideReadOnly = 1,  // no "open read-only" box (Qt's dialog has none anyway)
    ofAllowMultiSelect = 2,
    ofPathMustExist = 4,
    ofFileMustExist = 8,
    ofNoReadOnlyReturn = 16,  // a read-only file is refused and the dialog stays open
};

// The open-file dialog. Filter is "Description|Mask|Description|Mask", masks with Windows'
// wildcard meaning ("*.*" also shows names without a dot). Closing with files moves the
// process's current directory to the folder the dialog was closed in.
class OpenDialog {
  public:
    QString Title;
    QString Filter;
    int FilterIndex = 1;  // 1-based, as the filter list is numbered
    std::uint32_t Options = 0;

    // True when the user chose files; Files() then holds them in the dialog's order.
    bool Execute(QWidget* parent);
    const std::vector<std::string>& Files() const { return files_; }

    // Test seams: the next Execute answers with `files` (closed in `folder`, or else in the
    // first file's folder) or as cancelled, without showing anything.
    static void SetNextAnswer(std::vector<std::string> files, std::string folder = {});
    static void SetNextCancel();

  private:
    std::vector<std::string> files_;
};

}  // namespace tarvelin
