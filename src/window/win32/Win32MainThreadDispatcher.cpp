#include "Win32MainThreadDispatcher.h"

#include <chrono>

#include "Win32Frame.h"
#include "engine/io/Exceptions.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

constexpr UINT kRunPendingCalls = WM_APP + 1;
constexpr UINT_PTR kFrameTimer = 1;
constexpr const wchar_t* kWindowClass = L"TarvelinMainThreadCalls";
// How often ProcessUntil looks at its condition when no call arrives; the condition is usually
// a thread's end, which nothing signals here.
constexpr auto kPollInterval = std::chrono::milliseconds(2);
// Most calls (a status line) take the main thread some microseconds: the worker waits for them
// awake for a moment, which spares it a trip through the scheduler per file.
constexpr auto kSpinTime = std::chrono::microseconds(200);

// Keys and mouse buttons; a moving mouse does not hold the worker up.
bool InputWaiting() { return HIWORD(::GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0; }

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
    ::KillTimer(window_, kFrameTimer);
    calls_.RunAll();
    ::DestroyWindow(window_);
}

void Win32MainThreadDispatcher::RunOnMainThread(const std::function<void()>& call) {
    if (::GetCurrentThreadId() == thread_) {
        call();
        return;
    }
    calls_.RunAndWait(
        call, [this] { Post(); }, kSpinTime);
}

void Win32MainThreadDispatcher::QueueOnMainThread(std::function<void()> call) {
    if (::GetCurrentThreadId() == thread_) {
        call();
        return;
    }
    calls_.Queue(std::move(call), [this] {
        if (!framing_.load()) Post();
    });
}

void Win32MainThreadDispatcher::ProcessUntil(const std::function<bool()>& done) {
    while (!done()) {
        calls_.RunAll();
        if (done()) break;
        calls_.WaitForCall(kPollInterval);
    }
    // Calls queued right before the end still get their answer.
    calls_.RunAll();
}

void Win32MainThreadDispatcher::Post() {
    if (posted_.exchange(true)) return;
    // A queue full of other messages frees up as the loop runs; until then the call waits.
    while (!::PostMessageW(window_, kRunPendingCalls, 0, 0)) ::Sleep(1);
}

void Win32MainThreadDispatcher::OnWakeUp() {
    // Cleared first: a call queued from here on posts a wake-up of its own, unless frames run.
    posted_.store(false);
    // Without frames, every call queued from now on wakes the loop itself: all are run here.
    if (!StartFrames()) {
        calls_.RunAll();
        return;
    }
    // With input waiting, the calls wait for the next frame, which comes once the input is taken.
    if (!InputWaiting()) calls_.RunQueued();
}

bool Win32MainThreadDispatcher::StartFrames() {
    if (framing_.load()) return true;
    // Without a timer left in the system, each call wakes the loop, as without frames.
    if (::SetTimer(window_, kFrameTimer, static_cast<UINT>(kDisplayFrame.count()), nullptr) == 0)
        return false;
    framing_.store(true);
    return true;
}

void Win32MainThreadDispatcher::OnFrame() {
    // Cleared before the queue is looked at: a call queued after it had been found empty must
    // wake the loop itself.
    framing_.store(false);
    if (calls_.RunQueued() > 0) {
        framing_.store(true);
        return;
    }
    ::KillTimer(window_, kFrameTimer);
}

LRESULT CALLBACK Win32MainThreadDispatcher::WindowProc(HWND window, UINT message, WPARAM wParam,
                                                       LPARAM lParam) {
    auto* self =
        reinterpret_cast<Win32MainThreadDispatcher*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && message == kRunPendingCalls) {
        self->OnWakeUp();
        return 0;
    }
    if (self != nullptr && message == WM_TIMER && wParam == kFrameTimer) {
        self->OnFrame();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tarvelin
