/*
 * Implements the wildcard search on POSIX over std::filesystem. FindFirst splits the pattern into
 * folder and mask, opens the folder and keeps the position in a handle inside the TSearchRec;
 * FindNext resumes from there. Both leave the matching to NextMatch, which translates file modes
 * and names into Windows-style attribute bits before filtering.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "FileSearch.h"

namespace tarvelin {

namespace fs = std::filesystem;

namespace {
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;
}  // namespace

// Copies of a TSearchRec share one handle, so moving one copy on moves the others too.
struct TSearchRec::Handle {
    // Stands on the first entry not yet examined, or at the end once the search is over.
    fs::directory_iterator next;
    std::string mask;
    std::int32_t excluded = 0;  // attributes that make an entry skipped
};

namespace {

// A dangling link is neither folder nor regular file, so it gets faSysFile and is skipped unless
// the caller asks for that bit.
std::int32_t AttributesOf(const std::string& name, const fs::file_status& status) {
    std::int32_t attr = 0;
    if (fs::is_directory(status))
        attr |= faDirectory;
    else if (fs::is_regular_file(status))
        attr |= faArchive;
    else
        attr |= faSysFile;  // devices, pipes and sockets are nothing a user means by a file
    if (name.starts_with('.')) attr |= faHidden;
    constexpr auto writable =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // One write bit for anybody is enough: mode 0444 gives faReadOnly, 0464 does not. Whether this
    // user may write is not asked.
    if ((status.permissions() & writable) == fs::perms::none) attr |= faReadOnly;
    return attr;
}

// Reads on until an entry matches the mask and passes the attribute filter.
int NextMatch(TSearchRec& rec) {
    TSearchRec::Handle& handle = *rec.FindHandle;
    std::error_code error;
    for (; handle.next != fs::directory_iterator(); handle.next.increment(error)) {
        if (error) break;
        const fs::directory_entry& entry = *handle.next;
        const std::string name = entry.path().filename().native();
        if (!MatchesMask(name, handle.mask)) continue;
        // A link counts as what it names; a dangling one as itself.
        fs::file_status status = entry.status(error);
        if (error) status = entry.symlink_status(error);
        // An entry whose status cannot be read at all, such as one deleted meanwhile, is passed
        // over without ending the search.
        if (error) continue;
        const std::int32_t attr = AttributesOf(name, status);
        if ((attr & handle.excluded) != 0) continue;
        rec.Name = name;
        rec.Attr = attr;
        // Moves past the match now, since the next call starts by examining the current entry. If
        // that fails, this match is still returned and the next call reports the end.
        handle.next.increment(error);
        if (error) handle.next = fs::directory_iterator();
        return 0;
    }
    handle.next = fs::directory_iterator();
    return kErrorNoMoreFiles;
}

}  // namespace

int FindFirst(const std::string& pattern, std::int32_t attr, TSearchRec& rec) {
    FindClose(rec);
    const auto slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
    auto handle = std::make_shared<TSearchRec::Handle>();
    handle->mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // Only these four bits can exclude an entry; read-only and archive never do. With attr =
    // faDirectory (16) the result is 30 & ~16 = 14: folders and ordinary files pass, hidden and
    // system ones are skipped.
    handle->excluded = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    std::error_code error;
    handle->next = fs::directory_iterator(folder, error);
    if (error) {
        if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
            return kErrorPathNotFound;
        if (error == std::errc::permission_denied) return kErrorAccessDenied;
        return kErrorFileNotFound;
    }
    rec.FindHandle = std::move(handle);
    // On failure the handle is dropped, so a later FindNext returns kErrorInvalidHandle.
    if (NextMatch(rec) == 0) return 0;
    FindClose(rec);
    return kErrorFileNotFound;
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return kErrorInvalidHandle;
    return NextMatch(rec);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

void SortAsListed(std::vector<std::string>& names) { std::sort(names.begin(), names.end()); }

}  // namespace tarvelin
