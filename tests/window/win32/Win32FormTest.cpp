// The form's handlers on the Win32 components: the run states, a run started by a click, a close
// during a run, a drop during a run.
#include <windows.h>
// <shellapi.h> needs <windows.h> before it.
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "WinTestFolder.h"
#include "WindowTest.h"
#include "engine/io/WinStrings.h"
#include "window/ui/MainForm.h"

namespace tarvelin::wintest {
namespace {

// A registry that cannot be opened: these tests leave the settings alone.
class NoRegistry final : public SettingsRegistry {
  public:
    bool OpenKey(const std::string&, bool) override { return false; }
    void CloseKey() override {}
    bool ValueExists(const std::string&) const override { return false; }
    std::string ReadString(const std::string&) const override { return {}; }
    std::int32_t ReadInteger(const std::string&) const override { return 0; }
    bool ReadBool(const std::string&) const override { return false; }
    void WriteString(const std::string&, const std::string&) override {}
    void WriteInteger(const std::string&, std::int32_t) override {}
    void WriteBool(const std::string&, bool) override {}
};

class Form : public WindowTest {
  protected:
    Form() {
        form.CreateRegistry = [](TRootKey) { return std::make_unique<NoRegistry>(); };
        form.ShellRequest = [](const std::string&, const std::vector<std::string>&,
                               const std::string&, int) { return true; };
    }

    // Runs the message loop until `done` holds, or fails after a generous while.
    void LoopUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the loop waited in vain";
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
    }
    void Click(HWND button) { ::SendMessageW(button, BM_CLICK, 0, 0); }
    std::vector<HWND> RunStateControls() const {
        return {window.fileList->Handle(),       window.convertFrom->Handle(),
                window.convertTo->Handle(),      window.newFile->Handle(),
                window.browseButton->Handle(),   window.deleteButton->Handle(),
                window.clearAllButton->Handle(), window.addButton->Handle(),
                window.viewButton->Handle()};
    }
    // A run of `files` listed files from Unix to DOS (PC), started by a click on Start.
    void StartRunOf(int files) {
        form.SetToBegin();
        ListFiles(files);
        window.convertFrom->SetItemIndex(kUnix);
        window.convertTo->SetItemIndex(kDos);
        Click(window.beginButton->Handle());
        ASSERT_TRUE(form.Running());
    }
    // Files of Unix text in the test folder, listed by Add.
    void ListFiles(int count) {
        for (int i = 0; i < count; ++i)
            WriteBytes(folder.Path("f" + std::to_string(i) + ".txt"), "one\ntwo\n");
        window.newFile->SetText(folder.Path("*.txt"));
        Click(window.addButton->Handle());
        ASSERT_EQ(window.fileList->Count(), static_cast<std::size_t>(count));
    }

    TestFolder folder;
    TmainForm form{application, window.Components()};
};

// As dir lists them, not by their bytes (which put "B" before "a").
TEST_F(Form, AddListsTheMatchesAsWindowsListsAFolder) {
    for (const char* name : {"d.txt", "B.txt", "a.txt", "C.txt"})
        WriteBytes(folder.Path(name), "x\n");
    window.newFile->SetText(folder.Path("*.txt"));
    Click(window.addButton->Handle());
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < window.fileList->Count(); ++i)
        listed.push_back(window.fileList->Item(i));
    EXPECT_EQ(listed, (std::vector<std::string>{folder.Path("a.txt"), folder.Path("B.txt"),
                                                folder.Path("C.txt"), folder.Path("d.txt")}));
}

TEST_F(Form, RunStatesSwitchTheNineControlsTheGlyphAndTheCaption) {
    form.SetToStop();
    for (const HWND control : RunStateControls()) EXPECT_FALSE(::IsWindowEnabled(control));
    for (const HWND button : window.convertFrom->Buttons()) EXPECT_FALSE(::IsWindowEnabled(button));
    EXPECT_TRUE(::IsWindowEnabled(window.testMode->Handle()));
    EXPECT_TRUE(::IsWindowEnabled(window.beginButton->Handle()));
    EXPECT_EQ(Text(window.beginButton->Handle()), "&Stop Conversion");
    EXPECT_EQ(window.beginButton->Kind(), TBitBtn::bkCancel);
    const HMENU bar = ::GetMenu(window.Handle());
    EXPECT_FALSE(::GetMenuState(bar, 0, MF_BYPOSITION) & MF_GRAYED);
    EXPECT_FALSE(::GetMenuState(bar, 1, MF_BYPOSITION) & MF_GRAYED);

    form.SetToBegin();
    for (const HWND control : RunStateControls()) EXPECT_TRUE(::IsWindowEnabled(control));
    for (const HWND button : window.convertTo->Buttons()) EXPECT_TRUE(::IsWindowEnabled(button));
    EXPECT_EQ(Text(window.beginButton->Handle()), "&Start Conversion");
    EXPECT_EQ(window.beginButton->Kind(), TBitBtn::bkOK);
}

