#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InputFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"

namespace tarvelin::cli {

InputFile::InputFile(const std::string& path) {
    // O_NONBLOCK so that naming a FIFO cannot hang in open(); a regular file ignores it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) throw EFOpenError(path, LastSystemError());
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw EFOpenError(path, "not a regular file");
    }
}

InputFile::~InputFile() { ::close(fd_); }

}  // namespace tarvelin::cli
