/*
 * Opens the folder of a settings file, then reads, replaces and locks that file relative to the
 * folder's descriptor. Open walks to the folder, checks it and the file, and hands the descriptor
 * to a SettingsFolder, whose other methods use names only inside it. ReplaceFile and
 * CreateScratchFile both write to a fresh, randomly named file; the first renames it over the
 * settings file, the second leaves it to the caller. ReadFile and ReplaceFile take no lock
 * themselves, so a caller that reads, changes and replaces must hold TakeLock's result throughout.
 */
#include "SettingsFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "FolderWalk.h"

namespace tarvelin {

namespace {

// The user's own, and writable by nobody else: the file itself and the folder it is replaced in.
bool IsUsersOwn(const struct stat& st) {
    return st.st_uid == ::geteuid() && !IsWritableByOthers(st);
}

// A second hard link would be split from the file by the first save. The mode bits count on
// their own, since root may write anything.
bool IsUsableFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && IsUsersOwn(st) &&
           (st.st_mode & (S_IRUSR | S_IWUSR)) == (S_IRUSR | S_IWUSR);
}

// Inode numbers repeat across file systems, so the device has to match as well.
bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool WriteAll(int fd, std::string_view bytes) {
    // One write may take only part of the bytes, so the loop goes on with the rest. A result of 0
    // counts as failure, or the loop could spin forever.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::optional<std::string> ReadAll(int fd, std::size_t largest) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        // Tested as the bytes arrive, because a file can grow after its size was looked up.
        // Exactly `largest` bytes still pass.
        if (bytes.size() > largest) return std::nullopt;
    }
}

// A name beside the settings file that no other writer uses.
std::string UniqueName(const std::string& ownName) {
    static std::mt19937_64 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "." + ownName + "." + std::to_string(::getpid()) + ".";
    // The array's size counts its closing NUL: 37 - 1 leaves 36 characters, so the index runs from
    // 0 to 35.
    for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// How code that takes only paths reaches the folder: through the descriptor itself where the
// system shows it, else by the path walked, as long as both lead to this very folder.
std::optional<std::string> PathPrefix(int fd, const std::string& walked) {
    struct stat folder;
    struct stat seen;
    if (::fstat(fd, &folder) != 0) return std::nullopt;
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    if (::stat(byDescriptor.c_str(), &seen) == 0 && SameFile(seen, folder))
        return byDescriptor + "/";
    if (::stat(walked.c_str(), &seen) == 0 && SameFile(seen, folder))
        return walked == "/" ? walked : walked + "/";
    return std::nullopt;
}

}  // namespace

