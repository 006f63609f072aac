#include "SafeFilePosix.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "Exceptions.h"
#include "FileAttributes.h"
#include "FileLoops.h"
#include "FileOps.h"

namespace tarvelin {

namespace {

constexpr const char* kSeveralLinks = "it has several hard links, which replacing it would break";
constexpr const char* kEnding = "the program is being ended";
// The file holds the new content already: a retry would convert it a second time.
const std::string kReplacedNotDurable =
    "the file was replaced, but the change may not survive a power cut: ";
constexpr const char* kOwnerCannotBeKept = "its owner or group cannot be kept";

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr decltype(statfs::f_type) kFuseMagic = 0x65735546;

// One that may be entered and written but not listed opens all the same, as a plain reference.
// Unless `follow`, a link at the last name of `path` is refused (ELOOP).
bool Open(OpenFolder& folder, int at, const std::string& path, bool follow = true) {
    const int noFollow = follow ? 0 : O_NOFOLLOW;
    int fd = ::openat(at, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow);
    folder.listable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::openat(at, path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | noFollow);
    // The system answers a link there with "not a directory"; what refuses it is that it is one.
    struct stat there;
    if (fd < 0 && errno == ENOTDIR && !follow &&
        ::fstatat(at, path.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(there.st_mode))
        errno = ELOOP;
    folder.fd.Reset(fd);
    struct statfs fs {};
    folder.fuse = fd >= 0 && ::fstatfs(fd, &fs) == 0 && fs.f_type == kFuseMagic;
    return fd >= 0 && ::fstat(fd, &folder.st) == 0;
}

// The folder `name` names relative to `at`, or empty with the reason it cannot be opened.
std::shared_ptr<const OpenFolder> OpenFolderAt(int at, const std::string& name, bool follow,
                                               std::string& reason) {
    auto folder = std::make_shared<OpenFolder>();
    if (Open(*folder, at, name, follow)) return folder;
    reason = LastSystemError();
    return nullptr;
}

// The folder a walk began at, by the path the user named it with, links and all; only while it
// is still the one the walk listed.
std::shared_ptr<const OpenFolder> OpenWalkedFolder(const std::string& path,
                                                   const WalkedFolder& walked,
                                                   std::string& reason) {
    auto folder = OpenFolderAt(AT_FDCWD, path.substr(0, walked.below), true, reason);
    if (folder && (static_cast<std::uint64_t>(folder->st.st_dev) != walked.device ||
                   static_cast<std::uint64_t>(folder->st.st_ino) != walked.folder)) {
        reason = kChangedWhileConverted;
        return nullptr;
    }
    return folder;
}

NameInFolder Entry(const OpenFolder& folder, const std::string& name) {
    return {static_cast<std::uint64_t>(folder.st.st_dev),
            static_cast<std::uint64_t>(folder.st.st_ino), name};
}

bool ReadLinkAt(int folder, const std::string& name, std::string& target) {
    target.resize(256);
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return true;
        }
        target.resize(target.size() * 2);
    }
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Whether a file that is still the same inode was left alone: written to, cut short or given
// other attributes. A rename changes the change time, so a caller that renamed it asks without.
bool Untouched(const struct stat& now, const struct stat& then, bool withChangeTime) {
    return now.st_size == then.st_size && SameTime(now.st_mtim, then.st_mtim) &&
           (!withChangeTime || SameTime(now.st_ctim, then.st_ctim));
}

std::string Reason(int error) {
    errno = error;
    return LastSystemError();
}

// The rule the kernel applies with fs.protected_symlinks, applied here whatever the setting,
// since the links are followed here and not by the kernel: in a sticky folder that anyone may
// write, a link is followed only by its owner or where it belongs to the folder's owner.
bool MayFollow(int folder, const struct stat& link) {
    struct stat there;
    if (::fstat(folder, &there) != 0) return false;
    const bool shared = (there.st_mode & S_ISVTX) != 0 && (there.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == there.st_uid;
}

bool ReadOnly(int folder, const std::string& name, const struct stat& st) {
    // The mode bits count on their own, since root passes access() for any file.
    return (st.st_mode & 0222) == 0 || ::faccessat(folder, name.c_str(), W_OK, 0) != 0;
}

// The inode flags of `fd` (chattr's), or 0 where the file system keeps none.
int InodeFlags(int fd) {
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? flags : 0;
}

// An append-only file can be neither replaced nor renamed over; that is known before the
// conversion, so it is refused then instead of after all the work.
void RefuseAppendOnly(int fd, const std::string& path) {
    if ((InodeFlags(fd) & FS_APPEND_FL) != 0) throw EFCreateError(path, "append-only");
}

// Gives the new file the flags of `from` that its owner may set and that mean the same on a
// fresh file. Before any data: a file system takes "no copy on write" only on an empty file.
void KeepInodeFlags(int from, int to, const std::string& path) {
    constexpr int kKept = FS_NODUMP_FL | FS_NOATIME_FL | FS_NOCOW_FL | FS_COMPR_FL | FS_SYNC_FL;
    int flags = InodeFlags(from) & kKept;
    if (flags == 0) return;
    flags |= InodeFlags(to);
    if (::ioctl(to, FS_IOC_SETFLAGS, &flags) == 0 || errno == ENOTTY || errno == EOPNOTSUPP ||
        errno == EINVAL)
        return;
    throw EFCreateError(path, "its inode flags could not be kept: " + LastSystemError());
}

// A hidden name beside the target that no other writer uses. The target's own name is cut so
// that the temporary name still fits a file-name component, or long names could not be replaced.
std::string TemporaryNameFor(const std::string& name) {
    static std::atomic<unsigned> counter{0};
    static const int pid = static_cast<int>(::getpid());
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tarvelin-%d-%u-%llx", pid, counter.fetch_add(1),
                  ticks & 0xffffffffULL);
    const std::size_t room = NAME_MAX - 1 - std::strlen(suffix);
    return "." + name.substr(0, room) + suffix;
}

// Files without a name are linked in through /proc; where it is missing they are not used.
bool CanLinkUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// A file too large for the process's limit makes the write fail, to be reported, instead of
// ending the program. A handler that someone else installed stays.
void IgnoreFileSizeSignal() {
    static const bool ignored = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            ::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)ignored;
}

}  // namespace

