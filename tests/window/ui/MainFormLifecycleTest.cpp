// The window's creation and destruction handlers, and the program's run around them.
#include <algorithm>
#include <stdexcept>

#include "FormTest.h"
#include "window/app/RunMainForm.h"
#include "window/settings/RegistryValues.h"

namespace tarvelin::fake {
namespace {

// Where the first call that begins with `prefix` stands in the log; the log's size if none.
std::size_t Position(const CallLog& log, const std::string& prefix) {
    // rfind with position 0 matches only at the start of a call, so "Window.Show" is not found in
    // the middle of another entry. Because an absent call yields the log's size, it fails
    // EXPECT_LT when it stands on the left.
    return static_cast<std::size_t>(
        std::find_if(log.begin(), log.end(),
                     [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }) -
        log.begin());
}

class Lifecycle : public FormTest {
  protected:
    // Drops the calls logged while the fixture was built, so that positions count from the test's
    // own first step.
    Lifecycle() { ui.log.clear(); }
    // Null as long as nothing has been saved, which is why the tests assert on it before they call
    // at().
    const MemoryRegistry::Key* Saved() const {
        return registry.Find(HKEY_LOCAL_MACHINE, kSettingsKey);
    }
};

TEST_F(Lifecycle, FormCreateLoadsSettingsThenListsTheCommandLineThenTakesDropsAndGoesIdle) {
    form.FormCreate({"tarvelin", "b.txt", "sub/../a.txt"});
    EXPECT_EQ(ui.fileList.Texts(), (std::vector<std::string>{Listed("b.txt"), Listed("a.txt")}));
    const CallLog& log = ui.log;
    // Closing the key marks the end of the loading, so the list is filled only after the settings
    // are in.
    EXPECT_LT(Position(log, "registry.CloseKey"), Position(log, "fileList.Add"));
    EXPECT_LT(Position(log, "fileList.Add"), Position(log, "Window.DragAcceptFiles 1"));
    EXPECT_LT(Position(log, "Window.DragAcceptFiles 1"), Position(log, "beginButton.SetKind OK"));
    EXPECT_EQ(Position(log, "Window.Show"), log.size()) << "not shown yet";
    EXPECT_TRUE(ui.window.acceptsFiles);
    EXPECT_TRUE(ui.application.Drop({"c.txt"})) << "the drop hook is in place";
    EXPECT_EQ(ui.newFile.text, Listed("*.*"));
    EXPECT_EQ(ui.beginButton.caption, "&Start Conversion");
}

TEST_F(Lifecycle, FormDestroyRefusesDropsThenSaves) {
    form.FormCreate({"tarvelin"});
    ui.newFile.SetText("typed/*.txt");
    // Position finds the first match, so a registry call left over from FormCreate could pass for
    // one made by the save.
    ui.log.clear();
    form.FormDestroy();
    EXPECT_FALSE(ui.window.acceptsFiles);
    EXPECT_LT(Position(ui.log, "Window.DragAcceptFiles 0"), Position(ui.log, "registry.OpenKey"));
    ASSERT_NE(Saved(), nullptr);
    EXPECT_EQ(Saved()->at("fileSpec"), MemoryRegistry::Value(std::string("typed/*.txt")));
}

TEST_F(Lifecycle, ErrorInAHandlerIsShownInTheErrorBoxAndTheCallerGoesOn) {
    // Loads the settings without the rest of FormCreate, since the test needs FormDestroy to get
    // as far as writing them.
    form.getRegistry();
    ui.log.clear();
    registry.failingWrite = "fileSpec";
    CallHandler(form, [&] { form.FormDestroy(); });
    ASSERT_EQ(ui.window.boxes.size(), 1u);
    EXPECT_EQ(ui.window.boxes[0].kind, Window::Box::Error);
    EXPECT_EQ(ui.window.boxes[0].title, "Tarvelin");
    EXPECT_EQ(ui.window.boxes[0].text, "Failed to set data for 'fileSpec'");
    EXPECT_EQ(Position(ui.log, "Window.DragAcceptFiles 0"), 0u) << "what came before was done";

    // An int carries no message as a std::exception does, so the box falls back to a fixed text.
    CallHandler(form, [] { throw 42; });
    EXPECT_EQ(ui.window.boxes.back().text, "Unknown error");
}

TEST_F(Lifecycle, FirstCopyShowsTheWindowUntilItIsClosedThenSaves) {
    bool shownWhileRunning = false;
    // Queued before the run starts and handled once its message loop turns; the Close in it is
    // what lets RunMainForm return.
    ui.application.Post([&] {
        shownWhileRunning = ui.window.visible;
        ui.testMode.SetChecked(false);
        ui.window.Close();
    });
    EXPECT_EQ(RunMainForm(form, {"tarvelin", "listed.txt"}), 0);
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_LT(Position(ui.log, "JustOne321.Start"), Position(ui.log, "registry.OpenKey"));
    EXPECT_EQ(ui.fileList.Texts(), std::vector<std::string>{Listed("listed.txt")});
    ASSERT_NE(Saved(), nullptr);
    EXPECT_EQ(Saved()->at("testMode"), MemoryRegistry::Value(0));
}

TEST_F(Lifecycle, SecondCopyCompletesItsStartUpEndsUnshownAndSaves) {
    // Nothing is posted to close the window here: the run has to end by itself.
    ui.JustOne321.anotherCopyRuns = true;
    EXPECT_EQ(RunMainForm(form, {"tarvelin", "listed.txt"}), 0);
    EXPECT_EQ(Position(ui.log, "Window.Show"), ui.log.size());
    EXPECT_EQ(ui.fileList.Texts(), std::vector<std::string>{Listed("listed.txt")});
    ASSERT_NE(Saved(), nullptr);
    EXPECT_EQ(Saved()->at("fileSpec"), MemoryRegistry::Value(Listed("*.*")));
}

// An error in FormCreate skips the rest of it; the window still comes up. The settings it could
// not read are not saved over when it closes.
TEST_F(Lifecycle, ErrorInFormCreateSkipsItsRestButTheWindowStillRuns) {
    bool failed = false;
    // Keeps the original factory, because the replacement below would call itself if it went
    // through form.CreateRegistry.
    const SettingsRegistryFactory memory = form.CreateRegistry;
    form.CreateRegistry = [&](TRootKey root) -> std::unique_ptr<SettingsRegistry> {
        // Only the first request throws. Later ones reach the working store, so a null Saved() at
        // the end means that no save was made, not that one failed.
        if (!failed) {
            failed = true;
            throw std::runtime_error("the settings store is unreadable");
        }
        return memory(root);
    };
    ui.application.Post([&] { ui.window.Close(); });
    RunMainForm(form, {"tarvelin", "listed.txt"});
    ASSERT_EQ(ui.window.boxes.size(), 1u);
    EXPECT_EQ(ui.window.boxes[0].text, "the settings store is unreadable");
    // The command line is listed after the settings are loaded, so listed.txt is never reached.
    EXPECT_EQ(ui.fileList.Count(), 0u);
    EXPECT_EQ(Position(ui.log, "Window.Show") < ui.log.size(), true);
    EXPECT_EQ(Saved(), nullptr);
}

// Builds its own form instead of using the fixture, because the form must end while the window and
// its application live on.
TEST(DropHook, ReachesTheFormOnlyFromFormCreateToItsEnd) {
    MainWindow ui;
    MemoryRegistry registry;
    {
        TmainForm form(ui.application, ui.Components());
        form.CreateRegistry = registry.Factory(ui.log);
        EXPECT_FALSE(ui.application.Drop({"early.txt"}));
        form.FormCreate({"tarvelin"});
        EXPECT_TRUE(ui.application.Drop({"listed.txt"}));
    }
    // FormDestroy was not called, so the end of the form alone has to take the hook away; a hook
    // left behind would call into a destroyed object.
    EXPECT_FALSE(ui.application.Drop({"late.txt"}));
    EXPECT_EQ(ui.fileList.Texts(), std::vector<std::string>{ExpandFileName("listed.txt")});
}

}  // namespace
}  // namespace tarvelin::fake
