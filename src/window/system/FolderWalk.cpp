/*
 * Walks a path one name at a time through directory descriptors, checking owner and write
 * permission of folders and the owner of links on the way. Enter turns the path into a queue of
 * steps, and Take handles the front one: it opens a folder, or lets Follow put the names of a
 * link's target at the front of the queue. FindFile does the same for a file name, calling Enter
 * for each folder its links lead to. All of them share the current descriptor, its path and one
 * count of links.
 */
#include "FolderWalk.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarvelin {

namespace {

// As many as the system itself follows in one path.
constexpr int kMostLinks = 40;

bool IsPrivateFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && IsOwnedByUserOrRoot(st) && !IsWritableByOthers(st);
}

// Repeated and trailing slashes vanish: "/a//b/" gives "a" and "b", while "/" and "" give nothing.
// "." and ".." are kept as names.
std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const std::size_t slash = std::min(path.find('/', begin), path.size());
        if (slash > begin) names.push_back(path.substr(begin, slash - begin));
        begin = slash + 1;
    }
    return names;
}

std::optional<std::string> LinkTarget(int folder, const std::string& name) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (n < 0) return std::nullopt;
        // readlinkat cuts a long target off without an error, so a completely filled buffer may
        // hold only a part; it is doubled and the link read again.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

bool IsOwnedByUserOrRoot(const struct stat& st) {
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

// Where every user has a group of their own (and a umask of 002 to go with it), the user's
// folders are writable by their group, which holds nobody else: the user's primary group, of the
// user's name, with no other member.
bool IsUsersPrivateGroup(gid_t gid) {
    std::vector<char> buffer(16384);
    struct passwd user {};
    struct passwd* pw = nullptr;
    // A user without an entry gives result 0 with a null pointer, hence both tests.
    if (::getpwuid_r(::geteuid(), &user, buffer.data(), buffer.size(), &pw) != 0 || pw == nullptr ||
        pw->pw_gid != gid)
        return false;
    const std::string name = pw->pw_name;
    std::vector<char> groupBuffer(65536);
    struct group entry {};
    struct group* gr = nullptr;
    if (::getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &gr) != 0 ||
        gr == nullptr || name != gr->gr_name)
        return false;
    for (char** member = gr->gr_mem; *member != nullptr; ++member)
        if (name != *member) return false;
    return true;
}

bool IsWritableByOthers(const struct stat& st) {
    if ((st.st_mode & S_IWOTH) != 0) return true;
    if ((st.st_mode & S_IWGRP) == 0) return false;
    // Group write is forgiven only on what the effective user owns; a folder of root's that its
    // group may write still counts as writable by others.
    return !(st.st_uid == ::geteuid() && IsUsersPrivateGroup(st.st_gid));
}

FolderWalk::FolderWalk() : fd_(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_("/") {}

FolderWalk::~FolderWalk() {
    if (fd_ >= 0) ::close(fd_);
}

// The caller must close the descriptor from here on. The walk is left with -1, and Enter then
// fails.
int FolderWalk::Release() { return std::exchange(fd_, -1); }

bool FolderWalk::Enter(const std::string& path, bool allPrivate, bool mayCreate) {
    if (fd_ < 0) return false;
    std::deque<Step> steps;
    const std::vector<std::string> names = Names(path);
    for (std::size_t i = 0; i < names.size(); ++i)
        steps.push_back({names[i], allPrivate || i + 1 == names.size(), mayCreate});
    // "/" and "" hold no names, so a "." step makes sure that the folder itself is still checked.
    if (names.empty()) steps.push_back({".", true, false});
    if (path.starts_with('/') && !Restart()) return false;
    while (!steps.empty()) {
        const Step step = steps.front();
        steps.pop_front();
        if (!Take(step, steps)) return false;
    }
    return true;
}

// On success `name` is the final name, to be used together with Fd(), which may have moved. A link
// "a.ini" to "../cfg/b.ini" enters "../cfg/" and goes on with "b.ini".
bool FolderWalk::FindFile(std::string& name) {
    for (;;) {
        struct stat st;
        if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
        if (!S_ISLNK(st.st_mode)) return true;
        // The count is never reset, so links that point at each other end the walk at the 41st.
        if (!IsOwnedByUserOrRoot(st) || ++links_ > kMostLinks) return false;
        const auto target = LinkTarget(fd_, name);
        if (!target) return false;
        const std::size_t slash = target->rfind('/');
        name = slash == std::string::npos ? *target : target->substr(slash + 1);
        if (name.empty() || name == "." || name == "..") return false;
        if (slash != std::string::npos && !Enter(target->substr(0, slash + 1), false, false))
            return false;
    }
}

bool FolderWalk::Restart() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    path_ = "/";
    return fd_ >= 0;
}

bool FolderWalk::CurrentIsPrivate() const {
    struct stat st;
    return ::fstat(fd_, &st) == 0 && IsPrivateFolder(st);
}

bool FolderWalk::Take(const Step& step, std::deque<Step>& steps) {
    if (step.name == ".") return !step.mustBePrivate || CurrentIsPrivate();
    const char* name = step.name.c_str();
    struct stat st;
    if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT || !step.mayCreate) return false;
        // EEXIST means that somebody else made the name in between; the second look decides what
        // it is, and a link is then followed like any other.
        if (::mkdirat(fd_, name, 0700) != 0 && errno != EEXIST) return false;
        if (::fstatat(fd_, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    }
    if (S_ISLNK(st.st_mode)) return Follow(step, st, steps);
    if (!S_ISDIR(st.st_mode)) return false;
    // With O_NOFOLLOW the open fails if the name has become a link since it was looked at.
    const int next = ::openat(fd_, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return false;
    ::close(fd_);
    fd_ = next;
    // "/a/b" becomes "/a", and "/a" becomes "/", because at least one character is kept.
    if (step.name == "..")
        path_ = path_.substr(0, std::max<std::size_t>(path_.rfind('/'), 1));
    else
        path_ += (path_ == "/" ? "" : "/") + step.name;
    // Looked at through the descriptor: what was opened is what counts.
    return !step.mustBePrivate || CurrentIsPrivate();
}

bool FolderWalk::Follow(const Step& step, const struct stat& link, std::deque<Step>& steps) {
    if (!IsOwnedByUserOrRoot(link) || ++links_ > kMostLinks) return false;
    const auto target = LinkTarget(fd_, step.name);
    if (!target || target->empty()) return false;
    const std::vector<std::string> names = Names(*target);
    if (names.empty()) steps.push_front({".", step.mustBePrivate, false});
    // Pushed in reverse, so that the target's first name ends up in front. For a target "../x/y"
    // only "y" inherits the link's privacy rule, and nothing missing is created.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        steps.push_front({*name, name == names.rbegin() && step.mustBePrivate, false});
    // A relative target starts from the folder that holds the link, where the walk still stands.
    return !target->starts_with('/') || Restart();
}

}  // namespace tarvelin