struct TFolderCache::Impl {
    static constexpr std::size_t kKept = 8;
    // A folder by its path, and for a walked file by the folder walked too.
    struct Key {
        std::string folder;
        std::optional<WalkedFolder> walked;
        bool operator==(const Key&) const = default;
    };
    std::mutex mutex;
    // The folders used last, the latest first.
    std::deque<std::pair<Key, std::shared_ptr<const OpenFolder>>> recent;

    // The folder the file at `path` lies in, or empty with the reason it cannot be opened.
    std::shared_ptr<const OpenFolder> Get(const std::string& path,
                                          const std::optional<WalkedFolder>& walked,
                                          std::string& reason) {
        const std::lock_guard lock(mutex);
        return Find(DirectoryOf(path), path, walked, reason);
    }

  private:
    // With the lock held: the folder `folder` on the way to the file at `path`. A walked file's
    // folders are reached from the folder walked, each through the one above it by its own name
    // and without following a link.
    std::shared_ptr<const OpenFolder> Find(const std::string& folder, const std::string& path,
                                           const std::optional<WalkedFolder>& walked,
                                           std::string& reason) {
        Key key{folder, walked};
        for (auto it = recent.begin(); it != recent.end(); ++it) {
            if (!(it->first == key)) continue;
            auto found = it->second;
            recent.erase(it);
            recent.emplace_front(std::move(key), found);
            return found;
        }
        std::shared_ptr<const OpenFolder> opened;
        if (!walked) {
            opened = OpenFolderAt(AT_FDCWD, folder, true, reason);
        } else if (folder.size() < walked->below || folder == path.substr(0, walked->below)) {
            opened = OpenWalkedFolder(path, *walked, reason);
        } else if (const auto above = Find(DirectoryOf(folder), path, walked, reason)) {
            opened = OpenFolderAt(above->fd.Get(), BaseNameOf(folder), false, reason);
        }
        if (!opened) return nullptr;
        recent.emplace_front(std::move(key), opened);
        if (recent.size() > kKept) recent.pop_back();
        return opened;
    }
};

