#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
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
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return path;
        std::string target(buffer.data(), static_cast<std::size_t>(n));
        path = target.starts_with('/') ? target : DirectoryOf(path) + "/" + target;
    }
    throw EFCreateError(path, "too many levels of symbolic links");
}

mode_t CurrentUmask() {
    static mode_t mask;
    static std::once_flag once;
    std::call_once(once, [] {
        mask = ::umask(022);
        ::umask(mask);
    });
    return mask;
}

class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) {
        name_ = DirectoryOf(target) + "/." + BaseNameOf(target) + ".tarvelin-XXXXXX";
        fd_ = ::mkstemp(name_.data());
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return fd_ >= 0; }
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

}  // namespace

void WriteFileSafely(const std::string& path, const char* data, std::size_t size) {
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
    if (!temp.Created()) throw EFCreateError(path, std::strerror(errno));
    if (exists) {
        ::fchmod(temp.Fd(), st.st_mode & 07777);
        if (::fchown(temp.Fd(), st.st_uid, st.st_gid) != 0) {
            // Not allowed to give the file away: keep at least the group where we belong to it,
            // then reapply the mode, which chown may have stripped of set-id bits.
            (void)::fchown(temp.Fd(), static_cast<uid_t>(-1), st.st_gid);
            ::fchmod(temp.Fd(), st.st_mode & 07777);
        }
    } else {
        ::fchmod(temp.Fd(), 0666 & ~CurrentUmask());
    }

    WriteAll(temp.Fd(), data, size);
    if (!temp.Close()) throw EWriteError();
    if (ActiveFileOps().rename(temp.Name().c_str(), target.c_str()) != 0)
        throw EFCreateError(path, std::strerror(errno));
    temp.Keep();
}

void ReadWholeFile(const std::string& path, TMemoryStream& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw EFOpenError(path);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) throw EFOpenError(path);
    const bool regular = S_ISREG(st.st_mode);
    const std::size_t expected = regular ? static_cast<std::size_t>(st.st_size) : 0;

    // One spare byte lets the read that sees the end of a regular file run without growing.
    out.SetSize(regular ? expected + 1 : 65536);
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
    if (regular && size < expected) throw EReadError();
    out.SetPosition(0);
}

}  // namespace tarvelin
