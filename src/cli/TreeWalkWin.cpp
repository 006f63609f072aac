#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FileIdentity.h"
#include "TreeWalk.h"

namespace tarvelin::cli {

namespace {

bool IsSkippedFolder(const std::u8string& name) {
    return name == u8".git" || name == u8".hg" || name == u8".svn";
}

std::string Joined(const std::string& folder, const std::string& name) {
    return folder + (folder.ends_with('\\') || folder.ends_with('/') ? "" : "\\") + name;
}

// Names are UTF-8 inside the program. A folder is another volume only through a mount point,
// a reparse point like any link, which is left alone: so no walk leaves the volume it began on.
void Folder(const std::filesystem::path& folder, const std::string& path,
            const WalkedFolder& walked, const TreeVisitor& visit) {
    std::error_code error;
    std::vector<std::filesystem::directory_entry> entries;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        entries.push_back(*it);
    if (error) visit.failed(path, error.message());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename().u8string() < b.path().filename().u8string();
    });
    for (const auto& entry : entries) {
        const std::filesystem::file_status status = entry.symlink_status(error);
        if (error) continue;
        const std::u8string name = entry.path().filename().u8string();
        const std::string child = Joined(path, std::string(name.begin(), name.end()));
        if (std::filesystem::is_regular_file(status)) {
            visit.file({child, walked});
        } else if (std::filesystem::is_directory(status) && !IsSkippedFolder(name)) {
            Folder(entry.path(), child, walked, visit);
        }
    }
}

}  // namespace

void WalkTree(const std::string& root, bool, const TreeVisitor& visit) {
    // What the folder is as the walk begins: its files are opened only while it still is.
    const auto identity = IdentityOf(root);
    const WalkedFolder walked{Joined(root, "").size(), identity ? identity->first : 0,
                              identity ? identity->second : 0};
    Folder(std::filesystem::path(std::u8string(root.begin(), root.end())), root, walked, visit);
}

}  // namespace tarvelin::cli
