#pragma once

#include <functional>
#include <string>

namespace tarvelin {

// The window itself, and the message boxes it owns.
class TForm {
  public:
    virtual ~TForm() = default;

    virtual void Show() = 0;
    // Asks the window to close, as its close box does: OnCloseQuery decides. A main window that
    // closes ends the application's message loop.
    virtual void Close() = 0;
    // Whether the window, every part of it, takes files dragged onto it from the desktop. The
    // drops themselves reach the application's OnMessage.
    virtual void DragAcceptFiles(bool accept) = 0;

    // Each box is modal: it returns once the user has answered it. Worker calls are still
    // served while it is up, and so is a request to close the window (its close box, the window
    // manager, the taskbar): it reaches OnCloseQuery while the box stays up.
    // An information box with one button "OK". `details`, when not empty, is a longer text the
    // user can read in a part of the box that scrolls. The box always fits on the screen.
    virtual void ShowInformation(const std::string& title, const std::string& text,
                                 const std::string& details) = 0;
    void ShowInformation(const std::string& title, const std::string& text) {
        ShowInformation(title, text, {});
    }
    // A warning box, otherwise as the information box.
    virtual void ShowWarning(const std::string& title, const std::string& text,
                             const std::string& details) = 0;
    // An error box with one button "OK".
    virtual void ShowError(const std::string& title, const std::string& text) = 0;
    // Answers every box and dialog of the program that is up, as its OK or Cancel would: each
    // returns to its caller once the caller's loop gets there, not necessarily before this does.
    virtual void CloseBoxes() = 0;

    // Asked on the main thread before the window closes; false keeps it open.
    std::function<bool()> OnCloseQuery;
};

}  // namespace tarvelin
