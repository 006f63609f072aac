#pragma once

#include <QMainWindow>
#include <memory>

#include "BlockedCloseRequests.h"
#include "QtButton.h"
#include "QtJustOne32.h"
#include "QtOpenDialog.h"
#include "window/components/Form.h"
#include "window/ui/MainForm.h"

class QMenu;

namespace tarvelin {

class QtCheckBox;
class QtEdit;
class QtListBox;
class QtMenuItem;
class QtRadioGroup;
class QtStatusBar;

// The main window on Qt, built from the form's design: the menu bar over a client area of the
// designed size, fixed, with the designed font (or a sans serif of like widths where it is
// missing). Enter presses the button that has the focus, or else the default button; a Cancel
// button answers Esc. Each widget carries its component's name as its object name.
class QtMainWindow final : public QMainWindow, public TForm {
  public:
    QtMainWindow();
    ~QtMainWindow() override;

    TmainFormComponents Components();

    void Show() override { show(); }
    void Close() override { close(); }
    void DragAcceptFiles(bool accept) override;
    using TForm::ShowInformation;
    void ShowInformation(const std::string& title, const std::string& text,
                         const std::string& details) override;
    void ShowWarning(const std::string& title, const std::string& text,
                     const std::string& details) override;
    void ShowError(const std::string& title, const std::string& text) override;
    void CloseBoxes() override;

    QtListBox* fileList;
    QMenu* File1;
    QMenu* Help1;
    QtMenuItem* Exit1;
    QtMenuItem* About1;
    QtMenuItem* BrantwickontheWeb1;
    QtMenuItem* TarvelinHomePage1;
    QtMenuItem* Usermanual1;
    QtStatusBar* statusBar;
    QtRadioGroup* convertFrom;
    QtRadioGroup* convertTo;
    QtEdit* newFile;
    QtButton* browseButton;
    QtButton* deleteButton;
    QtButton* clearAllButton;
    QtButton* addButton;
    QtButton* viewButton;
    QtBitBtn* beginButton;
    QtMenuItem* SendemailtoCorvane1;
    QtOpenDialog OpenDialog1{this};
    QtJustOne32 JustOne321{this};
    QtCheckBox* testMode;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void CreateMenus();

    // How much larger than its design the window is drawn, for the desktop's size of text.
    const double scale_;
    QPushButton* defaultButton_ = nullptr;
    bool acceptDrops_ = false;
    BlockedCloseRequests blockedCloseRequests_{this};
};

}  // namespace tarvelin
