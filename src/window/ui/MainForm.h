#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "window/components/Application.h"
#include "window/components/BitBtn.h"
#include "window/components/Button.h"
#include "window/components/CheckBox.h"
#include "window/components/Edit.h"
#include "window/components/Form.h"
#include "window/components/JustOne32.h"
#include "window/components/ListBox.h"
#include "window/components/MenuItem.h"
#include "window/components/OpenDialog.h"
#include "window/components/RadioGroup.h"
#include "window/components/StatusBar.h"
#include "window/settings/SettingsRegistry.h"
#include "window/system/Shell.h"
#include "worker/ProcessingThread.h"

namespace tarvelin {

// Addresses the Help menu opens.
inline constexpr const char* kHomePage = "https://tarvelin.example.com/";
inline constexpr const char* kMakerPage = "https://brantwick.example.com/";
inline constexpr const char* kAuthorMail = "mailto:corvane@brantwick.example.com";
inline constexpr const char* kManualName = "tarvelin.txt";

// The form's components, as a toolkit made them from the design (MainFormDesign.h). The toolkit
// owns them; they must outlive the form. Menu items without a command (the two menus and the
// separators) are the toolkit's own business.
struct TmainFormComponents {
    TForm& Window;
    TListBox& fileList;
    TMenuItem& Exit1;
    TMenuItem& About1;
    TMenuItem& BrantwickontheWeb1;
    TMenuItem& TarvelinHomePage1;
    TMenuItem& Usermanual1;
    TStatusBar& statusBar;
    TRadioGroup& convertFrom;
    TRadioGroup& convertTo;
    TEdit& newFile;
    TButton& browseButton;
    TButton& deleteButton;
    TButton& clearAllButton;
    TButton& addButton;
    TButton& viewButton;
    TBitBtn& beginButton;
    TMenuItem& SendemailtoCorvane1;
    TOpenDialog& OpenDialog1;
    TJustOne32& JustOne321;
    TCheckBox& testMode;
};

// The program's only window: the file list, the choice of styles, test mode, Start/Stop and the
// status line. Written once against the component interfaces; every handler runs on the main
// thread. Constructing it wires the components' events to the handlers and gives them the
// values of the design's second half; FormCreate then fills it and puts it into its idle state.
class TmainForm : public TmainFormComponents, public ProcessingHost {
  public:
    TmainForm(TApplication& application, const TmainFormComponents& components);
    // Stops a run still in progress and waits for its end: the worker reads the list and calls
    // into the form until its very last step.
    ~TmainForm() override;
    TmainForm(const TmainForm&) = delete;
    TmainForm& operator=(const TmainForm&) = delete;

    TApplication& Application;
    // Makes the registry object of each load and each save.
    SettingsRegistryFactory CreateRegistry = CreateSystemRegistry;
    // Hands View's and the Help menu's requests to the shell (file, one parameter text per
    // request, folder, show state), as ShellOpen does, false when no program took them. View's
    // entries go in one call, so that the shell looks the editor up once.
    using ShellRequestFunction = bool(const std::string&, const std::vector<std::string>&,
                                      const std::string&, int);
    std::function<ShellRequestFunction> ShellRequest =
        static_cast<ShellRequestFunction*>(ShellOpen);

    // Run control.
    void SetToBegin() override;
    void SetToStop();
    void beginButtonClick();
    // The form keeps no state of its own: the button's kind tells.
    bool Running() const { return beginButton.Kind() == TBitBtn::bkCancel; }

    // File list. Add lists each search's matches sorted as the system lists a folder (see
    // SortAsListed).
    void addButtonClick();
    void browseButtonClick();
    // The application's message hook: takes dropped files, from any window of the program.
    bool AppMessage(const TMessage& message);
    // Appends argv[1] to argv[argc-1], each made absolute, skipping empty ones; argv[0] is the
    // program itself.
    void AddCommandLineFiles(const std::vector<std::string>& argv);
    void deleteAction();
    void deleteButtonClick();
    bool fileListKeyDown(TKey key, TShiftState shift);
    void clearAllButtonClick();
    void viewButtonClick();

