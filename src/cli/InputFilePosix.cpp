#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "InputFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/FileOps.h"

namespace tarvelin::cli {

namespace {
bool Accepted(const struct stat& st, InputFile::Accept accept) {
    return S_ISREG(st.st_mode) ||
           (accept == InputFile::Accept::RegularFileOrPipe && S_ISFIFO(st.st_mode));
}
}  // namespace

InputFile::InputFile(const std::string& path, Accept accept) {
    const char* notAccepted =
        accept == Accept::RegularFile ? "not a regular file" : "not a regular file or a pipe";
    // O_NONBLOCK so that naming a FIFO cannot hang in open(); a regular file ignores it. A pipe
    // that is wanted is opened to wait for its writer (without one, it would read as empty),
    // and only once it is seen to be one, so that no device is opened.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    struct stat st;
    if (accept == Accept::RegularFileOrPipe && ::stat(path.c_str(), &st) == 0) {
        if (!Accepted(st, accept)) throw EFOpenError(path, notAccepted);
        if (S_ISFIFO(st.st_mode)) flags &= ~O_NONBLOCK;
    }
    fd_ = ::open(path.c_str(), flags);
    if (fd_ < 0) throw EFOpenError(path, LastSystemError());
    if (::fstat(fd_, &st) != 0 || !Accepted(st, accept)) {
        ::close(fd_);
        throw EFOpenError(path, notAccepted);
    }
}

InputFile::~InputFile() { ::close(fd_); }

}  // namespace tarvelin::cli
