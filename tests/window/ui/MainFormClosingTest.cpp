// Closing the window while a box is up, and the end of the session: a close the system asks for.
#include <atomic>
#include <thread>

#include "FormTest.h"
#include "engine/convert/ConvertFile.h"
#include "window/app/RunMainForm.h"
#include "window/settings/RegistryValues.h"
#include "worker/MainThread.h"

namespace tarvelin::fake {
namespace {

using test::Exists;

class Closing : public FormTest {
  protected:
    Closing() {
        form.SetToBegin();
        ui.window.Show();
    }
    const MemoryRegistry::Key* Saved() const {
        return registry.Find(HKEY_LOCAL_MACHINE, kSettingsKey);
    }
    // While the worker converts the first file that opens, `end` runs on the main thread, from
    // its loop; the file is held until the run has been asked to stop.
    void WhileWritingTheFirstFile(std::function<void()> end) {
        form.onFileOpened = [this, end = std::move(end)] {
            if (held_.exchange(true)) return;
            CurrentMainThreadDispatcher().QueueOnMainThread(
                [this, end] { ui.application.Post(end); });
            while (!ProcessingThreadVar->Terminated()) std::this_thread::yield();
            // The stop request came after whatever the main thread did before it.
            writesWhenStopped_ = registry.writes.size();
        };
    }
    std::atomic<bool> held_{false};
    std::size_t writesWhenStopped_ = 0;
    // Three files a, b, c after one that is missing, so that a run has a failure to report.
    std::vector<std::string> FilesAfterAMissingOne() {
        std::vector<std::string> files{folder / "missing.txt"};
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            files.push_back(folder.Write(name, "x\n"));
        for (const std::string& file : files) ui.fileList.Add(file);
        return files;
    }
};

class CloseDuringABox;

// How a box or dialog comes up.
struct BoxCase {
    const char* name;
    void (*show)(CloseDuringABox& test);
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

class CloseDuringABox : public Closing, public testing::WithParamInterface<BoxCase> {
  public:
    void ShowAbout() { ui.About1.Click(); }
    void ShowEqualStyles() {
        ui.convertTo.SetItemIndex(kUnix);
        ui.convertFrom.SetItemIndex(kUnix);
        ui.beginButton.Click();
    }
    void ShowFailureReport() {
        ui.fileList.Add(folder / "missing.txt");
        RunToEnd();
    }
    void ShowBrowseDialog() { ui.browseButton.Click(); }
};

// The box's caller is still inside it: the close waits for the answer and then happens.
TEST_P(CloseDuringABox, HappensOnceTheBoxIsAnswered) {
    bool visibleWhileUp = false;
    const auto closeNow = [&] {
        ui.window.Close();
        visibleWhileUp = ui.window.visible;
    };
    ui.window.whileBoxUp = [&](const Window::Box&) { closeNow(); };
    ui.OpenDialog1.whileOpen = closeNow;
    ui.OpenDialog1.answers.push_back({false, {}, {}});
    GetParam().show(*this);
    EXPECT_TRUE(visibleWhileUp) << "the box was answered first";
    EXPECT_FALSE(ui.window.visible);
    EXPECT_TRUE(ui.application.terminated);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CloseDuringABox,
    testing::Values(BoxCase{"About", [](CloseDuringABox& t) { t.ShowAbout(); }},
                    BoxCase{"EqualStyles", [](CloseDuringABox& t) { t.ShowEqualStyles(); }},
                    BoxCase{"FailureReport", [](CloseDuringABox& t) { t.ShowFailureReport(); }},
                    BoxCase{"BrowseDialog", [](CloseDuringABox& t) { t.ShowBrowseDialog(); }}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// The end of a session during a run: the file in progress is finished or given up, nothing
// after it is converted, no box waits for an answer that will never come, and the settings are
// saved.
TEST_F(Closing, EndOfTheSessionDuringARunStopsSavesAndAsksNothing) {
    const std::vector<std::string> files = FilesAfterAMissingOne();
    WhileWritingTheFirstFile([this] { form.EndSession(); });
    ui.application.Post([this] { ui.beginButton.Click(); });
    EXPECT_EQ(RunMainForm(form, {"tarvelin"}), 0);
    EXPECT_FALSE(Exists(TestModeName(files[2])));
    EXPECT_TRUE(ui.window.boxes.empty()) << ui.window.boxes.front().text;
    EXPECT_FALSE(ui.window.visible);
    ASSERT_NE(Saved(), nullptr);
    EXPECT_EQ(writesWhenStopped_, 4u) << "saved before the file in progress was waited for";
    EXPECT_EQ(registry.writes.size(), 8u) << "and by FormDestroy";
}

TEST_F(Closing, EndOfTheSessionAnswersTheBoxThatIsUpAndThenCloses) {
    ui.window.boxHeld = true;  // as a person who has not answered yet
    ui.window.whileBoxUp = [this](const Window::Box&) {
        ui.application.Post([this] { form.EndSession(); });
    };
    ui.application.Post([this] { ui.About1.Click(); });
    EXPECT_EQ(RunMainForm(form, {"tarvelin"}), 0);
    EXPECT_EQ(ui.window.boxesClosed, 1);
    EXPECT_EQ(ui.window.boxes.size(), 1u);
    EXPECT_FALSE(ui.window.visible);
    EXPECT_NE(Saved(), nullptr);
}

// The display has gone: the loop will not come back, so all a close does happens at once, and
// nothing touches the window any more.
TEST_F(Closing, EndOfTheSessionWithoutTheLoopStopsSavesAndRunsFormDestroyOnce) {
    const std::vector<std::string> files = FilesAfterAMissingOne();
    std::string lastShown;
    ui.statusBar.onShow = [&](const std::string& text) { lastShown = text; };
    WhileWritingTheFirstFile([this] {
        form.EndSessionNow();
        ui.application.Terminate();  // as exit() ends the process
    });
    ui.application.Post([this] { ui.beginButton.Click(); });
    RunMainForm(form, {"tarvelin"});
    EXPECT_FALSE(Exists(TestModeName(files[2])));
    EXPECT_TRUE(lastShown.starts_with("Processing ")) << lastShown;
    EXPECT_EQ(ui.beginButton.kind, TBitBtn::bkCancel) << "SetToBegin left the window alone";
    EXPECT_TRUE(ui.window.boxes.empty());
    EXPECT_TRUE(form.Destroyed());
    EXPECT_EQ(writesWhenStopped_, 4u) << "saved before the file in progress was waited for";
    EXPECT_EQ(registry.writes.size(), 8u) << "and by FormDestroy, not again after the loop";
}

TEST_F(Closing, ErrorWhileSavingAtTheEndOfTheSessionGoesToStandardError) {
    form.getRegistry();  // only settings that were read are saved
    registry.failingWrite = "fileSpec";
    testing::internal::CaptureStderr();
    form.EndSessionNow();
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ui.window.boxes.empty());
    // Once as the end begins, once in FormDestroy.
    EXPECT_EQ(written,
              "Tarvelin: Failed to set data for 'fileSpec'\n"
              "Tarvelin: Failed to set data for 'fileSpec'\n");
}

}  // namespace
}  // namespace tarvelin::fake
