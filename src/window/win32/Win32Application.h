#pragma once

#include <windows.h>
// <shellapi.h> needs <windows.h> before it.
#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/components/Application.h"

namespace tarvelin {

class Win32MainWindow;

// The application object on Windows: the main thread's message loop. Every drop of files taken
// from the queue, for any window of the program, is offered to OnMessage before anything else
// sees it; the main window's keys (Tab, mnemonics, Enter, Esc) go to the window before they are
// dispatched.
class Win32Application final : public TApplication {
  public:
    Win32Application();
    ~Win32Application() override;
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    std::string Title() const override;
    int DoubleClickTime() const override { return static_cast<int>(::GetDoubleClickTime()); }
    int Run() override;
    // Posts the loop's end to this thread's queue, where it waits behind the messages posted
    // before it; a loop yet to start ends at once.
    void Terminate() override;
    // Carried by a private message to a window of its own, which every loop dispatches, the
    // modal ones of boxes and dialogs too.
    void Post(std::function<void()> task) override;

    // While a message of the loop is dispatched: whether it is a mouse button's release, and
    // when a mouse button last went down (the message times of both).
    static bool DispatchingMouseRelease();
    static std::uint32_t LastMousePress();

    void SetMainWindow(Win32MainWindow* window) { mainWindow_ = window; }
    // Offers the drop's names to OnMessage and releases the drop, which is done with either way.
    void OfferDrop(HDROP drop);
    // Handles every message already queued, then returns; a WM_QUIT among them sets Terminated().
    void ProcessMessages();
    bool Terminated() const { return terminated_; }

  private:
    void Handle(MSG& message);
    static LRESULT CALLBACK TaskProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    Win32MainWindow* mainWindow_ = nullptr;
    HWND tasks_ = nullptr;
    bool terminated_ = false;
};

// The names a drop carries, each whole (any length, any character) and as UTF-8.
std::vector<std::string> DroppedFiles(HDROP drop);

}  // namespace tarvelin