std::optional<SettingsFolder> SettingsFolder::Open(const std::string& configFolder,
                                                   const std::string& relativeFile) {
    const auto slash = relativeFile.rfind('/');
    // For "Brantwick/Tarvelin.conf" the slash is at 9: the name is "Tarvelin.conf" and the folder
    // to enter below configFolder is "Brantwick".
    std::string name = slash == std::string::npos ? relativeFile : relativeFile.substr(slash + 1);
    if (!configFolder.starts_with('/') || name.empty()) return std::nullopt;
    FolderWalk walk;
    if (!walk.Enter(configFolder, false, true)) return std::nullopt;
    if (slash != std::string::npos && !walk.Enter(relativeFile.substr(0, slash), true, true))
        return std::nullopt;
    // Kept before FindFile, which may put a link's target into `name`. Lock and scratch files are
    // still named after the settings file itself.
    const std::string ownName = name;
    if (!walk.FindFile(name)) return std::nullopt;
    // The file is replaced by a rename in this folder: it must be the user's to write in.
    struct stat st;
    if (::fstat(walk.Fd(), &st) != 0 || !IsUsersOwn(st) ||
        ::faccessat(walk.Fd(), ".", W_OK | X_OK, AT_EACCESS) != 0 ||
        (st.st_mode & (S_IWUSR | S_IXUSR)) != (S_IWUSR | S_IXUSR))
        return std::nullopt;
    // A file that does not exist yet is fine, since the first save makes it; any other failure to
    // look at it refuses the folder.
    if (::fstatat(walk.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? !IsUsableFile(st)
                                                                          : errno != ENOENT)
        return std::nullopt;
    auto prefix = PathPrefix(walk.Fd(), walk.Path());
    if (!prefix) return std::nullopt;
    return SettingsFolder(walk.Release(), std::move(*prefix), std::move(name), ownName);
}

SettingsFolder::SettingsFolder(int fd, std::string prefix, std::string fileName,
                               std::string ownName)
    : fd_(fd),
      prefix_(std::move(prefix)),
      fileName_(std::move(fileName)),
      ownName_(std::move(ownName)) {}

SettingsFolder::~SettingsFolder() {
    if (fd_ >= 0) ::close(fd_);
}

// The -1 left behind keeps the moved-from object's destructor from closing a descriptor that now
// belongs to this one.
SettingsFolder::SettingsFolder(SettingsFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      prefix_(std::move(other.prefix_)),
      fileName_(std::move(other.fileName_)),
      ownName_(std::move(other.ownName_)) {}

std::optional<std::string> SettingsFolder::ReadFile(std::size_t largest) const {
    // Not blocking: a pipe put in its place must not hold up the start.
    const int fd = ::openat(fd_, fileName_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
    struct stat st;
    std::optional<std::string> bytes;
    // Checked again on the open descriptor, since the name may stand for another file than it did
    // in Open; what is checked here is what gets read.
    if (::fstat(fd, &st) == 0 && IsUsableFile(st) &&
        static_cast<std::uint64_t>(st.st_size) <= largest)
        bytes = ReadAll(fd, largest);
    ::close(fd);
    return bytes;
}

bool SettingsFolder::ReplaceFile(std::string_view bytes) const {
    std::string name;
    int fd = -1;
    // O_EXCL refuses a name that is already taken, and only then is another one tried; any other
    // error would come back each time, so it ends the attempts.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = UniqueName(ownName_);
        fd =
            ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    struct stat old;
    bool ok = WriteAll(fd, bytes);
    // The new file starts as 0600 and takes over the old one's permissions, so a file at 0640
    // stays at 0640 after a save. With no old file it remains 0600.
    if (ok && ::fstatat(fd_, fileName_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(old.st_mode))
        ok = ::fchmod(fd, old.st_mode & 0777) == 0;
    // Flushed before the rename: otherwise a crash could leave the settings name on a file whose
    // content never reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close stands first so that it runs even after an earlier failure; its own error also stops
    // the rename.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::renameat(fd_, name.c_str(), fd_, fileName_.c_str()) == 0;
    if (!ok) {
        ::unlinkat(fd_, name.c_str(), 0);
        return false;
    }
    // The new name is on the disk too; the content already is, whatever this gives.
    (void)::fsync(fd_);
    return true;
}

std::optional<std::string> SettingsFolder::CreateScratchFile(std::string_view bytes) const {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = UniqueName(ownName_);
        const int fd =
            ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return std::nullopt;
        const bool ok = WriteAll(fd, bytes);
        if (::close(fd) == 0 && ok) return name;
        RemoveFile(name);
        return std::nullopt;
    }
    return std::nullopt;
}

void SettingsFolder::RemoveFile(const std::string& name) const { ::unlinkat(fd_, name.c_str(), 0); }

std::optional<std::string> SettingsFolder::ReadScratchFile(const std::string& name) const {
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The largest size_t is a limit that no string can exceed, so the read is unbounded.
    auto bytes = ReadAll(fd, static_cast<std::size_t>(-1));
    ::close(fd);
    return bytes;
}

// Closing the descriptor frees the flock. The lock file stays in the folder, so that later callers
// lock the same file and not a new one of that name.
SettingsFolder::Lock::~Lock() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<SettingsFolder::Lock> SettingsFolder::TakeLock(std::chrono::milliseconds wait) const {
    const std::string name = ownName_ + ".lock";
    const int fd =
        ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    // Owns the descriptor from here on, so each early return below closes it.
    Lock lock(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::milliseconds(2);
    for (;;) {
        // flock has no timeout, so it is polled without blocking. The first try comes before the
        // deadline test, so a wait of zero still gets one.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
        if (errno != EWOULDBLOCK && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(pause);
        // Pauses run 2, 4, 8, 16, 32, then 50 ms; the last one may end somewhat past the deadline.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace tarvelin
