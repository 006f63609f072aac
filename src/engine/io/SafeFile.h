#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tarvelin {

class TMemoryStream;

// A file's last modification time, exactly as the system keeps it.
struct FileTime {
#ifdef _WIN32
    std::uint64_t ticks = 0;  // a FILETIME: 100 ns since 1601
#else
    std::int64_t seconds = 0;
    long nanoseconds = 0;
#endif
};

// One name in one folder, the folder known by what it is rather than by its path: the names that
// outputs of a batch will take, and the names that opening a file looks at.
struct NameInFolder {
    std::uint64_t device = 0;
    std::uint64_t folder = 0;
    std::string name;
    bool operator==(const NameInFolder&) const = default;
};

struct NameInFolderHash {
    std::size_t operator()(const NameInFolder& entry) const;
};

// Answers whether a name is about to be changed by an output that has not yet taken its place.
using BusyName = std::function<bool(const NameInFolder&)>;

// A folder as a walk of it found it (tarvelin-cli's --recursive): where, in the path of each file
// the walk found, the names below the folder begin, and what the folder was then (device and
// inode, or volume and file index).
struct WalkedFolder {
    std::size_t below = 0;
    std::uint64_t device = 0;
    std::uint64_t folder = 0;
    bool operator==(const WalkedFolder&) const = default;
};

// The path of a file to open, and for a file found by a walk, the folder walked. Such a file is
// opened only as the walk found it: the start of its path must still lead to the folder walked
// (it may be a link, as the user named it), and below it no link is followed, neither in the
// folders on the way nor at the file's own name. What else its path leads to is refused with the
// system's reason, or as changed.
struct SourcePath {
    SourcePath(std::string path) : path(std::move(path)) {}
    SourcePath(const char* path) : path(path) {}
    SourcePath(std::string path, std::optional<WalkedFolder> walked)
        : path(std::move(path)), walked(walked) {}

    std::string path;
    std::optional<WalkedFolder> walked;
};

// The folders a run's files lie in, each opened once for all its files: the folder part of a
// file's path leads to what it led to the first time. The last few folders are kept. Safe from
// any thread.
class TFolderCache {
  public:
    TFolderCache();
    ~TFolderCache();
    TFolderCache(const TFolderCache&) = delete;
    TFolderCache& operator=(const TFolderCache&) = delete;

    struct Impl;

  private:
    friend class TSourceFile;
    std::unique_ptr<Impl> impl_;
};

// A file opened to be converted. The links of its name are resolved once, here: reading it, the
// output beside it and the replacement of it all work on what was opened then, never on the
// path again, so that nobody can redirect them by renaming or linking in between.
class TSourceFile {
  public:
    // EFOpenError (with the reason) when it cannot be opened or is not a regular file: a folder,
    // a pipe or a device could block or never end.
    // With `folders`, the folder of the path is taken from there.
    explicit TSourceFile(const SourcePath& source, TFolderCache* folders = nullptr);
    // The same, unless one of the names on the way to the file (the entry itself, each link,
    // the file's own name) is `busy`: then nothing stays open and the result is empty, so that
    // a batch can first put its pending outputs in place and then open the file as it is then.
    // With `folders`, the folder of the path is taken from there.
    static std::optional<TSourceFile> OpenUnlessBusy(const SourcePath& source, const BusyName& busy,
                                                     TFolderCache* folders = nullptr);
    ~TSourceFile();
    TSourceFile(TSourceFile&&) noexcept;
    TSourceFile& operator=(TSourceFile&&) noexcept;

    const std::string& Path() const;
    // The modification time the file had when it was opened.
    FileTime Modified() const;
    // Its size when it was opened.
    std::uint64_t Size() const;
    // The name TSafeOutput::Replacing will take (the file's own, where the links lead), or with
    // `suffix` the one its backup will (TSafeOutput::KeepBackup); and the one TSafeOutput::Beside
    // will take with `suffix`.
    NameInFolder ReplacedName(const std::string& suffix = "") const;
    NameInFolder NameBeside(const std::string& suffix) const;
    // Reads up to `size` bytes from `offset` into `into` and returns how many it read: fewer only
    // where the file ends (a file that grew is read on). Several threads may read at once.
    // EReadError with the system's reason, or with kCutShort when the file ends before the size
    // it had when it was opened (another program cut it short).
    std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size) const;
    // Ends the reading, once every read has returned: EReadError(kChangedWhileConverted) when
    // another program wrote to the file since it was opened (its size or times show it), since
    // what was read may then be a torn mix of old and new. On Windows it also closes the file,
    // which the replacement needs.
    void FinishReading();
    // Replaces the content of `out` with the whole file, rewinds it and finishes the reading.
    // Errors as ReadAt and FinishReading; EOutOfMemory when the buffer cannot grow.
    void ReadAll(TMemoryStream& out);

    struct Impl;

  private:
    explicit TSourceFile(std::unique_ptr<Impl> impl);
    friend class TSafeOutput;
    std::unique_ptr<Impl> impl_;
};