    // Menus.
    void Exit1Click();
    void Usermanual1Click();
    void TarvelinHomePage1Click();
    void BrantwickontheWeb1Click();
    void SendemailtoCorvane1Click();
    void About1Click();
    void OpenDocument(const std::string& document);

    // Settings: the wildcard pattern, the two styles and test mode. getRegistry first sets the
    // pattern to the current folder with "*.*", whatever the registry holds; a key that cannot be
    // opened is skipped without a word by both. saveRegistry writes only after a getRegistry that
    // read the key, so that settings it could not read are never replaced by the defaults. On
    // Windows the key is the machine's; where a save cannot open that one (a standard user may
    // not write there), it goes to the same key under the user's own root, which from then on is
    // read and written instead. A failed write raises ERegistryException and the values after it
    // are not written.
    void getRegistry();
    void saveRegistry();

    // Creation and destruction. FormCreate loads the settings, lists the command-line files
    // (arguments[0] is the program itself), takes drops from then on and goes idle; FormDestroy
    // refuses drops and saves the settings.
    void FormCreate(const std::vector<std::string>& arguments);
    void FormDestroy();
    bool Destroyed() const { return destroyed_; }
    // The window may always close; a run in progress is stopped after its current file and
    // waited for first. A close asked for while a box or dialog of the form is up waits for it
    // to be answered, and then happens.
    bool FormCloseQuery();

    // The session ends (the user logs out, the program is told to end): the settings are saved
    // at once, and the window closes as on a close request, but asks nothing of anyone: the
    // boxes up are answered, none opens from now on, a run in progress stops after its current
    // file, FormDestroy saves again. The message loop must still run to carry it out.
    void EndSession();
    // The same, when the message loop will not run again (the display has gone away): done here
    // and now, without touching the window; FormDestroy runs unless it already has. An error
    // goes to the standard error stream, as no box can be shown.
    void EndSessionNow();
    bool Ending() const { return ending_; }
    // Saves the settings once as the session ends, before anything waits for the file in
    // progress: an end that cannot wait for it then loses no setting. EndSession and
    // EndSessionNow begin with it.
    void SaveAtTheEnd();
    // An error box with the program's title, or the standard error stream once the session ends.
    void ShowErrorBox(const std::string& text);

    // What the worker needs (see ProcessingHost).
    std::size_t FileCount() const override;
    std::string FileAt(std::size_t index) const override;
    bool TestMode() const override;
    void ShowStatusText(const std::string& text) override;
    // Shows the report once the worker's call has returned, so that no person holds it up.
    void ReportFailures(const RunSummary& summary) override;

  private:
    std::array<TControl*, 9> RunStateControls() const;
    // Appends the files, each made absolute, as one change of the list.
    void AddFiles(const std::vector<std::string>& files);
    void StopRun();
    void WaitForRunToEnd();
    // Every box and dialog goes through here: none once the session ends, and a close asked
    // for while one is up follows when the last is answered.
    void Modal(const std::function<void()>& show);
    void Inform(const std::string& text, const std::string& details = {});
    // Runs `step`; its error goes where ShowErrorBox puts it.
    void Guarded(const std::function<void()>& step);

    // The control that had the focus when a run disabled it, to have it back when the run ends.
    TControl* focusBeforeRun_ = nullptr;
    // Mirrors testMode's check mark for the worker, which must not touch the component.
    std::atomic<bool> testModeChecked_{false};
    // Outlives the self-releasing worker, so that closing can wait for its end.
    std::shared_ptr<ThreadStatus> run_;
    // When the mouse click that started the last run went down; none for a run started another
    // way.
    std::optional<std::uint32_t> startClick_;
    int openModals_ = 0;
    bool closeWhenAnswered_ = false;
    bool closed_ = false;
    bool ending_ = false;
    bool windowGone_ = false;
    bool destroyed_ = false;
    bool savedAtTheEnd_ = false;
    // Tells a task posted to the loop whether the form is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // What getRegistry found, and so where saveRegistry may write: nowhere when it could not read
    // the settings; only a new copy under the user's own root when no key could be opened at all
    // (Windows, where a standard user may not open the machine's key).
    enum class SettingsLoad { NotRead, Read, NoKeyOpened };
    SettingsLoad settingsLoad_ = SettingsLoad::NotRead;
};

}  // namespace tarvelin
