#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "TreeWalk.h"
#include "engine/io/FileOps.h"

namespace tarvelin::cli {

namespace {

bool IsSkippedFolder(std::string_view name) {
    return name == ".git" || name == ".hg" || name == ".svn";
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// Names of the open folder `folder`, sorted; empty with `reason` set when it cannot be read.
std::vector<std::string> SortedNames(int folder, std::string& reason) {
    std::vector<std::string> names;
    // A copy of the descriptor for the listing, which closes it; the folder stays open.
    const int fd = ::dup(folder);
    if (fd < 0) {
        reason = LastSystemError();
        return names;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        reason = LastSystemError();
        ::close(fd);
        return names;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
        errno = 0;
    }
    if (errno != 0) reason = LastSystemError();
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

class Walk {
  public:
    Walk(bool crossFileSystems, const TreeVisitor& visit)
        : crossFileSystems_(crossFileSystems), visit_(visit) {}

    // Each folder below the root is opened through its parent, never following a link, so a
    // folder swapped for a link while the walk runs is not entered. The root is followed if it is
    // a link, as the user named it.
    void Folder(int parent, const char* name, const std::string& path, bool root) {
        const int fd =
            ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (root ? 0 : O_NOFOLLOW));
        struct stat own;
        if (fd < 0 || ::fstat(fd, &own) != 0) {
            visit_.failed(path, LastSystemError());
            if (fd >= 0) ::close(fd);
            return;
        }
        if (root) {
            device_ = own.st_dev;
            walked_ = {Joined(path, "").size(), static_cast<std::uint64_t>(own.st_dev),
                       static_cast<std::uint64_t>(own.st_ino)};
        }
        std::string reason;
        const std::vector<std::string> names = SortedNames(fd, reason);
        if (!reason.empty()) visit_.failed(path, reason);
        for (const std::string& entry : names) {
            struct stat st;
            if (::fstatat(fd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            const std::string child = Joined(path, entry);
            if (!crossFileSystems_ && st.st_dev != device_) continue;
            if (S_ISREG(st.st_mode)) {
                visit_.file({child, walked_});
            } else if (S_ISDIR(st.st_mode) && !IsSkippedFolder(entry)) {
                Folder(fd, entry.c_str(), child, false);
            }
        }
        ::close(fd);
    }

  private:
    bool crossFileSystems_;
    const TreeVisitor& visit_;
    dev_t device_ = 0;
    WalkedFolder walked_;
};

}  // namespace

void WalkTree(const std::string& root, bool crossFileSystems, const TreeVisitor& visit) {
    Walk(crossFileSystems, visit).Folder(AT_FDCWD, root.c_str(), root, true);
}

}  // namespace tarvelin::cli
