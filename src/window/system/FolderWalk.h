#pragma once

#include <sys/stat.h>

#include <deque>
#include <string>

namespace tarvelin {

// Whom a file or folder of the settings may belong to: the effective user or root.
bool IsOwnedByUserOrRoot(const struct stat& st);
// Writable by anybody but its owner: by all, or by a group other than the user's private one.
bool IsWritableByOthers(const struct stat& st);

// Walks from folder to folder one name at a time, each opened relative to the one before, and
// follows only the links that the user (or root) made. What a name stands for is looked at once
// and then used through its descriptor, so that nobody can change it in between.
class FolderWalk {
  public:
    FolderWalk();
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    int Fd() const { return fd_; }
    int Release();
    // The folder's path without links, for the rare system without /proc/self/fd.
    const std::string& Path() const { return path_; }

    // Enters the folder `path` names, from the current one unless it is absolute. The last folder
    // must be private (the user's or root's, writable by nobody else), and with `allPrivate`
    // every one entered; missing ones are made, private to the user, with `mayCreate`. On the
    // way to a link's target the folders are only passed through; the target itself must pass
    // where the link had to.
    bool Enter(const std::string& path, bool allPrivate, bool mayCreate);

    // Follows `name` in the current folder through the user's links to the file it finally
    // names, entering that file's folder, which must be private; true also when no such file
    // exists yet.
    bool FindFile(std::string& name);

  private:
    struct Step {
        std::string name;
        bool mustBePrivate;
        bool mayCreate;
    };

    bool Restart();
    bool CurrentIsPrivate() const;
    bool Take(const Step& step, std::deque<Step>& steps);
    bool Follow(const Step& step, const struct stat& link, std::deque<Step>& steps);

    int fd_;
    std::string path_;
    int links_ = 0;
};

}  // namespace tarvelin
