#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "window/components/OpenDialog.h"

namespace tarvelin {

// The system's open-file dialog (GetOpenFileNameW, Explorer style), modal to its owner.
class Win32OpenDialog final : public TOpenDialog {
  public:
    explicit Win32OpenDialog(HWND owner) : owner_(owner) {}
    bool Execute() override;

  private:
    HWND owner_;
};

// Room for the chosen names, in characters: thousands of them at once.
inline constexpr std::size_t kOpenDialogBufferLength = 1 << 20;

// The filter as the dialog takes it: "A|*.a|B|*.b" becomes "A\0*.a\0B\0*.b\0\0".
std::wstring SystemFilter(const std::string& filter);
// The dialog's flags for the component's options; always the Explorer style.
DWORD SystemOptions(std::uint32_t options);
// The names in the dialog's answer: one full name, or a folder followed by names in it, each
// ending in a NUL and the whole list in two. `fileOffset` is where the dialog says the first
// name begins.
std::vector<std::string> ChosenFiles(const wchar_t* answer, std::size_t length, WORD fileOffset);

}  // namespace tarvelin
