// Start and Stop on real files, the worker converting them: the run states, stops at either
// end, failures, drops and closing during a run.
#include <algorithm>
#include <atomic>
#include <thread>

#include "FormTest.h"
#include "engine/convert/ConvertFile.h"
#include "worker/MainThread.h"

namespace tarvelin::fake {
namespace {

using test::Exists;
using test::ReadBytes;

// The line an interrupted run in test mode ends with: as many files done as have results.
std::string InterruptedLine(const std::vector<std::string>& files) {
    const auto done = std::count_if(files.begin(), files.end(), [](const std::string& file) {
        return Exists(TestModeName(file));
    });
    return "Interrupted after " + std::to_string(done) + " of " + std::to_string(files.size()) +
           " files" + (done > 0 ? " - results written beside each file as NAME.tLv" : "");
}

class RunControl : public FormTest {
  protected:
    RunControl() { form.SetToBegin(); }

    std::vector<std::string> ThreeFiles() {
        std::vector<std::string> files;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            files.push_back(folder.Write(name, "x\n"));
            ui.fileList.Add(files.back());
        }
        return files;
    }
    // Runs `action` on the main thread when the status line names `file` in progress.
    void WhenProcessing(const std::string& file, const std::function<void()>& action) {
        ui.statusBar.onShow = [file, action](const std::string& text) {
            if (text == "Processing " + file) action();
        };
    }
    std::vector<TControl*> RunStateControls() {
        return {&ui.fileList,       &ui.convertFrom,  &ui.convertTo,
                &ui.newFile,        &ui.browseButton, &ui.deleteButton,
                &ui.clearAllButton, &ui.addButton,    &ui.viewButton};
    }
};

bool Enabled(const TControl* control) { return dynamic_cast<const Focusable*>(control)->enabled; }

std::string FocusName(const FocusChain& focus) {
    const auto* component = dynamic_cast<const Component*>(focus.focused);
    return component ? component->name : "nothing";
}

TEST_F(RunControl, RunStatesSwitchTheNineControlsTheGlyphAndTheCaption) {
    form.SetToStop();
    for (TControl* control : RunStateControls()) EXPECT_FALSE(Enabled(control));
    EXPECT_TRUE(ui.beginButton.enabled);
    EXPECT_EQ(ui.beginButton.kind, TBitBtn::bkCancel);
    EXPECT_EQ(ui.beginButton.caption, "&Stop Conversion");
    EXPECT_TRUE(form.Running());

    form.SetToBegin();
    for (TControl* control : RunStateControls()) EXPECT_TRUE(Enabled(control));
    EXPECT_EQ(ui.beginButton.kind, TBitBtn::bkOK);
    EXPECT_EQ(ui.beginButton.caption, "&Start Conversion");
    EXPECT_FALSE(form.Running());
}

// The control that had the focus when a run began, and where it is during the run and after.
struct FocusCase {
    const char* before;
    const char* during;
    const char* after;
};

void PrintTo(const FocusCase& c, std::ostream* out) {
    *out << c.before << " -> " << c.during << " -> " << c.after;
}

class RunFocus : public RunControl, public testing::WithParamInterface<FocusCase> {
  protected:
    Focusable& Named(const std::string& name) {
        for (Focusable* control : ui.focus.order)
            if (dynamic_cast<Component*>(control)->name == name) return *control;
        throw std::logic_error("no control " + name);
    }
};

// Disabled with the focus, a control would pass it on to Test mode, where a Space meant for Stop
// unticks the box during the run.
TEST_P(RunFocus, DisabledControlLeavesTheFocusToStopAndHasItBackAfterTheRun) {
    Named(GetParam().before).TakeFocus();
    form.SetToStop();
    EXPECT_EQ(FocusName(ui.focus), GetParam().during);
    form.SetToBegin();
    EXPECT_EQ(FocusName(ui.focus), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    EachControl, RunFocus,
    testing::Values(FocusCase{"newFile", "beginButton", "newFile"},
                    FocusCase{"fileList", "beginButton", "fileList"},
                    FocusCase{"addButton", "beginButton", "addButton"},
                    FocusCase{"browseButton", "beginButton", "browseButton"},
                    FocusCase{"deleteButton", "beginButton", "deleteButton"},
                    FocusCase{"viewButton", "beginButton", "viewButton"},
                    FocusCase{"clearAllButton", "beginButton", "clearAllButton"},
                    FocusCase{"convertFrom", "beginButton", "convertFrom"},
                    FocusCase{"convertTo", "beginButton", "convertTo"},
                    FocusCase{"testMode", "testMode", "testMode"},
                    FocusCase{"beginButton", "beginButton", "beginButton"}),
    [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.before); });

TEST_F(RunControl, FocusMovedDuringTheRunStaysWhereTheUserPutIt) {
    form.SetToStop();
    ui.testMode.TakeFocus();
    form.SetToBegin();
    EXPECT_EQ(FocusName(ui.focus), "testMode");
}

TEST_F(RunControl, StartByItsKeyFromThePatternFieldHoldsTheFocusOnStopUntilTheRunEnds) {
    const std::vector<std::string> files = ThreeFiles();
    std::string during;
    WhenProcessing(files[1], [&] { during = FocusName(ui.focus); });
    RunToEnd();
    EXPECT_EQ(during, "beginButton");
    EXPECT_EQ(FocusName(ui.focus), "newFile");
}

TEST_F(RunControl, EqualStylesShowTheBoxAndStayIdle) {
    const std::string file = folder.Write("a.txt", "x\n");
    ui.fileList.Add(file);
    for (LineBreakStyle style : {kUnix, kMacintosh, kDos}) {
        SCOPED_TRACE(style);
        ui.window.boxes.clear();
        ui.convertFrom.SetItemIndex(style);
        ui.convertTo.SetItemIndex(style);
        ui.beginButton.Click();
        EXPECT_FALSE(form.Running());
        ASSERT_EQ(ui.window.boxes.size(), 1u);
        EXPECT_EQ(ui.window.boxes[0].kind, Window::Box::Information);
        EXPECT_EQ(ui.window.boxes[0].title, "Information");
        EXPECT_EQ(ui.window.boxes[0].text,
                  "No conversion necessary - Convert From equals Convert To");
    }
    EXPECT_FALSE(Exists(TestModeName(file)));
}

// Only stored settings leave a group without a selection; there is no conversion to run then.
TEST_F(RunControl, GroupWithoutSelectionIsRefused) {
    const std::string file = folder.Write("a.txt", "x\n");
    ui.fileList.Add(file);
    for (auto [from, to] : {std::pair{-1, 2}, std::pair{3, -1}}) {
        ui.window.boxes.clear();
        ui.convertFrom.SetItemIndex(from);
        ui.convertTo.SetItemIndex(to);
        ui.beginButton.Click();
        EXPECT_FALSE(form.Running());
        ASSERT_EQ(ui.window.boxes.size(), 1u);
        EXPECT_NE(ui.window.boxes[0].text.find("Convert From"), std::string::npos);
    }
    EXPECT_FALSE(Exists(TestModeName(file)));
}

TEST_F(RunControl, EmptyListCompletesAtOnce) {
    RunToEnd();
    EXPECT_EQ(ui.statusBar.text, "Complete");
    EXPECT_EQ(ui.beginButton.caption, "&Start Conversion");
    EXPECT_TRUE(ui.addButton.enabled);
    EXPECT_TRUE(ui.window.boxes.empty());
}

TEST_F(RunControl, AutoDetectRunConvertsEveryFileInTestMode) {
    // The names as the command line lists them: absolute, in the system's form.
    const std::string unix = ExpandFileName(folder.Write("u.txt", "a\nb\n"));
    const std::string mac = ExpandFileName(folder.Write("m.txt", "a\rb\r"));
    form.AddCommandLineFiles({"tarvelin", unix, mac});
    std::vector<std::string> shown;
    ui.statusBar.onShow = [&](const std::string& text) { shown.push_back(text); };
    RunToEnd();
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "Processing " + unix, "Processing " + mac,
                         "Complete - results written beside each file as NAME.tLv"}));
    EXPECT_EQ(ReadBytes(TestModeName(unix)), "a\r\nb\r\n");
    EXPECT_EQ(ReadBytes(TestModeName(mac)), "a\r\nb\r\n");
    EXPECT_EQ(ReadBytes(unix), "a\nb\n");
}

