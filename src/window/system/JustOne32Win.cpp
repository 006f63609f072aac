// The single-instance guard on Windows. The first copy of a program (by default title) in the
// user's session publishes a window of its own, one that only receives messages, in a named
// piece of shared memory; a later copy finds the name taken and asks that window to bring its
// copy to the front. The name lies in the session's own namespace and carries the user's
// identity, so that other users neither meet nor block it, and the system drops it with the last
// process that holds it, so a copy that crashed never stops the next start.

#include <windows.h>
// <sddl.h> needs <windows.h> before it.
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "JustOne32.h"
#include "Paths.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

// How long a new copy keeps trying to reach the first one, which answers only once its message
// loop runs; a copy that never answers must not hold this one up for longer.
constexpr auto kReachTimeout = std::chrono::milliseconds(3000);
constexpr const wchar_t* kListenerClass = L"TarvelinInstanceListener";
constexpr UINT kActivate = WM_APP + 1;
constexpr UINT kBringToFront = WM_APP + 2;
constexpr LRESULT kActivated = 1;

enum State : LONG { kStarting = 0, kRunning = 1, kClosing = 2 };

struct Shared {
    volatile LONG state;
    DWORD processId;
    std::uint64_t listener;  // a window handle, the same number in 32 and 64 bits
};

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
    std::wstring text(16, L'0');
    for (std::size_t i = 16; i-- > 0; hash >>= 4) text[i] = L"0123456789abcdef"[hash & 15];
    return text;
}

}  // namespace

std::string DefaultApplicationTitle(const std::string& executableFileName) {
    const std::string name = executableFileName.substr(executableFileName.find_last_of("\\/") + 1);
    std::wstring title = Utf8ToWide(name.substr(0, name.find('.')));
    const std::size_t first = !title.empty() && IS_HIGH_SURROGATE(title[0]) ? 2 : 1;
    if (title.size() > first)
        ::CharLowerBuffW(title.data() + first, static_cast<DWORD>(title.size() - first));
    return WideToUtf8(title);
}

struct TJustOne32::Impl {
    enum class Outcome { First, AnotherRuns, TryAgain };

    ~Impl() { ReleasePlace(); }

    void Start(const std::string& title) {
        const std::wstring name =
            L"Local\\Tarvelin-instance-" + UserSid() + L"-" + TitleHash(title);
        // The first copy may be closing: once it has let go of the name, this one takes it.
        const auto deadline = std::chrono::steady_clock::now() + kReachTimeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const Outcome outcome =
                TryToBeFirst(name, static_cast<UINT>(std::max<long long>(left.count(), 1)));
            if (outcome == Outcome::First) return;
            // A first copy that does not answer in time may still come to the front later.
            if (outcome == Outcome::AnotherRuns || left.count() <= 0) {
                previous = true;
                return;
            }
            ::Sleep(20);
        }
    }

    Outcome TryToBeFirst(const std::wstring& name, UINT timeoutMs) {
        const HANDLE mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                                    0, sizeof(Shared), name.c_str());
        // Without the name (no right to it, no memory) this copy runs on its own.
        if (mapping == nullptr) return Outcome::First;
        const bool exists = ::GetLastError() == ERROR_ALREADY_EXISTS;
        auto* view = static_cast<Shared*>(
            ::MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
        if (view == nullptr) {
            ::CloseHandle(mapping);
            return Outcome::First;
        }
        if (!exists) {
            if (!Listen()) {
                ::UnmapViewOfFile(view);
                ::CloseHandle(mapping);
                return Outcome::First;
            }
            view->processId = ::GetCurrentProcessId();
            view->listener = reinterpret_cast<std::uintptr_t>(listener);
            ::InterlockedExchange(&view->state, kRunning);
            this->mapping = mapping;
            shared = view;
            return Outcome::First;
        }
        const LONG state = ::InterlockedCompareExchange(&view->state, 0, 0);
        const auto other = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(view->listener));
        const DWORD otherProcess = view->processId;
        ::UnmapViewOfFile(view);
        ::CloseHandle(mapping);
        // Just made, or closing: the name is about to be filled in or to go.
        if (state != kRunning) return Outcome::TryAgain;
        DWORD owner = 0;
        if (::GetWindowThreadProcessId(other, &owner) == 0 || owner != otherProcess)
            return Outcome::TryAgain;
        // The first copy comes to the front on its own thread: it may, since this copy, which
        // the user has just started, allows it.
        ::AllowSetForegroundWindow(otherProcess);
        DWORD_PTR answer = 0;
        if (!::SendMessageTimeoutW(other, kActivate, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                   timeoutMs, &answer))
            return ::GetLastError() == ERROR_TIMEOUT ? Outcome::AnotherRuns : Outcome::TryAgain;
        return answer == static_cast<DWORD_PTR>(kActivated) ? Outcome::AnotherRuns
                                                            : Outcome::TryAgain;
    }

    bool Listen() {
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof windowClass;
            windowClass.lpfnWndProc = ListenerProc;
            windowClass.hInstance = ::GetModuleHandleW(nullptr);
            windowClass.lpszClassName = kListenerClass;
            return ::RegisterClassExW(&windowClass) != 0;
        }();
        if (!registered) return false;
        listener = ::CreateWindowExW(0, kListenerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
        if (listener == nullptr) return false;
        ::SetWindowLongPtrW(listener, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    static LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == kActivate) {
            // A copy that gave its place up does not answer: the asker tries to take it.
            if (self == nullptr || self->shared == nullptr) return 0;
            // From the message loop, outside the asker's call: the window may do anything
            // there, begin to close included.
            ::PostMessageW(window, kBringToFront, 0, 0);
            return kActivated;
        }
        if (message == kBringToFront) {
            if (self != nullptr && self->shared != nullptr && self->bringToFront)
                self->bringToFront();
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    // The name goes at once; the listener goes too, so that a copy that asks meanwhile hears
    // nothing and takes the name itself.
    void ReleasePlace() {
        if (shared != nullptr) {
            ::InterlockedExchange(&shared->state, kClosing);
            ::UnmapViewOfFile(shared);
            ::CloseHandle(mapping);
            shared = nullptr;
            mapping = nullptr;
        }
        if (listener != nullptr) ::DestroyWindow(listener);
        listener = nullptr;
    }

    std::function<void()> bringToFront;
    HANDLE mapping = nullptr;
    Shared* shared = nullptr;
    HWND listener = nullptr;
    bool previous = false;
};

TJustOne32::TJustOne32(std::function<void()> bringToFront)
    : TJustOne32(std::move(bringToFront), DefaultApplicationTitle(ExecutableFileName())) {}

TJustOne32::TJustOne32(std::function<void()> bringToFront, const std::string& title)
    : impl_(std::make_unique<Impl>()) {
    impl_->bringToFront = std::move(bringToFront);
    impl_->Start(title);
}

// Windows lets the copy that the user started bring another program's window to the front; there
// is no token to hand over.
TJustOne32::TJustOne32(std::function<void()> bringToFront, const std::string& title,
                       std::function<std::string()> /*launchToken*/)
    : TJustOne32(std::move(bringToFront), title) {}

TJustOne32::~TJustOne32() = default;

const std::string& TJustOne32::LaunchToken() const {
    static const std::string none;
    return none;
}

bool TJustOne32::PreviousInstance() const { return impl_->previous; }

void TJustOne32::ReleasePlace() { impl_->ReleasePlace(); }

}  // namespace tarvelin
