#include <windows.h>

#include "PendingFiles.h"

namespace tarvelin {

void RemoveTemporaryName(int, const void* name) {
    const auto path = static_cast<const wchar_t*>(name);
    // The temporary file is hidden; a hidden file can be deleted all the same.
    ::DeleteFileW(path);
}

// Console control handlers run on a thread of their own and never interrupt this one.
void HoldInterrupts(bool) {}

void PauseBriefly() { ::Sleep(1); }

}  // namespace tarvelin