#ifndef _WIN32
TEST_F(RunControl, NameThatIsNotUtf8IsConvertedByItsBytes) {
    const std::string file = folder.Write("m\xe9.txt", "a\rb\r");
    ui.fileList.Add(file);
    RunToEnd();
    EXPECT_EQ(ui.statusBar.text, "Complete - results written beside each file as NAME.tLv");
    EXPECT_EQ(ReadBytes(TestModeName(file)), "a\r\nb\r\n");
}
#endif

TEST_F(RunControl, SamePathListedTwiceIsConvertedTwiceInPlace) {
    const std::string file = folder.Write("u.txt", "a\nb\n");
    ui.fileList.Add(file);
    ui.fileList.Add(file);
    ui.testMode.SetChecked(false);
    ui.convertFrom.SetItemIndex(kUnix);
    RunToEnd();
    EXPECT_EQ(ReadBytes(file), "a\r\r\nb\r\r\n");
    EXPECT_FALSE(Exists(TestModeName(file)));
}

// A stop requested while a file is converted converts nothing after it: the files in flight are
// finished or given up, never left half done.
TEST_F(RunControl, StopConvertsNothingAfterTheFileInProgress) {
    for (std::size_t stopAt : {0u, 2u}) {
        SCOPED_TRACE(stopAt);
        ui.fileList.Clear();
        const std::vector<std::string> files = ThreeFiles();
        for (const std::string& file : files) std::remove(TestModeName(file).c_str());
        std::atomic<int> opened{0};
        form.onFileOpened = [&] {
            if (opened++ == static_cast<int>(stopAt))
                CurrentMainThreadDispatcher().RunOnMainThread([this] { ui.beginButton.Click(); });
        };
        RunToEnd();
        EXPECT_EQ(ui.statusBar.text, InterruptedLine(files));
        for (std::size_t i = stopAt + 1; i < files.size(); ++i)
            EXPECT_FALSE(Exists(TestModeName(files[i]))) << files[i];
        for (const std::string& name : folder.Names())
            EXPECT_EQ(name.find(".tarvelin-"), std::string::npos) << name;
        EXPECT_TRUE(ui.fileList.enabled);
    }
}

