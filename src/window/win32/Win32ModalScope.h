#pragma once

#include <windows.h>

namespace tarvelin {

// Marks the time one of the program's own modal loops runs: a message box or the open dialog.
// A close request that arrives meanwhile waits for the loop's end, because the box may be
// answering a worker's call, and closing waits for the worker. Main thread only.
class Win32ModalScope {
  public:
    Win32ModalScope();
    ~Win32ModalScope();
    Win32ModalScope(const Win32ModalScope&) = delete;
    Win32ModalScope& operator=(const Win32ModalScope&) = delete;

    static bool Active();
    // Posts WM_CLOSE to `window` once the last modal loop has ended.
    static void CloseAfterwards(HWND window);
};

}  // namespace tarvelin
