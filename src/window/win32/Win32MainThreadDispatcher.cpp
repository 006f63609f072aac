#include "Win32MainThreadDispatcher.h"

#include <chrono>

#include "engine/io/Exceptions.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

constexpr UINT kRunPendingCalls = WM_APP + 1;
constexpr const wchar_t* kWindowClass = L"TarvelinMainThreadCalls";
// How often ProcessUntil looks at its condition when no call arrives; the condition is usually
// a thread's end, which nothing signals here.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// Most calls (a status line) take the main thread some microseconds: the worker waits for them
// awake for a moment, which spares it a trip through the scheduler per file.
constexpr auto kSpinTime = std::chrono::microseconds(200);

void RegisterWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

Win32MainThreadDispatcher::Win32MainThreadDispatcher() : thread_(::GetCurrentThreadId()) {
    RegisterWindowClass();
    window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr)
        throw Exception("Cannot create the window for worker calls: " +
                        SystemErrorText(::GetLastError()));
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
}

Win32MainThreadDispatcher::~Win32MainThreadDispatcher() {
    RunPendingCalls();
    ::DestroyWindow(window_);
}

void Win32MainThreadDispatcher::RunOnMainThread(const std::function<void()>& call) {
    if (::GetCurrentThreadId() == thread_) {
        call();
        return;
    }
    calls_.RunAndWait(
        call, [this] { Wake(); }, kSpinTime);
}

void Win32MainThreadDispatcher::QueueOnMainThread(std::function<void()> call) {
    if (::GetCurrentThreadId() == thread_) {
        call();
        return;
    }
    calls_.Queue(std::move(call), [this] { Wake(); });
}

void Win32MainThreadDispatcher::ProcessUntil(const std::function<bool()>& done) {
    while (!done()) {
        RunPendingCalls();
        if (done()) break;
        calls_.WaitForCall(kPollInterval);
    }
    // Calls queued right before the end still get their answer.
    RunPendingCalls();
}

void Win32MainThreadDispatcher::Wake() {
    if (wakePosted_.exchange(true)) return;
    // A queue full of other messages frees up as the loop runs; until then the call waits.
    while (!::PostMessageW(window_, kRunPendingCalls, 0, 0)) ::Sleep(1);
}

void Win32MainThreadDispatcher::RunPendingCalls() {
    // Cleared first: a call queued while these run posts a wake-up of its own.
    wakePosted_.store(false);
    calls_.RunAll();
}

LRESULT CALLBACK Win32MainThreadDispatcher::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                       LPARAM lParam) {
    if (message == kRunPendingCalls) {
        auto* self = reinterpret_cast<Win32MainThreadDispatcher*>(
            ::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) self->RunPendingCalls();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tarvelin
