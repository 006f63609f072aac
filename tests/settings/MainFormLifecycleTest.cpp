/*
 * Drives the main form through start-up, running and shut-down, and checks what ends up in its
 * list, on screen and in the stored settings. Some tests call FormCreate and FormDestroy directly,
 * others go through RunMainForm, which does not return until the form is done. Saved values are
 * read back through a separate registry object, so they show what was really stored and not what
 * the form still holds. The environment variables must be set before the form is created, because
 * settings and guard files are placed by them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTimer>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "engine/io/FileOps.h"
#include "support/TempFolder.h"
#include "window/app/MainFormLifecycle.h"
#include "window/qt/MessageBox.h"
#include "window/system/JustOne32.h"
#include "window/system/Paths.h"
#include "window/system/Registry.h"
#include "window/ui/MainForm.h"

namespace tarvelin {
namespace {

using test::TempFolder;

std::vector<std::string> Entries(const TmainForm& form) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < form.FileCount(); ++i) entries.push_back(form.FileAt(i));
    return entries;
}

// Own configuration and runtime folders, and a current folder to resolve names against.
class Lifecycle : public testing::Test {
  protected:
    // Error boxes answer themselves from here on, as nobody is there to close them, and the
    // answers recorded by earlier tests are dropped so that counts start at zero.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(work_.Path());
        MessageBox::ClearAnswered();
        MessageBox::SetAnswerAll(true);
    }
    // Runs before the TempFolder members are destroyed, so the process has left work_ by the time
    // it goes away.
    void TearDown() override {
        MessageBox::SetAnswerAll(false);
        std::filesystem::current_path(saved_);
    }
    static std::unique_ptr<TRegistry> Stored() {
        auto registry = std::make_unique<TRegistry>();
        registry->SetRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(registry->OpenKey("SOFTWARE\\Brantwick\\Tarvelin", false));
        return registry;
    }

    TempFolder config_, runtime_, work_;
    std::filesystem::path saved_;
};

TEST_F(Lifecycle, FormCreateListsTheCommandLineMadeAbsoluteBeforeTheWindowShows) {
    TmainForm form;
    // The first argument is the program's own name and is not listed. "sub/../a.txt" becomes a.txt
    // in the work folder although no "sub" was made there, and an absolute name stays as given.
    FormCreate(form, {"tarvelin", "b.txt", "sub/../a.txt", "/abs/c"});
    EXPECT_EQ(Entries(form), (std::vector<std::string>{work_.Path() + "/b.txt",
                                                       work_.Path() + "/a.txt", "/abs/c"}));
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.acceptDrops());
    EXPECT_EQ(form.newFile->text().toStdString(), work_.Path() + "/*.*") << "settings loaded";
    EXPECT_EQ(form.beginButton->text(), "&Start Conversion");

    form.newFile->setText("typed/*.txt");
    FormDestroy(form);
    EXPECT_FALSE(form.acceptDrops());
    EXPECT_EQ(Stored()->ReadString("fileSpec"), "typed/*.txt");
}

TEST_F(Lifecycle, ErrorInAHandlerIsShownInAnErrorBoxAndTheShutDownGoesOn) {
    TmainForm form;
    FormCreate(form, {"tarvelin"});
    FileOps ops = ActiveFileOps();
    // The comma expression sets errno and then returns -1, the way a real rename reports a
    // read-only file system. The other operations keep working, since ops started as a copy of the
    // active ones.
    ops.rename = [](const char*, const char*) { return errno = EROFS, -1; };
    {
        // The replacement lasts for this block only, so start-up has already finished with the
        // real operations.
        ScopedFileOps failingSaves(ops);
        CallHandler(form, [&] { FormDestroy(form); });
    }
    ASSERT_EQ(MessageBox::Answered().size(), 1u);
    EXPECT_EQ(MessageBox::Answered()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(MessageBox::Answered()[0].text, "Failed to set data for 'fileSpec'");
    EXPECT_FALSE(form.acceptDrops()) << "what came before the error was done";
}

TEST_F(Lifecycle, FirstCopyShowsTheWindowUntilItIsClosedThenSaves) {
    TmainForm form;
    bool shown = false;
    // Queued beforehand because RunMainForm blocks; the timer fires in its event loop, and closing
    // the form there is what lets the call return.
    QTimer::singleShot(0, &form, [&] {
        shown = form.isVisible();
        form.testMode->setChecked(false);
        form.close();
    });
    RunMainForm(form, {"tarvelin"});
    EXPECT_TRUE(shown);
    EXPECT_EQ(Stored()->ReadInteger("testMode"), 0);
}

TEST_F(Lifecycle, SecondCopyCompletesItsStartUpEndsUnshownAndSaves) {
    bool firstRestored = false;
    // Takes the same title that RunMainForm derives for this executable, so the form started below
    // finds a copy already running even though both are in one process.
    TJustOne32 first([&] { firstRestored = true; }, DefaultApplicationTitle(ExecutableFileName()));

    TmainForm form;
    bool shown = false;
    // The flag stays false whether the timer finds the window hidden or has not fired by the time
    // RunMainForm returns.
    QTimer::singleShot(0, &form, [&] { shown = form.isVisible(); });
    RunMainForm(form, {"tarvelin", "listed.txt"});
    EXPECT_FALSE(shown);
    EXPECT_EQ(Entries(form), std::vector<std::string>{work_.Path() + "/listed.txt"});
    EXPECT_EQ(Stored()->ReadString("fileSpec"), work_.Path() + "/*.*");
    // The first copy's callback is delivered through this thread's events, so they are pumped here
    // until it has run or ten seconds have passed.
    const QDeadlineTimer deadline(10000);
    while (!firstRestored && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(firstRestored) << "the first copy asked to come to the front";
}

}  // namespace
}  // namespace tarvelin
