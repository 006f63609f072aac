#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "InputFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/WinStrings.h"

namespace tarvelin::cli {

InputFile::InputFile(const std::string& path, Accept accept) {
    // No sharing: while another program has the file open, it is not ours to read.
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw EFOpenError(path, SystemErrorText(::GetLastError()));
    // A device (CON, NUL, a serial port) or a pipe could block or never end.
    const DWORD type = ::GetFileType(handle);
    if (type != FILE_TYPE_DISK &&
        !(accept == Accept::RegularFileOrPipe && type == FILE_TYPE_PIPE)) {
        ::CloseHandle(handle);
        throw EFOpenError(path, accept == Accept::RegularFile ? "not a regular file"
                                                              : "not a regular file or a pipe");
    }
    // From here the descriptor owns the handle.
    fd_ = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd_ < 0) {
        ::CloseHandle(handle);
        throw EFOpenError(path);
    }
}

InputFile::~InputFile() { ::_close(fd_); }

}  // namespace tarvelin::cli
