#include "JustOne32Win.h"

#include <sddl.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

// How long a new copy waits for the first one to show its window, which it does only once its
// settings and files are loaded; a copy that never does must not hold this one up for longer.
constexpr auto kReachTimeout = std::chrono::seconds(3);

enum State : LONG { kStarting = 0, kRunning = 1, kClosing = 2 };

// The user's security identifier as text ("S-1-5-21-..."), empty when it cannot be read.
std::wstring UserSid() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    HandleCloser closeToken(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> buffer(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return {};
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    std::wstring sid = text;
    ::LocalFree(text);
    return sid;
}

// Object names are compared without regard to case, titles with it: the name carries a hash of
// the title's exact bytes.
std::wstring TitleHash(const std::string& title) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : title) hash = (hash ^ c) * 1099511628211ull;
    wchar_t text[17];
    for (int i = 15; i >= 0; --i, hash >>= 4) text[i] = L"0123456789abcdef"[hash & 15];
    text[16] = L'\0';
    return text;
}

void BringToFront(HWND window) {
    if (::IsIconic(window)) ::ShowWindowAsync(window, SW_RESTORE);
    ::SetForegroundWindow(window);
}

}  // namespace

struct TJustOne32::Shared {
    volatile LONG state;
    DWORD processId;
    std::uint64_t window;  // a window handle, the same number in 32 and 64 bits
};

std::string DefaultApplicationTitle(const std::string& executableFileName) {
    std::string name = executableFileName.substr(executableFileName.find_last_of("\\/") + 1);
    std::wstring title = Utf8ToWide(name.substr(0, name.find('.')));
    if (title.size() > 1) {
        const std::size_t first = IS_HIGH_SURROGATE(title[0]) ? 2 : 1;
        if (title.size() > first)
            ::CharLowerBuffW(title.data() + first, static_cast<DWORD>(title.size() - first));
    }
    return WideToUtf8(title);
}

TJustOne32::TJustOne32(HWND window, const std::string& title) {
    const std::wstring name = L"Local\\Tarvelin-instance-" + UserSid() + L"-" + TitleHash(title);
    const auto deadline = std::chrono::steady_clock::now() + kReachTimeout;
    for (;;) {
        const Outcome outcome =
            TryToBeFirst(name, window, std::chrono::steady_clock::now() > deadline);
        if (outcome != Outcome::TryAgain) {
            previous_ = outcome == Outcome::AnotherRuns;
            return;
        }
        ::Sleep(20);
    }
}

TJustOne32::~TJustOne32() { GiveUpPlace(); }

TJustOne32::Outcome TJustOne32::TryToBeFirst(const std::wstring& name, HWND window, bool lastTry) {
    const HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                sizeof(Shared), name.c_str());
    // Without the name (no right to it, no memory) this copy runs on its own.
    if (mapping == nullptr) return Outcome::First;
    const bool exists = ::GetLastError() == ERROR_ALREADY_EXISTS;
    auto* shared = static_cast<Shared*>(
        ::MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
    if (shared == nullptr) {
        ::CloseHandle(mapping);
        return Outcome::First;
    }
    if (!exists) {
        shared->processId = ::GetCurrentProcessId();
        shared->window = reinterpret_cast<std::uintptr_t>(window);
        ::InterlockedExchange(&shared->state, kRunning);
        mapping_ = mapping;
        shared_ = shared;
        return Outcome::First;
    }
    const LONG state = ::InterlockedCompareExchange(&shared->state, 0, 0);
    const auto other = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(shared->window));
    const DWORD otherProcess = shared->processId;
    ::UnmapViewOfFile(shared);
    ::CloseHandle(mapping);
    DWORD owner = 0;
    const bool otherRuns = state == kRunning && ::IsWindow(other) &&
                           ::GetWindowThreadProcessId(other, &owner) != 0 && owner == otherProcess;
    // A copy that is closing gives the name up at once: try again soon. One whose window is not
    // shown yet is still loading: wait for it, but not for ever.
    if (!otherRuns) return lastTry ? Outcome::First : Outcome::TryAgain;
    const bool shown = ::IsWindowVisible(other) || ::IsIconic(other);
    if (!shown && !lastTry) return Outcome::TryAgain;
    if (shown) BringToFront(other);
    return Outcome::AnotherRuns;
}

void TJustOne32::GiveUpPlace() {
    if (shared_ == nullptr) return;
    ::InterlockedExchange(&shared_->state, kClosing);
    ::UnmapViewOfFile(shared_);
    ::CloseHandle(mapping_);
    shared_ = nullptr;
    mapping_ = nullptr;
}

}  // namespace tarvelin
