/*
 * Runs the system's open-file dialog and turns its answer into a list of full names. Execute
 * translates the component's filter and options into the system's form, lends the dialog a large
 * buffer, and has ChosenFiles split what comes back. It returns true only with at least one name
 * in Files, and the current folder then follows the first of them.
 */
#include "Win32OpenDialog.h"

#include <cderr.h>
#include <commdlg.h>

#include "Win32MessageBox.h"
#include "engine/io/WinStrings.h"
#include "window/system/Paths.h"

namespace tarvelin {

std::wstring SystemFilter(const std::string& filter) {
    std::wstring result = Utf8ToWide(filter);
    for (wchar_t& c : result)
        if (c == L'|') c = L'\0';
    result.push_back(L'\0');
    result.push_back(L'\0');
    return result;
}

DWORD SystemOptions(std::uint32_t options) {
    // In the old style, several names come back separated by spaces, which ChosenFiles would not
    // split.
    DWORD flags = OFN_EXPLORER;
    if (options & ofHideReadOnly) flags |= OFN_HIDEREADONLY;
    if (options & ofAllowMultiSelect) flags |= OFN_ALLOWMULTISELECT;
    if (options & ofPathMustExist) flags |= OFN_PATHMUSTEXIST;
    if (options & ofFileMustExist) flags |= OFN_FILEMUSTEXIST;
    if (options & ofNoReadOnlyReturn) flags |= OFN_NOREADONLYRETURN;
    return flags;
}

std::vector<std::string> ChosenFiles(const wchar_t* answer, std::size_t length, WORD fileOffset) {
    const std::wstring_view all(answer, length);
    const std::size_t firstEnd = all.find(L'\0');
    if (firstEnd == std::wstring_view::npos || firstEnd == 0) return {};
    // One name: the dialog gives it whole, and the offset points into it.
    if (fileOffset < firstEnd) return {WideToUtf8(all.substr(0, firstEnd))};

    // Here the first string is the folder: C:\in, NUL, a.txt, NUL, b.txt, NUL, NUL has firstEnd 5
    // and offset 6, and gives C:\in\a.txt and C:\in\b.txt.
    std::string folder = EnsureTrailingBackslash(WideToUtf8(all.substr(0, firstEnd)));
    std::vector<std::string> files;
    for (std::size_t start = firstEnd + 1; start < all.size() && all[start] != L'\0';) {
        std::size_t end = all.find(L'\0', start);
        if (end == std::wstring_view::npos) end = all.size();
        files.push_back(folder + WideToUtf8(all.substr(start, end - start)));
        start = end + 1;
    }
    return files;
}

bool Win32OpenDialog::Execute() {
    Files.clear();
    const std::wstring filter = SystemFilter(Filter);
    const std::wstring title = Utf8ToWide(Title);
    // The dialog also reads this buffer for a name to start with; all NULs means none.
    std::wstring answer(kOpenDialogBufferLength, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner_;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = static_cast<DWORD>(FilterIndex);
    dialog.lpstrFile = answer.data();
    dialog.nMaxFile = static_cast<DWORD>(answer.size());
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = SystemOptions(Options);
    if (!::GetOpenFileNameW(&dialog)) {
        // Cancelling reports no error, so it ends quietly here, with Files left empty.
        if (::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            Win32MessageBox::Show(owner_, Win32MessageBox::Icon::Information, Title,
                                  "Too many files were chosen at once; choose fewer at a time.");
        return false;
    }
    Files = ChosenFiles(answer.data(), answer.size(), dialog.nFileOffset);
    if (Files.empty()) return false;
    // The dialog moves the current folder itself; made sure of, since the form relies on it.
    SetCurrentDir(ExtractFilePath(Files.front()));
    return true;
}

}  // namespace tarvelin
