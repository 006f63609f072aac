#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::test {

// A fresh folder of its own for each test, removed with everything in it afterwards.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

    // Writes `bytes` exactly to `name` inside the folder and returns the full path.
    std::string Write(std::string_view name, std::string_view bytes) const;
    // Names in the folder, sorted, hidden ones included: shows left-over temporary files.
    std::vector<std::string> Names() const;

  private:
    std::string path_;
};

// Byte-exact file access; both throw when the file cannot be written or read.
void WriteBytes(const std::string& path, std::string_view bytes);
std::string ReadBytes(const std::string& path);
// True also for a link that points nowhere: the link itself is what a test looks for.
bool Exists(const std::string& path);

}  // namespace tarvelin::test
