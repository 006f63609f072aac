#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvelin {

// The folder that holds this user's settings file, opened one name at a time and then used only
// through its descriptor, so that nobody else can change what it stands for.
//
// The configuration folder and every folder from it to the file must belong to the effective
// user (or root) and be writable by nobody else, and the file must be the user's own, readable and
// writable by them alone. A symbolic link on the way is followed only when it belongs to the user
// (or root) and what it names passes the same test: the user's own links into a folder of
// dotfiles work; a link that somebody else planted is never followed.
class SettingsFolder {
  public:
    // `relativeFile` is the file's name below `configFolder`, folders separated by "/". Folders
    // that are missing are made, private to the user. None when the file may not be used.
    static std::optional<SettingsFolder> Open(const std::string& configFolder,
                                              const std::string& relativeFile);
    ~SettingsFolder();
    SettingsFolder(SettingsFolder&& other) noexcept;
    SettingsFolder& operator=(SettingsFolder&&) = delete;
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    int Fd() const { return fd_; }
    // A path by which code that takes only paths reaches `name` in exactly this folder.
    std::string PathOf(const std::string& name) const { return prefix_ + name; }

    // The file's bytes; empty when it does not exist; none when it may not be used (see above),
    // holds more than `largest` bytes, or cannot be read.
    std::optional<std::string> ReadFile(std::size_t largest) const;
    // Puts `bytes` in the file's place: written to a private file beside it, flushed to the disk
    // and renamed over it, the folder flushed too. False on any failure; the file is then as it
    // was and nothing is left beside it.
    bool ReplaceFile(std::string_view bytes) const;

    // Makes a file of its own in this folder, private to the user, holding `bytes`; its name, or
    // none. The caller removes it (RemoveFile).
    std::optional<std::string> CreateScratchFile(std::string_view bytes) const;
    void RemoveFile(const std::string& name) const;
    // The bytes of `name` in this folder, a file of this program's own making.
    std::optional<std::string> ReadScratchFile(const std::string& name) const;

    // The lock that copies of the program hold while they read or replace the file: a lock file
    // beside it, which the kernel frees when its holder ends, however it ends.
    class Lock {
      public:
        explicit Lock(int fd) : fd_(fd) {}
        ~Lock();
        Lock(Lock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
        Lock& operator=(Lock&&) = delete;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        int fd_;
    };
    // Waits up to `wait` for the lock. None when another copy holds it that long, or when the
    // lock file cannot be made or is not a plain file of the user's.
    std::optional<Lock> TakeLock(std::chrono::milliseconds wait) const;

  private:
    SettingsFolder(int fd, std::string prefix, std::string fileName, std::string ownName);

    int fd_;
    // PathOf's folder part, ending in "/".
    std::string prefix_;
    // The file's name in this folder: the settings file's own, or the one its link names.
    std::string fileName_;
    // The settings file's own name, which the lock and scratch files are named after.
    std::string ownName_;
};

}  // namespace tarvelin
