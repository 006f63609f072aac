#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarvelin {

// Attribute bits of a directory entry, as the window's search rules know them.
enum FileAttribute : std::int32_t {
    faReadOnly = 1,
    faHidden = 2,
    faSysFile = 4,
    faVolumeID = 8,
    faDirectory = 16,
    faArchive = 32,
    faAnyFile = 63,
};

// Results of FindFirst/FindNext: 0 on success, else the system's error number in Windows terms.
inline constexpr int kErrorFileNotFound = 2;  // no entry matches
inline constexpr int kErrorPathNotFound = 3;  // the folder does not exist
inline constexpr int kErrorNoMoreFiles = 18;

struct TSearchRec {
    std::string Name;       // the entry's own name, as bytes
    std::int32_t Attr = 0;  // FileAttribute bits
    struct Handle;
    std::shared_ptr<Handle> FindHandle;
};

// Wildcard search with Windows' meaning of `*` and `?` in the last part of `pattern` ("*.*" also
// matches names without a dot). Entries whose attributes are not within `attr` are skipped; on
// POSIX a name starting with "." counts as hidden, a folder has faDirectory and a file without
// write permission faReadOnly. The folder's own "." and ".." entries are never listed.
int FindFirst(const std::string& pattern, std::int32_t attr, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);

// Sorts the names of one folder as its system lists them to a person: on Windows without regard
// to case ("a", "B", "C", "d", as dir does), elsewhere by their bytes ("B", "C", "a", "d", as ls
// does in the C locale).
void SortAsListed(std::vector<std::string>& names);

// Windows wildcard matching of one name against one pattern (no path parts).
bool MatchesMask(const std::string& name, const std::string& mask);

}  // namespace tarvelin
