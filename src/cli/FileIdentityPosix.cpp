/*
 * Identifies a file by its device and inode, so hard links to it compare equal.
 */
#include <sys/stat.h>

#include "FileIdentity.h"

namespace tarvelin::cli {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace tarvelin::cli
