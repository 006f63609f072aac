#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "FileSearch.h"

namespace tarvelin {

namespace {
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;
}  // namespace

struct TSearchRec::Handle {
    DIR* dir = nullptr;
    std::string folder;  // with its trailing delimiter, or empty for the current directory
    std::string mask;
    std::int32_t excluded = 0;  // attributes that make an entry skipped

    ~Handle() {
        if (dir != nullptr) ::closedir(dir);
    }
};

namespace {

std::int32_t AttributesOf(const std::string& name, const struct stat& st) {
    std::int32_t attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    else if (S_ISREG(st.st_mode))
        attr |= faArchive;
    else
        attr |= faSysFile;  // devices, pipes and sockets are nothing a user means by a file
    if (name.starts_with('.') && name != "." && name != "..") attr |= faHidden;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attr |= faReadOnly;
    return attr;
}

// Reads on until an entry matches the mask and passes the attribute filter.
int NextMatch(TSearchRec& rec) {
    TSearchRec::Handle& handle = *rec.FindHandle;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(handle.dir);
        if (entry == nullptr) return kErrorNoMoreFiles;
        const std::string name = entry->d_name;
        if (!MatchesMask(name, handle.mask)) continue;
        struct stat st {};
        const std::string full = handle.folder + name;
        // A link counts as what it names; a dangling one as itself.
        if (::stat(full.c_str(), &st) != 0 && ::lstat(full.c_str(), &st) != 0) continue;
        const std::int32_t attr = AttributesOf(name, st);
        if ((attr & handle.excluded) != 0) continue;
        rec.Name = name;
        rec.Attr = attr;
        rec.Size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
        return 0;
    }
}

}  // namespace

int FindFirst(const std::string& pattern, std::int32_t attr, TSearchRec& rec) {
    FindClose(rec);
    auto handle = std::make_shared<TSearchRec::Handle>();
    const auto slash = pattern.rfind('/');
    if (slash != std::string::npos) handle->folder = pattern.substr(0, slash + 1);
    handle->mask = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    handle->excluded = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    handle->dir = ::opendir(handle->folder.empty() ? "." : handle->folder.c_str());
    if (handle->dir == nullptr) {
        if (errno == ENOENT || errno == ENOTDIR) return kErrorPathNotFound;
        if (errno == EACCES) return kErrorAccessDenied;
        return kErrorFileNotFound;
    }
    rec.FindHandle = std::move(handle);
    if (NextMatch(rec) == 0) return 0;
    FindClose(rec);
    return kErrorFileNotFound;
}

int FindNext(TSearchRec& rec) {
    if (!rec.FindHandle) return kErrorInvalidHandle;
    return NextMatch(rec);
}

void FindClose(TSearchRec& rec) { rec.FindHandle.reset(); }

}  // namespace tarvelin
