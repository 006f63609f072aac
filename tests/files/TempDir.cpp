/*
 * Gives tests a folder of their own and plain byte access to files. The constructor creates the
 * folder under a unique name, which path_ keeps for the other members, and the destructor removes
 * it with its content. ReadBytes and WriteBytes throw when they fail, so a broken setup is not
 * taken for a result.
 */
#include "TempDir.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tarvelin::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarvelin-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's, hence the modifiable string.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // Errors are dropped because an exception leaving a destructor would end the test program.
    std::error_code ignored;
    // Give back write and search rights that a test took away, or the removal fails.
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        // chmod follows links, so a link to a folder elsewhere is skipped. Rights come back before
        // the iterator steps into the folder.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(path_.c_str(), 0700);
    fs::remove_all(path_, ignored);
}

std::vector<std::string> TempDir::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat looks at the link itself, so a dangling one still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace tarvelin::test
