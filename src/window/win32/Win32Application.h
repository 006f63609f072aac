#pragma once

#include <windows.h>
// <shellapi.h> needs <windows.h> before it.
#include <shellapi.h>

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
    Win32Application() = default;
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    std::string Title() const override;
    std::string ToolkitDescription() const override;
    int Run() override;
    // Posts the loop's end to this thread's queue, where it waits behind the messages posted
    // before it; a loop yet to start ends at once.
    void Terminate() override;

    void SetMainWindow(Win32MainWindow* window) { mainWindow_ = window; }
    // Offers the drop's names to OnMessage and releases the drop, which is done with either way.
    void OfferDrop(HDROP drop);
    // Handles every message already queued, then returns; a WM_QUIT among them sets Terminated().
    void ProcessMessages();
    bool Terminated() const { return terminated_; }

  private:
    void Handle(MSG& message);

    Win32MainWindow* mainWindow_ = nullptr;
    bool terminated_ = false;
};

// The names a drop carries, each whole (any length, any character) and as UTF-8.
std::vector<std::string> DroppedFiles(HDROP drop);

}  // namespace tarvelin