TFolderCache::TFolderCache() : impl_(std::make_unique<Impl>()) {}
TFolderCache::~TFolderCache() = default;

std::size_t NameInFolderHash::operator()(const NameInFolder& entry) const {
    const std::size_t h = std::hash<std::string>()(entry.name);
    return h ^ (entry.folder * 0x9e3779b97f4a7c15ULL) ^ (entry.device << 17);
}

void Step(FileStep step) {
    if (const auto& hook = ActiveFileOps().step) hook(step);
}

template <typename Fail>
bool TSourceFile::Impl::Locate(bool allowMissing, Fail fail, const BusyName* busy,
                               TFolderCache* folders) {
    std::string reason;
    TFolderCache::Impl own;  // for this file alone
    entry = (folders != nullptr ? *folders->impl_ : own).Get(path, walked, reason);
    if (!entry) fail(reason);
    entryName = name = BaseNameOf(path);
    for (int hops = 0;; ++hops) {
        if (busy != nullptr && (*busy)(Entry(Folder(), name))) return false;
        // A reference only, which opens nothing: a FIFO's writer is not released, a device
        // not woken, before the kind of file is known.
        Fd found(::openat(Folder().fd.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!found.Valid()) {
            if (errno == ENOENT && allowMissing) return true;
            fail(LastSystemError());
        }
        if (::fstat(found.Get(), &st) != 0) fail(LastSystemError());
        if (!S_ISLNK(st.st_mode)) break;
        // A walk found a file here, never a link.
        if (hops == 40 || walked) fail(Reason(ELOOP));
        if (!MayFollow(Folder().fd.Get(), st)) fail(Reason(EACCES));
        std::string target;
        if (!ReadLinkAt(Folder().fd.Get(), name, target)) fail(LastSystemError());
        const auto slash = target.rfind('/');
        if (slash != std::string::npos) {
            OpenFolder next;
            if (!Open(next, Folder().fd.Get(), slash == 0 ? "/" : target.substr(0, slash)))
                fail(LastSystemError());
            link = std::move(next);
            target.erase(0, slash + 1);
        }
        name = std::move(target);
    }
    if (!S_ISREG(st.st_mode)) fail("not a regular file");
    // Opened for reading only now, by name once more: it must be the file looked at.
    file.Reset(::openat(Folder().fd.Get(), name.c_str(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) fail(LastSystemError());
    struct stat opened;
    if (::fstat(file.Get(), &opened) != 0) fail(LastSystemError());
    if (!SameFile(opened, st)) fail(kChangedWhileConverted);
    st = opened;
    return true;
}

TSourceFile::TSourceFile(const SourcePath& source, TFolderCache* folders)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = source.path;
    impl_->walked = source.walked;
    impl_->Locate(
        false, [&](const std::string& reason) { throw EFOpenError(source.path, reason); }, nullptr,
        folders);
}

TSourceFile::TSourceFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::optional<TSourceFile> TSourceFile::OpenUnlessBusy(const SourcePath& source,
                                                       const BusyName& busy,
                                                       TFolderCache* folders) {
    auto impl = std::make_unique<Impl>();
    impl->path = source.path;
    impl->walked = source.walked;
    const auto fail = [&](const std::string& reason) { throw EFOpenError(source.path, reason); };
    if (!impl->Locate(false, fail, &busy, folders)) return std::nullopt;
    return TSourceFile(std::move(impl));
}

TSourceFile::~TSourceFile() = default;
TSourceFile::TSourceFile(TSourceFile&&) noexcept = default;
TSourceFile& TSourceFile::operator=(TSourceFile&&) noexcept = default;

const std::string& TSourceFile::Path() const { return impl_->path; }

FileTime TSourceFile::Modified() const {
    return {impl_->st.st_mtim.tv_sec, impl_->st.st_mtim.tv_nsec};
}

std::uint64_t TSourceFile::Size() const { return static_cast<std::uint64_t>(impl_->st.st_size); }

NameInFolder TSourceFile::ReplacedName(const std::string& suffix) const {
    return Entry(impl_->Folder(), impl_->name + suffix);
}

NameInFolder TSourceFile::NameBeside(const std::string& suffix) const {
    return Entry(*impl_->entry, impl_->entryName + suffix);
}

std::size_t TSourceFile::ReadAt(std::uint64_t offset, char* into, std::size_t size) const {
    if (!impl_->readingStarted.exchange(true)) Step(FileStep::SourceOpened);
    return ReadAtOffset(impl_->file.Get(), offset, into, size,
                        static_cast<std::uint64_t>(impl_->st.st_size));
}

// Pieces read while another program rewrote the file would make a torn mix of both.
void TSourceFile::FinishReading() {
    struct stat now;
    if (::fstat(impl_->file.Get(), &now) != 0) throw EReadError(LastSystemError());
    if (!Untouched(now, impl_->st, true)) throw EReadError(kChangedWhileConverted);
}

TSafeOutput::Impl::~Impl() {
    if (!temporaryName.empty() && pending.BeginChange(folder->fd.Get(), temporaryName.c_str())) {
        ::unlinkat(folder->fd.Get(), temporaryName.c_str(), 0);
        pending.EndChange(false);
    }
}

void TSafeOutput::Impl::Changed() const { throw EFCreateError(path, kChangedWhileConverted); }

// Gives the output a fresh temporary name: `make(name)` creates or links it and returns
// whether that worked. The name is registered before it can exist, so that a signal arriving
// at any moment finds it.
template <typename MakeName>
void TSafeOutput::Impl::NameTemporary(MakeName make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryName = TemporaryNameFor(name);
        if (!pending.BeginChange(folder->fd.Get(), temporaryName.c_str())) {
            temporaryName.clear();
            throw EFCreateError(path, kEnding);
        }
        const bool made = make(temporaryName.c_str());
        const int error = errno;
        pending.EndChange(made);
        if (made) return;
        temporaryName.clear();
        errno = error;
        if (error != EEXIST) throw EFCreateError(path, LastSystemError());
    }
    throw EFCreateError(path, "no free temporary name");
}

// The output is private until complete: a file without a name, which nobody else can open, or
// else a name of its own with room for nobody but its owner.
void TSafeOutput::Impl::Create(mode_t unnamedMode) {
    IgnoreFileSizeSignal();
    const int at = folder->fd.Get();
    if (ActiveFileOps().unnamedTemporaryFiles && CanLinkUnnamedFiles()) {
        const int made = ::openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, unnamedMode);
        if (made >= 0) {
            fd.Reset(made);
            unnamed = true;
            return;
        }
    }
    NameTemporary([&](const char* temporary) {
        const int made =
            ::openat(at, temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        fd.Reset(made);
        return made >= 0;
    });
}

// What the replacement must keep and can know before anything is written: a file that would
// silently pass to another owner or group, and with it its access, is refused now.
void TSafeOutput::Impl::TakeOverFromSource() {
    // Only a refusal means the owner cannot be kept; a failing disk says so itself.
    if (::fchown(fd.Get(), source->st.st_uid, source->st.st_gid) != 0)
        throw EFCreateError(path,
                            errno == EPERM ? std::string(kOwnerCannotBeKept) : LastSystemError());
    KeepInodeFlags(source->file.Get(), fd.Get(), path);
}

TSafeOutput TSafeOutput::Replacing(const TSourceFile& source) {
    const TSourceFile::Impl& s = *source.impl_;
    if (ReadOnly(s.Folder().fd.Get(), s.name, s.st)) throw EFCreateError(s.path, "read-only");
    if (s.st.st_nlink > 1) throw EFCreateError(s.path, kSeveralLinks);
    RefuseAppendOnly(s.file.Get(), s.path);
    auto o = std::make_unique<Impl>();
    o->source = &s;
    o->replacing = true;
    o->folder = &s.Folder();
    o->name = s.name;
    o->path = s.path;
    o->Create(0600);
    o->TakeOverFromSource();
    return TSafeOutput(std::move(o));
}

TSafeOutput TSafeOutput::Beside(const TSourceFile& source, const std::string& suffix) {
    const TSourceFile::Impl& s = *source.impl_;
    auto o = std::make_unique<Impl>();
    o->source = &s;
    o->folder = s.entry.get();
    o->name = s.entryName + suffix;
    o->path = s.path + suffix;
    const int at = o->folder->fd.Get();
    struct stat there;
    if (::fstatat(at, o->name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISLNK(there.st_mode)) {
            if (!S_ISREG(there.st_mode)) throw EFCreateError(o->path, "not a regular file");
            if (ReadOnly(at, o->name, there)) throw EFCreateError(o->path, "read-only");
            if (there.st_nlink > 1) throw EFCreateError(o->path, kSeveralLinks);
            o->replaced.Reset(::openat(at, o->name.c_str(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (o->replaced.Valid()) RefuseAppendOnly(o->replaced.Get(), o->path);
        }
        o->nameTaken = true;
    } else if (errno != ENOENT) {
        throw EFCreateError(o->path, LastSystemError());
    }
    // A file without a name may have its final mode from the start, which also lets the kernel
    // apply the umask, or the folder's default ACL, exactly as for any new file.
    o->newMode = CopyMode(s.file.Get(), s.st);
    o->Create(o->newMode);
    return TSafeOutput(std::move(o));
}

TSafeOutput TSafeOutput::At(const std::string& path) {
    auto o = std::make_unique<Impl>();
    o->owned = std::make_unique<TSourceFile::Impl>();
    TSourceFile::Impl& s = *o->owned;
    s.path = path;
    s.Locate(true, [&](const std::string& reason) { throw EFCreateError(path, reason); });
    if (s.file.Valid()) {
        if (ReadOnly(s.Folder().fd.Get(), s.name, s.st)) throw EFCreateError(path, "read-only");
        if (s.st.st_nlink > 1) throw EFCreateError(path, kSeveralLinks);
        RefuseAppendOnly(s.file.Get(), path);
        o->source = &s;
        o->replacing = true;
    }
    o->newMode = 0666;
    o->folder = &s.Folder();
    o->name = s.name;
    o->path = path;
    o->Create(o->replacing ? 0600 : o->newMode);
    if (o->replacing) o->TakeOverFromSource();
    return TSafeOutput(std::move(o));
}

TSafeOutput::TSafeOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TSafeOutput::~TSafeOutput() = default;
TSafeOutput::TSafeOutput(TSafeOutput&&) noexcept = default;
TSafeOutput& TSafeOutput::operator=(TSafeOutput&&) noexcept = default;

const std::string& TSafeOutput::Path() const { return impl_->path; }

NameInFolder TSafeOutput::Target() const { return Entry(*impl_->folder, impl_->name); }

void TSafeOutput::KeepModificationTime(const FileTime& modified) { impl_->modified = modified; }

void TSafeOutput::KeepBackup(const std::string& suffix) {
    Impl& o = *impl_;
    if (!o.replacing) throw EArgumentError("Only a replacement keeps a backup");
    const std::string name = o.name + suffix;
    const std::string shown = o.path + suffix;
    // A link there is replaced as a name, never followed; a folder or another kind of file is
    // refused before anything changes.
    struct stat there;
    if (::fstatat(o.folder->fd.Get(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISLNK(there.st_mode) && !S_ISREG(there.st_mode))
        throw EFCreateError(shown, "not a regular file");
    o.backupName = name;
}

// Output goes on to the disk in pieces of this size as soon as each is written: the disk works
// on one while the next is converted and copied, and the flush at the end finds little to do.
constexpr std::uint64_t kPiece = 8 << 20;

void TSafeOutput::Write(const char* data, std::size_t size) {
    Impl& o = *impl_;
    while (size > 0) {
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, kPiece - o.written % kPiece));
        WriteAll(o.fd.Get(), data, n);
        o.written += n;
        if (o.written % kPiece == 0) {
            ::sync_file_range(o.fd.Get(), static_cast<off_t>(o.sentToDisk),
                              static_cast<off_t>(o.written - o.sentToDisk), SYNC_FILE_RANGE_WRITE);
            o.sentToDisk = o.written;
        }
        data += n;
        size -= n;
    }
}

void TSafeOutput::Impl::Finish() {
    completed = true;
    // After the last write, which would set the time again; on the descriptor, so the time
    // lands on the file written and on no other that a name may lead to by then.
    if (modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, {modified->seconds, modified->nanoseconds}};
        if (::futimens(fd.Get(), times) != 0)
            throw EFCreateError(path, "cannot keep the modification time: " + LastSystemError());
    }
    // Owner, then attributes and mode, all before the file has its name.
    if (replacing) {
        const std::string problem = KeepAttributes(source->file.Get(), source->st, fd.Get());
        if (!problem.empty()) throw EFCreateError(path, problem);
    } else if (!unnamed && ::fchmod(fd.Get(), newMode & ~CurrentUmask()) != 0) {
        throw EFCreateError(path, LastSystemError());
    }
}

void TSafeOutput::Complete() {
    Impl& o = *impl_;
    if (o.completed) return;
    o.Finish();
    // The rest goes on its way to the disk now, so that the batch's flush finds it there.
    if (o.written > o.sentToDisk)
        ::sync_file_range(o.fd.Get(), static_cast<off_t>(o.sentToDisk), 0, SYNC_FILE_RANGE_WRITE);
    o.sentToDisk = o.written;
}

void TSafeOutput::Commit() {
    Impl& o = *impl_;
    if (!o.completed) o.Finish();
    if (ActiveFileOps().sync(o.fd.Get()) != 0) throw EWriteError(LastSystemError());
    Step(FileStep::OutputComplete);
    o.Place();
    o.FlushName();
}

void TSafeOutput::Impl::Place() {
    const FileOps& ops = ActiveFileOps();
    // A replacement is checked against the source first, in PutInPlaceOfSource.
    if (!replacing) Step(FileStep::OutputChecked);
    // Its own descriptor is closed before it takes the name; one more stays where the name is
    // made durable through the file.
    if (folder->NamesByFiles()) kept.Reset(::dup(fd.Get()));
    if (unnamed && !replacing && !nameTaken && LinkAsTarget()) return;
    if (unnamed) {
        NameTemporary([&](const char* temporary) {
            return ops.link(fd.Get(), folder->fd.Get(), temporary) == 0;
        });
    }
    // Closed before it takes the name: a close that reports an error leaves the name as it was.
    if (ops.close(fd.Release()) != 0) throw EWriteError(LastSystemError());

    if (!pending.BeginChange(folder->fd.Get(), temporaryName.c_str()))
        throw EFCreateError(path, kEnding);
    struct EndChange {
        PendingFile& pending;
        const std::string& name;
        ~EndChange() { pending.EndChange(!name.empty()); }
    } end{pending, temporaryName};
    if (replacing) {
        PutInPlaceOfSource();
    } else {
        if (folder->fuse) replaced.Reset();
        if (ops.rename(folder->fd.Get(), temporaryName.c_str(), name.c_str(), false) != 0)
            throw EFCreateError(path, LastSystemError());
    }
    temporaryName.clear();
}

// A new file whose name is free takes it at once, complete, by a single link; one whose name
// is taken (an earlier result, a link planted there) replaces that as a name, by a rename.
bool TSafeOutput::Impl::LinkAsTarget() {
    if (!pending.BeginChange(folder->fd.Get(), name.c_str())) throw EFCreateError(path, kEnding);
    const bool linked = ActiveFileOps().link(fd.Get(), folder->fd.Get(), name.c_str()) == 0;
    const int error = errno;
    // The name is the result itself, nothing for a signal to remove.
    pending.EndChange(false);
    if (!linked && error != EEXIST) {
        errno = error;
        throw EFCreateError(path, LastSystemError());
    }
    if (!linked) return false;
    if (ActiveFileOps().close(fd.Release()) != 0) throw EWriteError(LastSystemError());
    return true;
}

// The name must still hold the very file that was read, unchanged. Swapping the two names at
// once and then looking at what came out leaves no moment in which another program could put
// something else there unseen; where the file system cannot swap, a plain rename follows the
// check at once.
void TSafeOutput::Impl::PutInPlaceOfSource() {
    const FileOps& ops = ActiveFileOps();
    const int at = folder->fd.Get();
    const struct stat& read = source->st;
    // Where an open file whose name goes lives on under a hidden name, which a cut would leave
    // behind, the old content is closed first; it is read and its attributes are taken.
    if (folder->fuse) source->file.Reset();
    struct stat now;
    if (::fstatat(at, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(now, read) ||
        !Untouched(now, read, true) || now.st_nlink != read.st_nlink)
        Changed();
    Step(FileStep::OutputChecked);

    if (ops.rename(at, temporaryName.c_str(), name.c_str(), true) == 0) {
        // The swap itself sets the change time, so only what else is cheap to compare remains:
        // a hard link made meanwhile would be split by removing the old content.
        struct stat out;
        if (::fstatat(at, temporaryName.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(out, read) && Untouched(out, read, false) && out.st_nlink == read.st_nlink) {
            if (KeepOldFile(at)) return;
            // No backup could be kept: the old file goes back, and the output is removed.
            const std::string reason = LastSystemError();
            if (ops.rename(at, temporaryName.c_str(), name.c_str(), true) != 0)
                temporaryName.clear();
            throw EFCreateError(path + backupName.substr(name.size()), reason);
        }
        // Someone else's file came out: it goes back, and the output, swapped out again, is
        // removed. Should that fail, both stay, the other one under the temporary name.
        if (ops.rename(at, temporaryName.c_str(), name.c_str(), true) != 0) temporaryName.clear();
        Changed();
    }
    if (errno == ENOENT) Changed();  // the name is gone, and stays gone
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        throw EFCreateError(path, LastSystemError());
    // Without a swap the backup is a second link to the old file, made before the rename, so
    // that the name never goes missing.
    if (!backupName.empty()) LinkBackupOfSource(at);
    if (ops.rename(at, temporaryName.c_str(), name.c_str(), false) != 0)
        throw EFCreateError(path, LastSystemError());
}

// The old file's own inode becomes the backup: no copy of the data, and it keeps its owner,
// mode, attributes, ACL and times as they were. The rename replaces whatever had the name (a
// link there included) as a name; the folder flush after the replacement makes it durable.
bool TSafeOutput::Impl::KeepOldFile(int at) {
    if (backupName.empty()) {
        // The old content, whose blocks are freed when the source is closed.
        ::unlinkat(at, temporaryName.c_str(), 0);
        return true;
    }
    return ActiveFileOps().rename(at, temporaryName.c_str(), backupName.c_str(), false) == 0;
}

void TSafeOutput::Impl::LinkBackupOfSource(int at) {
    const FileOps& ops = ActiveFileOps();
    const std::string shown = path + backupName.substr(name.size());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string hidden = TemporaryNameFor(name);
        if (::linkat(at, name.c_str(), at, hidden.c_str(), 0) != 0) {
            if (errno == EEXIST) continue;
            throw EFCreateError(shown, LastSystemError());
        }
        if (ops.rename(at, hidden.c_str(), backupName.c_str(), false) == 0) return;
        const std::string reason = LastSystemError();
        ::unlinkat(at, hidden.c_str(), 0);
        throw EFCreateError(shown, reason);
    }
    throw EFCreateError(shown, "no free temporary name");
}

// After the rename, so that the new name survives a power cut too. On ext4 and XFS a file's
// flush commits the rename that named it, and through FUSE it reaches the disk below, which
// the folder's flush may not.
void TSafeOutput::Impl::FlushName() {
    const FileOps& ops = ActiveFileOps();
    const Fd file = std::move(kept);
    const int result = folder->NamesByFiles() ? ops.sync(file.Get()) : ops.sync(folder->fd.Get());
    if (result != 0) throw EWriteError(kReplacedNotDurable + LastSystemError());
}

}  // namespace tarvelin
