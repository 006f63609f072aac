// What the end-to-end tests do to the window that a user cannot do through xdotool:
//   drop FILE...         drops the files on the running window, as the shell does
//   lock-machine-key     makes the settings' key under HKEY_LOCAL_MACHINE one that everyone may
//                        read and nobody may change, as it is for a standard user
//   unlock-machine-key   gives the key its full access back and removes it
// Exit status 0 when done.
#include <windows.h>
// <sddl.h> needs <windows.h> before it.
#include <sddl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DropNames.h"

namespace {

constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\Brantwick\\Tarvelin";

HWND FindMainWindow() {
    // The program may still be starting: 200 tries, 50 ms apart, allow it about ten seconds.
    for (int i = 0; i < 200; ++i) {
        if (const HWND window = ::FindWindowW(L"TarvelinMainForm", nullptr)) return window;
        ::Sleep(50);
    }
    return nullptr;
}

std::wstring Beside(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    // Keeps the last delimiter and replaces what follows it, which gives a full path whatever the
    // current folder is.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// The names go into shared memory, a hook is set on the window's thread, and a posted message
// makes that hook build the drop inside the window's own process. The order matters: the names and
// the event must exist before the message is posted, because the hook opens both by name.
int Drop(const std::vector<std::wstring>& files) {
    const HWND window = FindMainWindow();
    if (window == nullptr) return 1;
    std::wstring list;
    for (const std::wstring& file : files) list += file + L'\0';
    // The second NUL ends the list. Files "a" and "b" give a, NUL, b, NUL, NUL: five units, 10
    // bytes.
    list += L'\0';
    const DWORD bytes = static_cast<DWORD>(list.size() * sizeof(wchar_t));
    const HANDLE names = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                              sizeof(DropNames) + bytes, kDropNames);
    auto* shared = static_cast<DropNames*>(::MapViewOfFile(names, FILE_MAP_WRITE, 0, 0, 0));
    if (shared == nullptr) return 1;
    shared->bytes = bytes;
    std::memcpy(shared->names, list.data(), bytes);
    // Starts unsignalled and resets itself once a wait has succeeded.
    const HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, kDropDone);

    // A hook on another process's thread must live in a DLL, which the system then loads into that
    // process.
    const HMODULE hook = ::LoadLibraryW(Beside(L"tarvelin_drop_hook.dll").c_str());
    const auto proc = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void (*)()>(::GetProcAddress(hook, "GetMessageHook")));
    if (proc == nullptr) return 1;
    const HHOOK installed =
        ::SetWindowsHookExW(WH_GETMESSAGE, proc, hook, ::GetWindowThreadProcessId(window, nullptr));
    if (installed == nullptr) return 1;
    ::PostMessageW(window, ::RegisterWindowMessageW(kDropRequest), 0, 0);
    // Waits up to ten seconds. The hook and the shared names are released only afterwards, since
    // the window's process needs them until it has copied the list.
    const bool dropped = ::WaitForSingleObject(done, 10000) == WAIT_OBJECT_0;
    ::UnhookWindowsHookEx(installed);
    ::UnmapViewOfFile(shared);
    ::CloseHandle(names);
    ::CloseHandle(done);
    return dropped ? 0 : 1;
}

// Replaces the key's access list only; owner and group stay. The conversion allocates the
// descriptor, so it is freed here, and freeing the null left by a failed conversion does nothing.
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
    // Opens the key if it is already there and creates it otherwise.
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          &key, nullptr) != 0)
        return 1;
    // P shuts out entries inherited from the parent key, so the single entry, read access for
    // everyone, is all that applies.
    const bool locked = SetAccess(key, L"D:P(A;;KR;;;WD)");
    ::RegCloseKey(key);
    return locked ? 0 : 1;
}

int UnlockMachineKey() {
    HKEY key = nullptr;
    // WRITE_DAC is the only right asked for: the locked key grants nothing beyond reading, but its
    // owner may still change the access list. A key that cannot be opened is left to the removal
    // below.
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettingsKey, 0, WRITE_DAC, &key) == 0) {
        SetAccess(key, L"D:P(A;;KA;;;WD)");
        ::RegCloseKey(key);
    }
    const LSTATUS removed = ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSettingsKey);
    // A key that is already gone counts as success, so unlocking twice does no harm.
    return removed == 0 || removed == ERROR_FILE_NOT_FOUND ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    // The braces build the vector from the range of pointers after the command. Without a file,
    // drop falls through to the usage text and status 2.
    if (command == L"drop" && argc > 2) return Drop({argv + 2, argv + argc});
    if (command == L"lock-machine-key") return LockMachineKey();
    if (command == L"unlock-machine-key") return UnlockMachineKey();
    std::fputs("usage: drop FILE... | lock-machine-key | unlock-machine-key\n", stderr);
    return 2;
}