// Switched while the first file converts, the box holds for every file not yet in place.
TEST_F(RunControl, TestModeCanBeSwitchedDuringARun) {
    const std::vector<std::string> files = ThreeFiles();
    std::atomic<bool> switched{false};
    form.onFileOpened = [&] {
        if (switched.exchange(true)) return;
        CurrentMainThreadDispatcher().RunOnMainThread([this] { ui.testMode.SetChecked(false); });
    };
    RunToEnd();
    EXPECT_FALSE(ui.testMode.Checked());
    for (const std::string& file : files) {
        // Each converted once, in one mode or the other.
        if (Exists(TestModeName(file))) {
            EXPECT_EQ(ReadBytes(file), "x\n");
            EXPECT_EQ(ReadBytes(TestModeName(file)), "x\r\n");
        } else {
            EXPECT_EQ(ReadBytes(file), "x\r\n");
        }
    }
    EXPECT_FALSE(Exists(TestModeName(files[2])));
    EXPECT_EQ(ui.statusBar.text, "Complete");
}

TEST_F(RunControl, FailingFileInTheMiddleIsReportedAndTheRunGoesOn) {
    const std::string first = folder.Write("a.txt", "x\n");
    const std::string missing = folder / "gone.txt";
    const std::string last = folder.Write("c.txt", "x\n");
    for (const std::string& file : {first, missing, last}) ui.fileList.Add(file);
    RunToEnd();
    EXPECT_TRUE(Exists(TestModeName(first)));
    EXPECT_TRUE(Exists(TestModeName(last)));
    EXPECT_EQ(ui.statusBar.text,
              "Complete - 1 of 3 files failed - results written beside each file as NAME.tLv");
    ASSERT_EQ(ui.window.boxes.size(), 1u);
    EXPECT_EQ(ui.window.boxes[0].kind, Window::Box::Warning);
    EXPECT_EQ(ui.window.boxes[0].title, "Warning");
    const Window::Box& box = ui.window.boxes[0];
    EXPECT_NE(box.text.find("gone.txt"), std::string::npos);
    EXPECT_EQ(box.text.find("a.txt"), std::string::npos);
    // The whole line, in the box itself or, where the box had to cut it, in its details.
    EXPECT_NE((box.details.empty() ? box.text : box.details).find("Cannot open file " + missing),
              std::string::npos);
}

