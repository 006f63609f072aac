#pragma once

#include <functional>
#include <string>

#include "engine/io/SafeFile.h"

namespace tarvelin::cli {

// What a walk of a folder finds, in the order it finds it.
struct TreeVisitor {
    // A regular file under the folder, named by the folder's path, "/" and the names below it,
    // with the folder as the walk found it: it is to be opened only there (SourcePath).
    std::function<void(const SourcePath& file)> file;
    // A folder under it that could not be read, and the system's reason.
    std::function<void(const std::string& path, const std::string& reason)> failed;
};

// Walks the folder `root` names: in each folder the entries in the byte order of their names,
// each subfolder's files where its name falls. Symbolic links are left alone (no link to a folder
// is followed, and a link to a file is not the tree's own), and so are the folders .git, .hg and
// .svn, and everything that is neither a regular file nor a folder. Folders of another file
// system than `root`'s are not entered unless `crossFileSystems`.
void WalkTree(const std::string& root, bool crossFileSystems, const TreeVisitor& visit);

}  // namespace tarvelin::cli
