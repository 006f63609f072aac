#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Exceptions.h"
#include "FileOps.h"
#include "MemoryStream.h"
#include "SafeFile.h"

namespace tarvelin {

namespace {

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

// Follows symbolic links to the file they finally name, so that the rename replaces that file
// and the link stays a link. A dangling link resolves to the name it points at.
std::string ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        // st_size can be 0 or stale for some links: grow until the whole target fits.
        std::vector<char> buffer(static_cast<std::size_t>(std::max<off_t>(st.st_size, 255)) + 1);
        ssize_t n;
        while ((n = ::readlink(path.c_str(), buffer.data(), buffer.size())) ==
               static_cast<ssize_t>(buffer.size()))
            buffer.resize(buffer.size() * 2);
        if (n < 0) return path;
        std::string target(buffer.data(), static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target : DirectoryOf(path) + "/" + target;
    }
    throw EFCreateError(path, "too many levels of symbolic links");
}

// A hidden name beside the target that no other writer uses. The target's own name is cut so
// that the temporary name still fits a file-name component, or long names could not be replaced.
std::string TemporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tarvelin-%d-%u-%llx", static_cast<int>(::getpid()),
                  counter.fetch_add(1), ticks & 0xffffffffULL);
    const std::size_t room = NAME_MAX - 1 - std::strlen(suffix);
    return DirectoryOf(target) + "/." + BaseNameOf(target).substr(0, room) + suffix;
}

// The temporary file is removed again unless Keep() is called after it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& target) {
        // O_EXCL refuses a name that somebody else made; the kernel applies the umask to 0666,
        // which is exactly the mode a newly created target should get.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            name_ = TemporaryNameFor(target);
            fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) {
            error_ = errno;
            name_.clear();
        }
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return fd_ >= 0; }
    int Error() const { return error_; }
    int Fd() const { return fd_; }
    const std::string& Name() const { return name_; }
    // Closes through the active file ops; the descriptor is gone whatever the result.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ActiveFileOps().close(fd) == 0;
    }
    void Keep() { name_.clear(); }

  private:
    std::string name_;
    int fd_ = -1;
    int error_ = 0;
};

void WriteAll(int fd, const char* data, std::size_t size) {
    auto& write = ActiveFileOps().write;
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw EWriteError();
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Gives the replacement the target's owner and permission bits. The owner goes first: changing
// it clears the set-id bits, which the mode then puts back.
void CopyOwnerAndMode(int fd, const struct stat& st) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Not allowed to give the file away: keep at least the group where we belong to it.
        (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
    (void)::fchmod(fd, st.st_mode & 07777);
}

}  // namespace

void WriteFileSafely(const std::string& path, const char* data, std::size_t size,
                     const FileTime* modified) {
    const std::string target = ResolveLinks(path);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode)) throw EFCreateError(path, "not a regular file");
        // Read-only counts even for a user whom the system would let write.
        if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)
            throw EFCreateError(path, "read-only");
        if (st.st_nlink > 1)
            throw EFCreateError(path, "it has several hard links, which replacing it would break");
    }

    TemporaryFile temp(target);
    if (!temp.Created()) throw EFCreateError(path, std::strerror(temp.Error()));
    if (exists) CopyOwnerAndMode(temp.Fd(), st);

    WriteAll(temp.Fd(), data, size);
    // After the last write, which would set the time again; on the descriptor, so the time
    // lands on the file written and on no other that its name may lead to by then.
    if (modified != nullptr) {
        const timespec times[2] = {{0, UTIME_OMIT}, {modified->seconds, modified->nanoseconds}};
        if (::futimens(temp.Fd(), times) != 0)
            throw EFCreateError(
                path, std::string("cannot keep the modification time: ") + std::strerror(errno));
    }
    if (!temp.Close()) throw EWriteError();
    if (ActiveFileOps().rename(temp.Name().c_str(), target.c_str()) != 0)
        throw EFCreateError(path, std::strerror(errno));
    temp.Keep();
}

namespace {

// Large files are mapped rather than read: the pages already sit in the page cache, so this
// saves copying them and faulting in as much fresh memory. Prefaulting all of them up front
// also tells at once whether the file is still whole; if not, the caller falls back to read().
// A file that another program cuts short later, while it is being converted, can still fault.
bool MapWholeFile(int fd, std::size_t size, TMemoryStream& out) {
    constexpr std::size_t kMapFrom = 1 << 20;
    if (size < kMapFrom) return false;
    void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) return false;
    if (::madvise(data, size, MADV_POPULATE_READ) != 0 && errno != EINVAL) {
        ::munmap(data, size);
        return false;
    }
    out.AdoptMapping(static_cast<char*>(data), size);
    return true;
}

}  // namespace

void ReadWholeFile(const std::string& path, TMemoryStream& out, FileTime* modified) {
    // O_NONBLOCK so that naming a FIFO cannot hang the caller in open(); only regular files are
    // read, since a pipe or a device may never end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw EFOpenError(path);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw EFOpenError(path);
    if (modified != nullptr) *modified = {st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    const auto expected = static_cast<std::size_t>(st.st_size);
    if (MapWholeFile(fd, expected, out)) return;

    // One spare byte lets the read that sees the end run without growing the buffer.
    out.SetSize(expected + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == out.Size()) out.SetSize(size + std::max<std::size_t>(size / 2, 65536));
        const ssize_t n = ::read(fd, out.Memory() + size, out.Size() - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw EReadError();
        if (n == 0) break;
        size += static_cast<std::size_t>(n);
    }
    out.SetSize(size);
    if (size < expected) throw EReadError();
    out.SetPosition(0);
}

}  // namespace tarvelin
