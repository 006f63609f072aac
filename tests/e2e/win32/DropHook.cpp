// Loaded into the window's process by the end-to-end helper's message hooks: there it makes a
// drop of the names the helper left in shared memory, as the shell makes one in the process it
// drops on (a drop handle is memory of the process that reads it), and posts it to the window;
// and it tells the helper when the status bar is given a text that begins with the one the helper
// waits for, which no other process can read from the bar.
#include <windows.h>
// <shlobj.h> needs <windows.h> before it.
#include <shlobj.h>
// <commctrl.h> needs <windows.h> before it.
#include <commctrl.h>

#include <cstring>
#include <cwchar>

#include "DropNames.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK
    GetMessageHook(int code, WPARAM removed, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removed == PM_REMOVE &&
        message->message == ::RegisterWindowMessageW(kDropRequest)) {
        const HANDLE names = ::OpenFileMappingW(FILE_MAP_READ, FALSE, kDropNames);
        const auto* shared =
            static_cast<const DropNames*>(::MapViewOfFile(names, FILE_MAP_READ, 0, 0, 0));
        if (shared != nullptr) {
            const HGLOBAL memory =
                ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + shared->bytes);
            auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
            drop->pFiles = sizeof(DROPFILES);
            drop->pt = {20, 40};
            drop->fWide = TRUE;
            std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), shared->names,
                        shared->bytes);
            ::GlobalUnlock(memory);
            ::PostMessageW(message->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
            ::UnmapViewOfFile(shared);
        }
        if (names != nullptr) ::CloseHandle(names);
        if (const HANDLE done = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, kDropDone)) {
            ::SetEvent(done);
            ::CloseHandle(done);
        }
    }
    return ::CallNextHookEx(nullptr, code, removed, lParam);
}

// Sees every message sent to a window of the hooked thread before it gets there, the status
// bar's new texts among them.
extern "C" __declspec(dllexport) LRESULT CALLBACK
    CallWndProcHook(int code, WPARAM sentByThisThread, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == SB_SETTEXTW && message->lParam != 0) {
        const HANDLE watched = ::OpenFileMappingW(FILE_MAP_READ, FALSE, kWatchedStatus);
        const auto* wanted =
            static_cast<const WatchedStatus*>(::MapViewOfFile(watched, FILE_MAP_READ, 0, 0, 0));
        if (wanted != nullptr) {
            const std::size_t length = std::wcslen(wanted->text);
            if (std::wcsncmp(wanted->text, reinterpret_cast<const wchar_t*>(message->lParam),
                             length) == 0)
                if (const HANDLE seen = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, kStatusSeen)) {
                    ::SetEvent(seen);
                    ::CloseHandle(seen);
                }
            ::UnmapViewOfFile(wanted);
        }
        if (watched != nullptr) ::CloseHandle(watched);
    }
    return ::CallNextHookEx(nullptr, code, sentByThisThread, lParam);
}
