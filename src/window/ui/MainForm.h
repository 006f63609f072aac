#pragma once

#include <QMainWindow>
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "BitBtn.h"
#include "ListBox.h"
#include "RadioGroup.h"
#include "window/qt/OpenDialog.h"
#include "worker/ProcessingThread.h"
#include "worker/Thread.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QStatusBar;

namespace tarvelin {

class TJustOne32;

// Addresses the Help menu opens.
inline constexpr const char* kHomePage = "https://tarvelin.example.com/";
inline constexpr const char* kMakerPage = "https://brantwick.example.com/";
inline constexpr const char* kAuthorMail = "mailto:corvane@brantwick.example.com";
inline constexpr const char* kManualName = "tarvelin.txt";

// The program's only window: the file list, the choice of styles, test mode, Start/Stop and
// the status line. Its components are public under the names the rest of the program (the
// settings, the start-up, the tests) knows them by; the window owns all of them.
class TmainForm : public QMainWindow, public ProcessingHost {
  public:
    explicit TmainForm(QWidget* parent = nullptr);
    ~TmainForm() override;

    TListBox* fileList;
    QMenuBar* MainMenu1;
    QMenu* File1;
    QMenu* Help1;
    QAction* Exit1;
    QAction* About1;
    QAction* N1;
    QAction* N2;
    QAction* BrantwickontheWeb1;
    QAction* TarvelinHomePage1;
    QAction* Usermanual1;
    QStatusBar* statusBar;
    TRadioGroup* convertFrom;
    TRadioGroup* convertTo;
    QLineEdit* newFile;
    QPushButton* browseButton;
    QPushButton* deleteButton;
    QPushButton* clearAllButton;
    QPushButton* addButton;
    QPushButton* viewButton;
    TBitBtn* beginButton;
    QAction* SendemailtoCorvane1;
    OpenDialog OpenDialog1;
    // The single-instance guard, created by the start-up just before FormCreate (src/window/app).
    TJustOne32* JustOne321 = nullptr;
    QCheckBox* testMode;

    // Run control.
    void SetToBegin() override;
    void SetToStop();
    void beginButtonClick();
    bool Running() const { return beginButton->Kind() == TBitBtn::bkCancel; }

    // File list.
    void addButtonClick();
    void browseButtonClick();
    // The drop handler: takes dropped files from any window of the program. True when it
    // handled the event, which then goes no further.
    bool AppMessage(QEvent* event);
    // Appends argv[1] to argv[argc-1], each made absolute; argv[0] is the program itself.
    void AddCommandLineFiles(const std::vector<std::string>& argv);
    void deleteAction();
    void deleteButtonClick();
    bool fileListKeyDown(QKeyEvent* event);
    void clearAllButtonClick();
    void viewButtonClick();
    void AppendFile(const std::string& path);

    // Menus.
    void Exit1Click();
    void Usermanual1Click();
    void TarvelinHomePage1Click();
    void BrantwickontheWeb1Click();
    void SendemailtoCorvane1Click();
    void About1Click();
    static void OpenDocument(const std::string& document);

    // Drag and drop: whether the window takes file drags, and whether AppMessage sees every
    // event of the application. The start-up switches both on, the shut-down off.
    void AcceptDroppedFiles(bool accept);
    void InstallAppMessage(bool install);

    // What the worker needs (see ProcessingHost).
    std::size_t FileCount() const override;
    std::string FileAt(std::size_t index) const override;
    bool TestMode() const override;
    void ShowStatusText(const std::string& text) override;
    void ReportFailures(const std::string& summary) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateComponents();
    void CreateMenus();
    void ConnectHandlers();
    std::array<QWidget*, 9> RunStateControls() const;
    void StopRun();
    void WaitForRunToEnd();

    // Mirrors testMode's check mark for the worker, which must not touch the widget.
    std::atomic<bool> testModeChecked_{true};
    bool acceptDrops_ = false;
    bool appMessageInstalled_ = false;
    // Outlives the self-releasing worker, so closing can wait for its end.
    std::shared_ptr<ThreadStatus> run_;
};

}  // namespace tarvelin
