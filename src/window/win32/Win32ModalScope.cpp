/*
 * Counts nested modal scopes and keeps at most one window to close, which the outermost scope's
 * end posts WM_CLOSE to and then forgets.
 */
#include "Win32ModalScope.h"

namespace tarvelin {

namespace {
int depth = 0;
HWND closeWhenDone = nullptr;
}  // namespace

Win32ModalScope::Win32ModalScope() { ++depth; }

Win32ModalScope::~Win32ModalScope() {
    if (--depth > 0 || closeWhenDone == nullptr) return;
    ::PostMessageW(closeWhenDone, WM_CLOSE, 0, 0);
    closeWhenDone = nullptr;
}

bool Win32ModalScope::Active() { return depth > 0; }

void Win32ModalScope::CloseAfterwards(HWND window) { closeWhenDone = window; }

}  // namespace tarvelin
