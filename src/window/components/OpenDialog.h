#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvelin {

// Options of the open-file dialog.
enum TOpenOption : std::uint32_t {
    ofHideReadOnly = 1,  // no "open read-only" box
    ofAllowMultiSelect = 2,
    ofPathMustExist = 4,
    ofFileMustExist = 8,
    ofNoReadOnlyReturn = 16,  // a read-only file is refused and the dialog stays open
};

// The system's open-file dialog, modal. It opens on the current directory; closing it with files
// moves the process's current directory to their folder, also when a full path typed into its
// name field chose them from another folder than the one shown.
class TOpenDialog {
  public:
    virtual ~TOpenDialog() = default;

    std::string Title;
    // "Description|Mask|Description|Mask", masks with Windows' wildcard meaning ("*.*" also
    // matches names without a dot).
    std::string Filter;
    int FilterIndex = 1;  // 1-based, as the filter's pairs are numbered
    std::uint32_t Options = 0;

    // True when the user chose files; Files then holds them, whole, in the dialog's order.
    virtual bool Execute() = 0;
    std::vector<std::string> Files;
};

}  // namespace tarvelin
