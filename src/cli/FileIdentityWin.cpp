/*
 * Identifies a file by its volume serial number and file index, read through a briefly opened
 * handle. Backup semantics let that open succeed on folders too.
 */
#include <windows.h>

#include "FileIdentity.h"
#include "engine/io/WinStrings.h"

namespace tarvelin::cli {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    // Attributes only, sharing everything: looking must not stand in anyone's way.
    const HANDLE handle =
        ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (!known) return std::nullopt;
    // The two 32-bit halves make one index: high 1 and low 2 give 4294967298.
    return FileIdentity{info.dwVolumeSerialNumber,
                        (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace tarvelin::cli