// However many files fail, the box fits on a screen: it counts them and shows the first few,
// and the part of it that scrolls lists every one.
TEST_F(RunControl, ManyFailuresAreCountedInTheBoxAndListedWholeInItsDetails) {
    std::vector<std::string> missing;
    for (int i = 0; i < 30; ++i) {
        missing.push_back(folder / ("gone" + std::to_string(100 + i)));
        ui.fileList.Add(missing.back());
    }
    RunToEnd();
    EXPECT_EQ(ui.statusBar.text, "Complete - 30 of 30 files failed");
    ASSERT_EQ(ui.window.boxes.size(), 1u);
    const Window::Box& box = ui.window.boxes[0];
    EXPECT_EQ(box.text.rfind("30 files could not be converted", 0), 0u) << box.text;
    EXPECT_NE(box.text.find("gone107"), std::string::npos);
    EXPECT_EQ(box.text.find("gone108"), std::string::npos);
    EXPECT_LE(std::count(box.text.begin(), box.text.end(), '\n'), 12);
    for (const std::string& file : missing)
        EXPECT_NE(box.details.find("Cannot open file " + file), std::string::npos);
}

TEST_F(RunControl, FilesDroppedDuringARunAreListedButNotConverted) {
    const std::vector<std::string> files = ThreeFiles();
    const std::string dropped = ExpandFileName(folder.Write("dropped.txt", "x\n"));
    bool handled = false;
    WhenProcessing(files[0], [&] { handled = ui.application.Drop({dropped}); });
    form.FormCreate({"tarvelin"});  // installs the drop hook
    RunToEnd();
    EXPECT_TRUE(handled);
    EXPECT_EQ(ui.statusBar.text, "Complete - results written beside each file as NAME.tLv");
    EXPECT_EQ(ui.fileList.Count(), 4u);
    EXPECT_EQ(ui.fileList.Texts().back(), dropped);
    EXPECT_FALSE(Exists(TestModeName(dropped)));
    EXPECT_TRUE(Exists(TestModeName(files[2])));
}

