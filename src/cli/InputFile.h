#pragma once

#include <string>

namespace tarvelin::cli {

// A file opened for reading it in blocks, as the conversion would open it: only a regular file
// (a folder, a pipe or a device could block or never end), on Windows with no sharing.
// EFOpenError when it cannot be opened or is no regular file.
class InputFile {
  public:
    // A list of names may also come through a pipe ("<(find -print0)", a FIFO), which is then
    // read to its end, waiting for its writer.
    enum class Accept { RegularFile, RegularFileOrPipe };

    explicit InputFile(const std::string& path, Accept accept = Accept::RegularFile);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int Descriptor() const { return fd_; }

  private:
    int fd_ = -1;
};

}  // namespace tarvelin::cli
