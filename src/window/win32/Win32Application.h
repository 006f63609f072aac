#pragma once

#include <windows.h>
// <shellapi.h> needs <windows.h> before it.
#include <shellapi.h>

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
    // Tasks still queued are dropped.
    ~Win32Application() override;
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    std::string Title() const override;
    int DoubleClickTime() const override;
    int Run() override;
    // Posts the loop's end to this thread's queue, where it waits behind the messages posted
    // before it; a loop yet to start ends at once.
    void Terminate() override;
    // Carried by a message to a window of this thread that only receives messages, so that a
    // modal loop runs the task too.
    void Post(std::function<void()> task) override;

    void SetMainWindow(Win32MainWindow* window) { mainWindow_ = window; }
    // Offers the drop's names to OnMessage and releases the drop, which is done with either way.
    void OfferDrop(HDROP drop);
    // Handles every message already queued, then returns; a WM_QUIT among them sets Terminated().
    void ProcessMessages();
    bool Terminated() const { return terminated_; }

  private:
    static LRESULT CALLBACK TaskProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Handle(MSG& message);

    Win32MainWindow* mainWindow_ = nullptr;
    HWND tasks_ = nullptr;
    bool terminated_ = false;
};

// The names a drop carries, each whole (any length, any character) and as UTF-8.
std::vector<std::string> DroppedFiles(HDROP drop);

}  // namespace tarvelin