// A double click on Start is one command: the second click, within the double-click time of the
// click that started the run, neither starts the run again once it is over nor stops it while
// it goes on. A later click, or a press by the keyboard, is a command of its own.
TEST_F(RunControl, SecondClickOfADoubleClickOnStartIsIgnored) {
    ui.application.doubleClickTime = 500;
    struct Case {
        const char* what;
        std::uint32_t first;   // when the click that starts the run goes down
        std::uint32_t after;   // ms from then to the second press; 0: a key press
        bool runStillGoing;    // the second press comes while the run converts its first file
        const char* expected;  // the file's content afterwards
    };
    // Each case's clicks are far from the last case's, as if a person waited between them.
    const Case cases[] = {
        {"click after the run", 10000, 300, false, "a\r\nb\r\n"},
        {"click during the run", 20000, 300, true, "a\r\nb\r\n"},
        {"click later than the double-click time", 30000, 500, false, "a\r\r\nb\r\r\n"},
        {"key right after the click", 40000, 0, false, "a\r\r\nb\r\r\n"},
        {"click across the clock's wrap", 0xFFFFFF00u, 300, false, "a\r\nb\r\n"},
    };
    ui.testMode.SetChecked(false);
    ui.convertFrom.SetItemIndex(kUnix);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.fileList.Clear();
        const std::string file = folder.Write("u.txt", "a\nb\n");
        ui.fileList.Add(file);
        ui.fileList.Add(folder.Write("second.txt", "x\n"));
        const auto second = [&] {
            if (c.after == 0)
                ui.beginButton.Click();
            else
                ui.beginButton.ClickAt(c.first + c.after);
        };
        ui.statusBar.onShow = [&](const std::string& text) {
            if (c.runStillGoing && text == "Processing " + file) second();
        };
        ui.beginButton.ClickAt(c.first);
        ui.application.ProcessUntil([this] { return !form.Running(); });
        ui.statusBar.onShow = nullptr;
        if (!c.runStillGoing) {
            second();
            ui.application.ProcessUntil([this] { return !form.Running(); });
        }
        EXPECT_EQ(ReadBytes(file), c.expected);
        EXPECT_EQ(ui.statusBar.text, "Complete") << "the run was not stopped either";
    }
}

// Closing while the worker converts the first file: the window waits for it, serves its last
// calls, and nothing after that file is converted.
TEST_F(RunControl, CloseDuringARunStopsAndWaitsForTheWorker) {
    const std::vector<std::string> files = ThreeFiles();
    WhenProcessing(files[0], [this] { ui.application.Post([this] { ui.Exit1.Click(); }); });
    std::shared_ptr<ThreadStatus> run;
    std::atomic<bool> held{false};
    form.onFileOpened = [&] {
        if (held.exchange(true)) return;
        // Hold the first file until the window has asked the worker to stop.
        for (int i = 0; i < 10000 && !run->terminated; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ui.beginButton.Click();
    run = ProcessingThreadVar->Status();
    ui.log.clear();
    ui.application.ProcessUntil([this] { return ui.application.terminated; });
    EXPECT_TRUE(run->finished) << "the window waited for the worker's end";
    const auto released = std::find(ui.log.begin(), ui.log.end(), "JustOne321.ReleasePlace");
    EXPECT_LT(released, std::find(ui.log.begin(), ui.log.end(), "beginButton.SetKind OK"))
        << "the single-instance place was given up before the run's end";
    EXPECT_FALSE(form.Running());
    EXPECT_EQ(ui.statusBar.text, InterruptedLine(files));
    EXPECT_FALSE(Exists(TestModeName(files[1])));
}

// The program can end without a close (the form goes with its scope): the worker, which calls
// into the form until its last step, is stopped and waited for all the same.
TEST(RunControlEnd, FormDestroyedDuringARunWaitsForTheWorker) {
    test::TempFolder folder;
    MainWindow ui;
    std::shared_ptr<ThreadStatus> run;
    std::vector<std::string> files;
    {
        TmainForm form(ui.application, ui.Components());
        form.SetToBegin();
        for (const char* name : {"a.txt", "b.txt"}) {
            files.push_back(folder.Write(name, "x\n"));
            ui.fileList.Add(files.back());
        }
        ui.beginButton.Click();
        run = ProcessingThreadVar->Status();
    }
    EXPECT_TRUE(run->finished);
    EXPECT_EQ(ui.statusBar.text, InterruptedLine(files));
    EXPECT_FALSE(Exists(TestModeName(files[1])));
}

}  // namespace
}  // namespace tarvelin::fake