// An output that is written privately and takes its name only once it is complete and on the
// disk: the name holds its old content or all of the new, never a torn mix, also after a power
// cut. Until Commit succeeds, every failure leaves the name as it was and nothing else behind.
// It may be made while its source is still being read, and written as the source is read and
// converted; the source must outlive it and have finished its reading (FinishReading) before it
// is completed (on Windows the source is open with no sharing until then).
class TSafeOutput {
  public:
    // Will replace `source` itself, keeping its owner (where allowed) and group, its permission
    // bits, ACL and extended attributes. A read-only source, or one with several hard links
    // (which replacing would split), is refused with EFCreateError. Commit refuses with
    // EFCreateError(kChangedWhileConverted) when the name no longer holds the very file that
    // was read, as it was read, and leaves whatever it now holds as it is.
    static TSafeOutput Replacing(const TSourceFile& source);
    // A new file beside the source's entry (in the folder of the path as given, which is where
    // a link lies, not where it leads), named as the entry followed by `suffix`. Like a copy
    // made by `cp`: the source's permission bits less the umask (no set-id bits, and no more
    // for the group than the source's ACL grants it), owned by whoever runs the program. A
    // link at that name is replaced as a name and never followed; a read-only or hard-linked
    // file, a folder or any other kind of file there is refused with EFCreateError.
    static TSafeOutput Beside(const TSourceFile& source, const std::string& suffix);
    // The output for a file that has not been read: `path` is resolved through its links (which
    // stay links; a dangling one gets its target created); an existing file is replaced as by
    // Replacing, keeping what it carries, and a new one gets 0666 less the umask.
    static TSafeOutput At(const std::string& path);

    ~TSafeOutput();
    TSafeOutput(TSafeOutput&&) noexcept;
    TSafeOutput& operator=(TSafeOutput&&) noexcept;

    // The path the output is reported under: the source's, or the source's with the suffix.
    const std::string& Path() const;
    // The output gets this modification time, set on it after its last write and before it
    // takes its name.
    void KeepModificationTime(const FileTime& modified);
    // Replacing only: the old file is kept under its name followed by `suffix`, in its folder,
    // as it was (its own inode, with everything it carries), instead of being removed. Whatever
    // has that name is replaced as a name (a link is never followed); a folder or any other kind
    // of file there is refused with EFCreateError before anything changes. Where the backup
    // cannot take its name, Commit puts the old file back and fails.
    void KeepBackup(const std::string& suffix);
    // Appends bytes; may be called any number of times. EWriteError with the reason.
    void Write(const char* data, std::size_t size);
    // Ends the writing: gives the output its modification time, owner, attributes and mode, and
    // sends what is still in memory on its way to the disk. Commit does it where it was not done
    // before; a batch does it for each output as it is finished (OutputBatch.h).
    void Complete();
    // Flushes the output to the disk, puts it in its place and flushes the folder.
    void Commit();
    // The name the output will take.
    NameInFolder Target() const;

    struct Impl;

  private:
    explicit TSafeOutput(std::unique_ptr<Impl> impl);
    friend struct OutputStage;
    std::unique_ptr<Impl> impl_;
};

// Writes `size` bytes to `path` through TSafeOutput::At, with `modified` as its modification
// time where given.
void WriteFileSafely(const std::string& path, const char* data, std::size_t size,
                     const FileTime* modified = nullptr);

// Reads the whole file into `out` (see TSourceFile); with `modified`, also the modification time
// it had when it was opened.
void ReadWholeFile(const std::string& path, TMemoryStream& out, FileTime* modified = nullptr);

}  // namespace tarvelin