// The system's controls: a run disables the field that has the focus, which would pass it on
// to Test mode; Stop takes it instead, and the field has it back when the run is over.
TEST_F(Form, RunGivesTheFocusOfADisabledControlToStopAndBack) {
    form.SetToBegin();
    window.newFile->SetFocus();
    ASSERT_TRUE(window.newFile->Focused());
    form.SetToStop();
    EXPECT_EQ(::GetFocus(), window.beginButton->Handle());
    form.SetToBegin();
    EXPECT_EQ(::GetFocus(), window.newFile->Handle());
    // A group has the focus at its selected button.
    window.convertTo->SetItemIndex(kMacintosh);
    window.convertTo->SetFocus();
    EXPECT_EQ(::GetFocus(), window.convertTo->Buttons()[kMacintosh]);
    form.SetToStop();
    EXPECT_TRUE(window.beginButton->Focused());
    form.SetToBegin();
    EXPECT_TRUE(window.convertTo->Focused());
}

TEST_F(Form, StartClickedConvertsTheListOnTheWorkerAndComesBackIdle) {
    form.SetToBegin();
    ListFiles(3);
    window.convertFrom->SetItemIndex(kUnix);
    window.convertTo->SetItemIndex(kDos);
    window.testMode->SetChecked(true);
    Click(window.beginButton->Handle());
    ASSERT_TRUE(form.Running());
    LoopUntil([this] { return !form.Running(); });
    EXPECT_EQ(window.statusBar->SimpleText(),
              "Complete - results written beside each file as NAME.tLv");
    for (int i = 0; i < 3; ++i) {
        const std::string name = folder.Path("f" + std::to_string(i) + ".txt");
        EXPECT_EQ(ReadBytes(name + ".tLv"), "one\r\ntwo\r\n");
        EXPECT_EQ(ReadBytes(name), "one\ntwo\n");
    }
    EXPECT_TRUE(::IsWindowEnabled(window.fileList->Handle()));
}

// Two clicks of the mouse, as the system gives them when they come fast: the second is no
// command of its own, also when the run the first started is over already.
TEST_F(Form, DoubleClickOnStartStartsOneRun) {
    form.SetToBegin();
    window.convertFrom->SetItemIndex(kUnix);
    window.convertTo->SetItemIndex(kDos);
    const HWND begin = window.beginButton->Handle();
    const LPARAM inside = MAKELPARAM(10, 10);
    ::PostMessageW(begin, WM_LBUTTONDOWN, MK_LBUTTON, inside);
    ::PostMessageW(begin, WM_LBUTTONUP, 0, inside);
    Pump();
    ASSERT_TRUE(form.Running());
    LoopUntil([this] { return !form.Running(); });
    ::PostMessageW(begin, WM_LBUTTONDBLCLK, MK_LBUTTON, inside);
    ::PostMessageW(begin, WM_LBUTTONUP, 0, inside);
    Pump();
    EXPECT_FALSE(form.Running());
    // Pressed another way, the button starts a run however soon.
    ::SendMessageW(begin, BM_CLICK, 0, 0);
    EXPECT_TRUE(form.Running());
    LoopUntil([this] { return !form.Running(); });
}

// Stop clicked while the run still goes, the click handled only once the run has ended (the loop
// was busy): it was meant for Stop, and it starts no second run over the files just converted.
TEST_F(Form, StopClickedBeforeTheRunEndedStartsNothingAfterIt) {
    StartRunOf(3);
    const HWND begin = window.beginButton->Handle();
    PostMouseClick(begin);
    NextTick();
    // The worker's calls alone, to the end of the run.
    dispatcher.ProcessUntil([this] { return !form.Running(); });
    Pump();
    EXPECT_FALSE(form.Running());
    // A click made now starts a run.
    PostMouseClick(begin);
    Pump();
    EXPECT_TRUE(form.Running());
    LoopUntil([this] { return !form.Running(); });
}

TEST_F(Form, CloseDuringARunStopsAndWaitsForTheWorkerServingItsCalls) {
    StartRunOf(200);
    window.Close();
    // The close returned only after the worker's last call had put the window back to idle.
    EXPECT_FALSE(form.Running());
    const std::string status = window.statusBar->SimpleText();
    EXPECT_TRUE(status.starts_with("Interrupted after ") || status.starts_with("Complete"))
        << status;
    EXPECT_FALSE(::IsWindowVisible(window.Handle()));
    Pump();
    EXPECT_TRUE(application.Terminated());
}

TEST_F(Form, FilesDroppedDuringARunAreListedWithoutMovingTheOthers) {
    form.FormCreate({"tarvelin.exe", folder.Path("given.txt")});
    form.SetToStop();
    std::wstring names = Utf8ToWide(folder.Path("dropped one.txt")) + L'\0' + L'\0';
    const HGLOBAL memory =
        ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size() * 2);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * 2);
    ::GlobalUnlock(memory);
    ::PostMessageW(window.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
    Pump();
    ASSERT_EQ(window.fileList->Count(), 2u);
    EXPECT_EQ(window.fileList->Item(0), folder.Path("given.txt"));
    EXPECT_EQ(window.fileList->Item(1), folder.Path("dropped one.txt"));
    form.SetToBegin();
    form.FormDestroy();
}

}  // namespace
}  // namespace tarvelin::wintest
