#pragma once

// The POSIX insides of TSourceFile and TSafeOutput, shared by SafeFilePosix.cpp and the batch
// that commits many outputs at once (OutputBatchPosix.cpp).

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "FileOps.h"
#include "PendingFiles.h"
#include "SafeFile.h"

namespace tarvelin {

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~Fd() { Reset(); }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

// A folder opened to create, rename and flush names in.
struct OpenFolder {
    Fd fd;
    bool listable = false;  // else opened as a plain reference, which cannot be flushed by itself
    // A FUSE file system: its folders' flush may not reach the disk, and a file still open when
    // its name is removed lives on under a hidden name (.fuse_hidden...).
    bool fuse = false;
    struct stat st {};

    // Whether a name given here is made durable by flushing the file again after the rename,
    // since flushing the folder does not reach the disk.
    bool NamesByFiles() const { return !listable || fuse; }
};

struct TSourceFile::Impl {
    std::string path;
    std::optional<WalkedFolder> walked;  // found by a walk of that folder: no link followed below
    std::shared_ptr<const OpenFolder> entry;  // the folder of the path as given
    std::string entryName;
    OpenFolder link;   // the folder the links lead to, where that is another one
    std::string name;  // the file's own name in Folder()
    // Closed early by a replacement where the file system keeps open files under hidden names.
    mutable Fd file;
    struct stat st {};
    std::atomic<bool> readingStarted{false};

    const OpenFolder& Folder() const { return link.fd.Valid() ? link : *entry; }

    // Follows the links of the last name, each relative to the folder it lies in, to the file
    // they finally name, and opens that without following anything further. With
    // `allowMissing`, a final name that does not exist leaves `file` unopened. Errors go
    // through `fail`, which raises the caller's error with the system's reason. Returns false,
    // having opened no file, when it meets a name that `busy` reports.
    template <typename Fail>
    bool Locate(bool allowMissing, Fail fail, const BusyName* busy = nullptr,
                TFolderCache* folders = nullptr);
};

struct TSafeOutput::Impl {
    std::unique_ptr<TSourceFile::Impl> owned;  // At(): the target, located here
    const TSourceFile::Impl* source = nullptr;
    bool replacing = false;  // else a new file, with newMode less the umask
    mode_t newMode = 0;
    const OpenFolder* folder = nullptr;
    std::string name;
    std::string path;

    Fd fd;
    // The output open once more after its own descriptor was closed to take the name, where the
    // name is made durable by flushing the file (OpenFolder::NamesByFiles).
    Fd kept;
    bool unnamed = false;
    bool nameTaken = false;  // something was at `name` when the output was made
    bool completed = false;
    // What held `name` when the output was made, kept open until the output goes, so that its
    // blocks are freed by whoever closes the output and not by the rename that drops its name.
    // Closed before the rename on FUSE, which would keep it under a hidden name.
    Fd replaced;
    // The name the output has in the folder before it takes `name`; while it is not empty the
    // file exists under it, and it is removed unless it was renamed.
    std::string temporaryName;
    PendingFile pending;
    std::uint64_t written = 0;
    std::uint64_t sentToDisk = 0;
    std::optional<FileTime> modified;
    // Replacing with a backup: the name in `folder` the old file takes.
    std::string backupName;

    ~Impl();

    void Create(mode_t unnamedMode);
    // Owner, group and inode flags, before anything is written.
    void TakeOverFromSource();
    template <typename MakeName>
    void NameTemporary(MakeName make);
    // Times, owner, attributes and mode, all before the file has a name.
    void Finish();
    // Closes the output and gives it its name; the output must be on the disk already.
    void Place();
    bool LinkAsTarget();
    void PutInPlaceOfSource();
    // The old file, swapped out to `temporaryName`, takes `backupName`; else it is removed.
    bool KeepOldFile(int at);
    // Where names cannot be swapped: a second link to the old file at `backupName`.
    void LinkBackupOfSource(int at);
    // Makes the new name durable: flushes the folder, or the file after its rename where the
    // folder's flush does not reach the disk.
    void FlushName();
    [[noreturn]] void Changed() const;
};

void Step(FileStep step);

}  // namespace tarvelin
