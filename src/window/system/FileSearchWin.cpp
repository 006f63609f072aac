/*
 * Implements the wildcard search on the Windows find functions, which do the mask matching
 * themselves. FindFirst opens the system search and stores its handle in the TSearchRec, FindNext
 * fetches the following entry, and both let Matching skip entries the caller did not ask for.
 * Names pass between UTF-8 and wide strings on the way.
 */
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "FileSearch.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

struct TSearchRec::Handle {
    HANDLE find = INVALID_HANDLE_VALUE;
    std::int32_t excluded = 0;  // attributes that make an entry skipped

    // Runs when the last TSearchRec sharing the handle lets go. The leading :: picks the system's
    // FindClose over this namespace's own.
    ~Handle() {
        if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
    }
};

namespace {

void Fill(TSearchRec& rec, const WIN32_FIND_DATAW& data) {
    rec.Name = WideToUtf8(data.cFileName);
    // FileAttribute uses the same bit values as Windows, so no translation is needed; bits beyond
    // faAnyFile come through as well.
    rec.Attr = static_cast<std::int32_t>(data.dwFileAttributes);
}

bool IsFolderItself(const wchar_t* name) {
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// Moves on from `data` until an entry passes the attribute filter; 0 or the system's error.
int Matching(TSearchRec& rec, WIN32_FIND_DATAW& data) {
    TSearchRec::Handle& handle = *rec.FindHandle;
    while ((static_cast<std::int32_t>(data.dwFileAttributes) & handle.excluded) != 0 ||
           IsFolderItself(data.cFileName)) {
        // At the end of the folder this error is ERROR_NO_MORE_FILES, 18, the same number as
        // kErrorNoMoreFiles.
        if (!::FindNextFileW(handle.find, &data)) return static_cast<int>(::GetLastError());
    }
    Fill(rec, data);
    return 0;
}

}  // namespace

int FindFirst(const std::string& pattern, std::int32_t attr, TSearchRec& rec) {
    FindClose(rec);
    // The system would read an empty pattern as a folder that is not there.
    if (pattern.empty()) return kErrorFileNotFound;
    auto handle = std::make_shared<TSearchRec::Handle>();
    // With faAnyFile (63) nothing is excluded; with attr = 0 the mask is 30, which leaves out
    // hidden, system, volume and folder entries.
    handle->excluded = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    WIN32_FIND_DATAW data;
    handle->find = ::FindFirstFileW(SystemPath(pattern).c_str(), &data);
    // The handle still holds INVALID_HANDLE_VALUE here, so its destructor closes nothing.
    if (handle->find == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    rec.FindHandle = std::move(handle);
    const int result = Matching(rec, data);
    if (result != 0) FindClose(rec);
    return result;
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return ERROR_INVALID_HANDLE;
    WIN32_FIND_DATAW data;
    if (!::FindNextFileW(rec.FindHandle->find, &data)) return static_cast<int>(::GetLastError());
    return Matching(rec, data);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

void SortAsListed(std::vector<std::string>& names) {
    std::vector<std::pair<std::wstring, std::string>> wide;
    wide.reserve(names.size());
    // std::move is only a cast here: the name is emptied when the pair is built, after Utf8ToWide
    // has read it. Each name is converted once instead of at every comparison.
    for (std::string& name : names) wide.emplace_back(Utf8ToWide(name), std::move(name));
    std::sort(wide.begin(), wide.end(),
              [](const auto& a, const auto& b) { return ListedBefore(a.first, b.first); });
    // The original bytes are handed back, not a conversion of the wide text, so sorting changes
    // only the order.
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(wide[i].second);
}

}  // namespace tarvelin
