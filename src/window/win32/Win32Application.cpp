/*
 * Runs the main thread's message loop and carries posted tasks through it. Post wraps a task on
 * the heap and sends its pointer to a hidden message-only window, where TaskProc takes it over and
 * runs it. Run and ProcessMessages both pass each message to Handle, which tries file drops first,
 * then the main window's keys, then normal dispatch. Both set terminated_ on WM_QUIT, and from
 * then on tasks are freed without being run.
 */
#include "Win32Application.h"

#include <memory>

#include "Win32EventGuard.h"
#include "Win32InputTime.h"
#include "Win32MainWindow.h"
#include "engine/io/Exceptions.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

constexpr const wchar_t* kTaskWindowClass = L"TarvelinPostedTasks";
// Its lParam is a Task pointer that whoever takes the message off the queue must delete.
constexpr UINT kRunTask = WM_APP + 1;

using Task = std::function<void()>;

}  // namespace

Win32Application::Win32Application() {
    // The class is registered once per process, however many application objects are made.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = TaskProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kTaskWindowClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    if (registered)
        tasks_ = ::CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
    // Covers both failures: without a registered class no window was tried and tasks_ is still
    // null.
    if (tasks_ == nullptr)
        throw Exception("Cannot create the window for posted tasks: " +
                        SystemErrorText(::GetLastError()));
    ::SetWindowLongPtrW(tasks_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32Application::~Win32Application() {
    // A queued message owns its task, so each is taken out and freed before the window goes;
    // destroying the window first would leak them.
    MSG message;
    while (::PeekMessageW(&message, tasks_, kRunTask, kRunTask, PM_REMOVE))
        delete reinterpret_cast<Task*>(message.lParam);
    ::DestroyWindow(tasks_);
}

std::string Win32Application::Title() const { return kApplicationTitle; }

int Win32Application::DoubleClickTime() const { return static_cast<int>(::GetDoubleClickTime()); }

void Win32Application::Post(std::function<void()> task) {
    auto* posted = new Task(std::move(task));
    // A message that could not be posted has no receiver to free the task, which is then dropped
    // without notice.
    if (!::PostMessageW(tasks_, kRunTask, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

LRESULT CALLBACK Win32Application::TaskProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message != kRunTask) return ::DefWindowProcW(window, message, wParam, lParam);
    // Takes ownership before any test, so the task is freed also when it is dropped.
    const std::unique_ptr<Task> task(reinterpret_cast<Task*>(lParam));
    auto* self = reinterpret_cast<Win32Application*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Dropped once the main loop has ended, also when a later box's loop comes by.
    if (self != nullptr && !self->terminated_ && *task) RunEvent(*task);
    return 0;
}

int Win32Application::Run() {
    MSG message{};
    for (;;) {
        const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            terminated_ = true;
            return static_cast<int>(message.wParam);
        }
        // GetMessageW returns -1 on an error, which a plain test for non-zero would take for a
        // message.
        if (got == -1) return 1;
        Handle(message);
    }
}

void Win32Application::Terminate() { ::PostQuitMessage(0); }

void Win32Application::ProcessMessages() {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // The WM_QUIT is off the queue now and is not posted again, so the caller learns of it
        // from Terminated().
        if (message.message == WM_QUIT) {
            terminated_ = true;
            return;
        }
        Handle(message);
    }
}

void Win32Application::Handle(MSG& message) {
    const HandlingMessage handling(message);
    // Caught before dispatch, so the target window's procedure does not see it; OfferDrop releases
    // the handle.
    if (message.message == WM_DROPFILES) {
        OfferDrop(reinterpret_cast<HDROP>(message.wParam));
        return;
    }
    // True means the window has used the message up, and translating or dispatching it too would
    // act on the key twice.
    if (mainWindow_ != nullptr && mainWindow_->PreTranslateMessage(message)) return;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
}

void Win32Application::OfferDrop(HDROP drop) {
    RunEvent([&] {
        // The names are copied out here, while the handle is still valid; DragFinish below frees
        // it.
        const TMessage message{TMessage::Kind::DropFiles, DroppedFiles(drop)};
        if (OnMessage && !message.droppedFiles.empty()) OnMessage(message);
    });
    ::DragFinish(drop);
}

std::vector<std::string> DroppedFiles(HDROP drop) {
    std::vector<std::string> files;
    // This index asks for the number of files instead of a name.
    const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length less the terminator. For C:\a.txt that is
        // 8, so the buffer gets 9 characters, and the resize to the 8 copied cuts the terminator
        // off again.
        const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        const UINT copied = ::DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(copied);
        files.push_back(WideToUtf8(name));
    }
    return files;
}

}  // namespace tarvelin
