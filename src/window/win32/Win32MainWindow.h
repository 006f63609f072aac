#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Win32Button.h"
#include "Win32CheckBox.h"
#include "Win32Edit.h"
#include "Win32JustOne32.h"
#include "Win32Layout.h"
#include "Win32ListBox.h"
#include "Win32MenuItem.h"
#include "Win32OpenDialog.h"
#include "Win32RadioGroup.h"
#include "Win32StatusBar.h"
#include "window/components/Form.h"
#include "window/ui/MainForm.h"

namespace tarvelin {

class Win32Application;

// The main window on the Win32 API, built from the form's design: the menu bar over a client
// area of the designed size (scaled to the screen's pixels per inch), a fixed border, minimise
// but no maximise box, the designed font or the system's substitute for it, tool tips for the
// hints. Tab and the mnemonics work as in a dialog; Enter presses the button that has the focus,
// or else the default button; a Cancel-kind glyph button answers a plain Esc. Closing hides the
// window and ends the message loop, the controls live on until the window is destroyed, so that
// the form can still save what they hold.
class Win32MainWindow final : public TForm {
  public:
    explicit Win32MainWindow(Win32Application& application);
    ~Win32MainWindow() override;
    Win32MainWindow(const Win32MainWindow&) = delete;
    Win32MainWindow& operator=(const Win32MainWindow&) = delete;

    TmainFormComponents Components();
    HWND Handle() const { return hwnd_; }
    const Win32Layout& Layout() const { return layout_; }
    HWND ToolTips() const { return toolTips_; }

    void Show() override;
    void Close() override;
    void DragAcceptFiles(bool accept) override;
    using TForm::ShowInformation;
    void ShowInformation(const std::string& title, const std::string& text,
                         const std::string& details) override;
    void ShowWarning(const std::string& title, const std::string& text,
                     const std::string& details) override;
    void ShowError(const std::string& title, const std::string& text) override;
    // Every box and dialog of the program's own that is up is cancelled: a box of one button
    // returns as if it had been pressed, the open dialog as if cancelled.
    void CloseBoxes() override;

    // The keys the window takes before its controls see them: Enter, Esc, and what a dialog
    // takes (Tab, the arrows between radio buttons, mnemonics). True when the message was taken.
    bool PreTranslateMessage(MSG& message);

    // Runs when the session ends (logoff, shut-down): the system ends the process soon after
    // it is told, whether or not the loop gets round again, so this must do at once what the
    // program does at its end.
    std::function<void()> OnEndSession;

    std::unique_ptr<Win32Edit> newFile;
    std::unique_ptr<Win32ListBox> fileList;
    std::unique_ptr<Win32Button> addButton;
    std::unique_ptr<Win32Button> browseButton;
    std::unique_ptr<Win32Button> deleteButton;
    std::unique_ptr<Win32Button> viewButton;
    std::unique_ptr<Win32Button> clearAllButton;
    std::unique_ptr<Win32RadioGroup> convertFrom;
    std::unique_ptr<Win32RadioGroup> convertTo;
    std::unique_ptr<Win32CheckBox> testMode;
    std::unique_ptr<Win32BitBtn> beginButton;
    std::unique_ptr<Win32StatusBar> statusBar;
    Win32MenuItem Exit1;
    Win32MenuItem Usermanual1;
    Win32MenuItem TarvelinHomePage1;
    Win32MenuItem BrantwickontheWeb1;
    Win32MenuItem SendemailtoCorvane1;
    Win32MenuItem About1;
    std::unique_ptr<Win32OpenDialog> OpenDialog1;
    std::unique_ptr<Win32JustOne32> JustOne321;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    HMENU CreateMenus();
    void CreateControls();
    void CreateToolTips();
    void FitClientArea();
    void OnCommand(WORD id, WORD code, HWND from);
    void OnClose();
    void OnEndSessionMessage();
    void OnActivate(bool active);
    void UpdateDefaultButton();
    void PressForEnter();
    void PressForEscape();

    Win32Application& application_;
    Win32Layout layout_;
    HWND hwnd_ = nullptr;
    HWND toolTips_ = nullptr;
    // The control that had the focus when the window was last active.
    HWND lastFocus_ = nullptr;
    std::map<int, Win32Control*> controls_;
    bool shown_ = false;
    bool closing_ = false;
    bool ending_ = false;
};

}  // namespace tarvelin
