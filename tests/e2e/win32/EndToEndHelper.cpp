// What the end-to-end tests do to the window that a user cannot do through xdotool:
//   drop FILE...         drops the files on the running window, as the shell does
//   where CAPTION        writes where on the screen the centre of the window's control with that
//                        caption is, as "X Y"
//   checked CAPTION      writes 1 when the window's check box with that caption is checked, else 0
//   where-close-box      the same for the close box of the window's caption, where the program
//                        draws its caption itself (the window manager does not)
//   watch-status TEXT    writes "watching" once it watches the status bar, then "seen" once the
//                        window gives the bar a text that begins with TEXT; status 1 if that
//                        takes over a minute
//   convert-in-window PROGRAM FOLDER
//                        starts the window program in FOLDER, lists the folder's files by Add
//                        (its pattern: the folder's *.*, unless the settings have another),
//                        converts them by Start, and closes the window once the run is over;
//                        for the benchmark of the window against tarvelin-cli
//   list-in-window PROGRAM FOLDER
//                        the same without Start
//   lock-machine-key     makes the settings' key under HKEY_LOCAL_MACHINE one that everyone may
//                        read and nobody may change, as it is for a standard user
//   unlock-machine-key   gives the key its full access back and removes it
// Exit status 0 when done.
#include <windows.h>
// <sddl.h> needs <windows.h> before it.
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "DropNames.h"

namespace {

constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\Brantwick\\Tarvelin";

// A pipe, not a console: each line must reach the reader as soon as it is written.
void WriteLine(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Within the deadline the end-to-end tests give a loaded machine (two minutes).
HWND FindMainWindow() {
    for (int i = 0; i < 2400; ++i) {
        if (const HWND window = ::FindWindowW(L"TarvelinMainForm", nullptr)) return window;
        ::Sleep(50);
    }
    return nullptr;
}

std::wstring Beside(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// Runs `proc` of the hook library beside this helper as a hook of `type` on the window's thread.
HHOOK HookWindowThread(HWND window, int type, const char* proc) {
    const HMODULE hook = ::LoadLibraryW(Beside(L"tarvelin_drop_hook.dll").c_str());
    const auto function =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(::GetProcAddress(hook, proc)));
    if (function == nullptr) return nullptr;
    return ::SetWindowsHookExW(type, function, hook, ::GetWindowThreadProcessId(window, nullptr));
}

int Drop(const std::vector<std::wstring>& files) {
    const HWND window = FindMainWindow();
    if (window == nullptr) return 1;
    std::wstring list;
    for (const std::wstring& file : files) list += file + L'\0';
    list += L'\0';
    const DWORD bytes = static_cast<DWORD>(list.size() * sizeof(wchar_t));
    const HANDLE names = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              sizeof(DropNames) + bytes, kDropNames);
    auto* shared = static_cast<DropNames*>(::MapViewOfFile(names, FILE_MAP_WRITE, 0, 0, 0));
    if (shared == nullptr) return 1;
    shared->bytes = bytes;
    std::memcpy(shared->names, list.data(), bytes);
    const HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, kDropDone);

    const HHOOK installed = HookWindowThread(window, WH_GETMESSAGE, "GetMessageHook");
    if (installed == nullptr) return 1;
    ::PostMessageW(window, ::RegisterWindowMessageW(kDropRequest), 0, 0);
    const bool dropped = ::WaitForSingleObject(done, 10000) == WAIT_OBJECT_0;
    ::UnhookWindowsHookEx(installed);
    ::UnmapViewOfFile(shared);
    ::CloseHandle(names);
    ::CloseHandle(done);
    return dropped ? 0 : 1;
}

struct FoundControl {
    const std::wstring& caption;
    HWND window = nullptr;
};

BOOL CALLBACK FindCaption(HWND window, LPARAM found) {
    auto& control = *reinterpret_cast<FoundControl*>(found);
    wchar_t caption[256] = {};
    ::GetWindowTextW(window, caption, 256);
    if (control.caption != caption) return TRUE;
    control.window = window;
    return FALSE;
}

