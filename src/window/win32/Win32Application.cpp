#include "Win32Application.h"

#include <memory>

#include "Win32EventGuard.h"
#include "Win32MainWindow.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

constexpr UINT kRunTask = WM_APP + 2;
constexpr const wchar_t* kTaskClass = L"TarvelinPostedTasks";

// Main thread only.
bool dispatchingMouseRelease = false;
std::uint32_t lastMousePress = 0;

}  // namespace

Win32Application::Win32Application() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = TaskProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kTaskClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
    tasks_ = ::CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               ::GetModuleHandleW(nullptr), nullptr);
}

Win32Application::~Win32Application() {
    if (tasks_ == nullptr) return;
    // Tasks still queued are dropped, not run.
    MSG message{};
    while (::PeekMessageW(&message, tasks_, kRunTask, kRunTask, PM_REMOVE))
        delete reinterpret_cast<std::function<void()>*>(message.lParam);
    ::DestroyWindow(tasks_);
}

void Win32Application::Post(std::function<void()> task) {
    auto* posted = new std::function<void()>(std::move(task));
    if (tasks_ == nullptr || !::PostMessageW(tasks_, kRunTask, 0, reinterpret_cast<LPARAM>(posted)))
        delete posted;
}

LRESULT CALLBACK Win32Application::TaskProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message != kRunTask) return ::DefWindowProcW(window, message, wParam, lParam);
    const std::unique_ptr<std::function<void()>> task(
        reinterpret_cast<std::function<void()>*>(lParam));
    RunEvent([&] { (*task)(); });
    return 0;
}

bool Win32Application::DispatchingMouseRelease() { return dispatchingMouseRelease; }

std::uint32_t Win32Application::LastMousePress() { return lastMousePress; }

std::string Win32Application::Title() const { return kApplicationTitle; }

int Win32Application::Run() {
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            terminated_ = true;
            return static_cast<int>(message.wParam);
        }
        if (got == -1) return 1;
        Handle(message);
    }
}

void Win32Application::Terminate() { ::PostQuitMessage(0); }

void Win32Application::ProcessMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        Handle(message);
    }
}

void Win32Application::Handle(MSG& message) {
    if (message.message == WM_DROPFILES) {
        OfferDrop(reinterpret_cast<HDROP>(message.wParam));
        return;
    }
    if (mainWindow_ != nullptr && mainWindow_->PreTranslateMessage(message)) return;
    // A push button reports its click while it handles the release; the press before it holds
    // the click's time. The second press of a double click comes as a double-click message.
    if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK)
        lastMousePress = static_cast<std::uint32_t>(message.time);
    const bool release = message.message == WM_LBUTTONUP;
    ::TranslateMessage(&message);
    const bool outer = dispatchingMouseRelease;
    dispatchingMouseRelease = release;
    ::DispatchMessageW(&message);
    dispatchingMouseRelease = outer;
}

void Win32Application::OfferDrop(HDROP drop) {
    RunEvent([&] {
        const TMessage message{TMessage::Kind::DropFiles, DroppedFiles(drop)};
        if (OnMessage && !message.droppedFiles.empty()) OnMessage(message);
    });
    ::DragFinish(drop);
}

std::vector<std::string> DroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        const UINT copied = ::DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(copied);
        files.push_back(WideToUtf8(name));
    }
    return files;
}

}  // namespace tarvelin