HWND FindControl(HWND window, const std::wstring& caption) {
    FoundControl found{caption};
    ::EnumChildWindows(window, FindCaption, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

int Where(const std::wstring& caption) {
    const HWND window = FindMainWindow();
    const HWND control = window != nullptr ? FindControl(window, caption) : nullptr;
    RECT place{};
    if (control == nullptr || !::GetWindowRect(control, &place)) return 1;
    const std::string centre = std::to_string((place.left + place.right) / 2) + " " +
                               std::to_string((place.top + place.bottom) / 2);
    WriteLine(centre.c_str());
    return 0;
}

int Checked(const std::wstring& caption) {
    const HWND window = FindMainWindow();
    const HWND control = window != nullptr ? FindControl(window, caption) : nullptr;
    if (control == nullptr) return 1;
    DWORD_PTR state = 0;
    ::SendMessageTimeoutW(control, BM_GETCHECK, 0, 0, SMTO_NORMAL, 60000, &state);
    WriteLine(state == BST_CHECKED ? "1" : "0");
    return 0;
}

int WhereCloseBox() {
    const HWND window = FindMainWindow();
    RECT frame{};
    if (window == nullptr || !::GetWindowRect(window, &frame)) return 1;
    const auto closeBoxAt = [window](int x, int y) {
        DWORD_PTR hit = HTNOWHERE;
        ::SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, 60000, &hit);
        return hit == HTCLOSE;
    };
    // Looked for from the top right along the caption, wherever the system puts it at this size;
    // then the middle of the box.
    for (int y = frame.top; y < frame.top + 64 && y < frame.bottom; ++y)
        for (int x = frame.right - 1; x > frame.right - 128 && x > frame.left; --x) {
            if (!closeBoxAt(x, y)) continue;
            int left = x;
            while (left > frame.left && closeBoxAt(left - 1, y)) --left;
            int bottom = y;
            while (bottom < frame.bottom && closeBoxAt(x, bottom + 1)) ++bottom;
            WriteLine(
                (std::to_string((left + x) / 2) + " " + std::to_string((y + bottom) / 2)).c_str());
            return 0;
        }
    return 1;
}

int WatchStatus(const std::wstring& text) {
    const HWND window = FindMainWindow();
    if (window == nullptr || text.size() >= std::size(WatchedStatus{}.text)) return 1;
    const HANDLE watched = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                sizeof(WatchedStatus), kWatchedStatus);
    auto* shared = static_cast<WatchedStatus*>(::MapViewOfFile(watched, FILE_MAP_WRITE, 0, 0, 0));
    if (shared == nullptr) return 1;
    std::wmemcpy(shared->text, text.c_str(), text.size() + 1);
    const HANDLE seen = ::CreateEventW(nullptr, TRUE, FALSE, kStatusSeen);
    const HHOOK installed = HookWindowThread(window, WH_CALLWNDPROC, "CallWndProcHook");
    if (installed == nullptr) return 1;
    // A message sent through the hook loads its library into the window's process now, not at
    // the moment that counts.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored);
    WriteLine("watching");
    const bool wasSeen = ::WaitForSingleObject(seen, 60000) == WAIT_OBJECT_0;
    if (wasSeen) WriteLine("seen");
    ::UnhookWindowsHookEx(installed);
    ::UnmapViewOfFile(shared);
    ::CloseHandle(watched);
    ::CloseHandle(seen);
    return wasSeen ? 0 : 1;
}

std::wstring ControlText(HWND control) {
    wchar_t text[256] = {};
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                          60000, &ignored);
    return text;
}

int UseWindow(const std::wstring& program, const std::wstring& folder, bool convert) {
    std::wstring command = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &process))
        return 1;
    ::CloseHandle(process.hThread);
    ::WaitForInputIdle(process.hProcess, 60000);
    const HWND window = FindMainWindow();
    const HWND add = window != nullptr ? FindControl(window, L"&Add") : nullptr;
    const HWND begin = window != nullptr ? FindControl(window, L"&Start Conversion") : nullptr;
    if (add == nullptr || begin == nullptr) return 1;
    // Each click returns once the window has handled it: the files are listed, the run started.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(add, BM_CLICK, 0, 0, SMTO_NORMAL, 600000, &ignored);
    if (convert) {
        ::SendMessageTimeoutW(begin, BM_CLICK, 0, 0, SMTO_NORMAL, 600000, &ignored);
        while (ControlText(begin) != L"&Start Conversion") ::Sleep(5);
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = ::WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    ::CloseHandle(process.hProcess);
    return ended ? 0 : 1;
}

bool SetAccess(HKEY key, const wchar_t* sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const bool done = ::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                          sddl, SDDL_REVISION_1, &descriptor, nullptr) &&
                      ::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == 0;
    ::LocalFree(descriptor);
    return done;
}

int LockMachineKey() {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) != 0)
        return 1;
    const bool locked = SetAccess(key, L"D:P(A;;KR;;;WD)");
    ::RegCloseKey(key);
    return locked ? 0 : 1;
}

int UnlockMachineKey() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, WRITE_DAC, &key) == 0) {
        SetAccess(key, L"D:P(A;;KA;;;WD)");
        ::RegCloseKey(key);
    }
    const LSTATUS removed = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSettingsKey);
    return removed == 0 || removed == ERROR_FILE_NOT_FOUND ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"drop" && argc > 2) return Drop({argv + 2, argv + argc});
    if (command == L"where" && argc == 3) return Where(argv[2]);
    if (command == L"checked" && argc == 3) return Checked(argv[2]);
    if (command == L"where-close-box" && argc == 2) return WhereCloseBox();
    if (command == L"watch-status" && argc == 3) return WatchStatus(argv[2]);
    if (command == L"convert-in-window" && argc == 4) return UseWindow(argv[2], argv[3], true);
    if (command == L"list-in-window" && argc == 4) return UseWindow(argv[2], argv[3], false);
    if (command == L"lock-machine-key") return LockMachineKey();
    if (command == L"unlock-machine-key") return UnlockMachineKey();
    std::fputs(
        "usage: drop FILE... | where CAPTION | checked CAPTION | where-close-box | "
        "watch-status TEXT | "
        "convert-in-window PROGRAM FOLDER | list-in-window PROGRAM FOLDER | lock-machine-key | "
        "unlock-machine-key\n",
        stderr);
    return 2;
}
