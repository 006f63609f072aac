/*
 * Checks how a program title is derived from an executable's path, and that a guard holding a
 * title is found by later guards with the same title. The later guard makes the first one's window
 * leave its minimised state, and that request arrives through Qt events, so the tests pump events
 * with WaitFor before looking at the window. Guards live partly in this process and partly in a
 * helper process, whose printed lines tell how far it has got.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QWidget>
#include <functional>

#include "support/TempFolder.h"
#include "window/qt/JustOne32.h"

namespace tarvelin {
namespace {

using test::TempFolder;

// Processes this thread's events between checks, since a guard living in this process can restore
// its window only while they run. The condition is tested before the deadline, so one that already
// holds succeeds at once; the short sleep keeps the loop from spinning.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

struct TitleCase {
    const char* executable;
    const char* title;
};

class DefaultTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(DefaultTitle, IsTheNameCutAtItsFirstDotLoweredAfterItsFirstCharacter) {
    EXPECT_EQ(DefaultApplicationTitle(GetParam().executable), GetParam().title);
}

// "/opt/TARVELIN.EXE" loses its folder and everything from the dot, leaving "TARVELIN", then
// "Tarvelin". Dots in folder names do not count, and a name that starts with a dot gives an empty
// title. "Ä" takes two bytes in UTF-8 yet counts as one first character, and bytes that are not
// valid UTF-8 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Names, DefaultTitle,
                         testing::Values(TitleCase{"/usr/lib/tarvelin/tarvelin", "tarvelin"},
                                         TitleCase{"/opt/TARVELIN.EXE", "Tarvelin"},
                                         TitleCase{"tarVELIN.Old.bin", "tarvelin"},
                                         TitleCase{"/some.dir/x", "x"},
                                         TitleCase{"/home/a/.hidden", ""},
                                         TitleCase{"/srv/ÄRGER.bin", "Ärger"},
                                         TitleCase{"/srv/\xff\xC4RGER", "\xff\xC4rger"}));

// Each test has a runtime folder of its own, as each user has.
class Guard : public testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1); }

    TempFolder runtime_;
};

TEST_F(Guard, SecondCopyFindsTheFirstAndRestoresItsWindowAndNothingMore) {
    QWidget firstWindow, secondWindow;
    firstWindow.setWindowState(Qt::WindowMinimized);
    secondWindow.setWindowState(Qt::WindowMinimized);
    TJustOne32 first(&firstWindow, "tarvelin");
    EXPECT_FALSE(first.PreviousInstance());
    {
        // The second guard ends with this block, so the third one below also shows that a later
        // copy's end does not release the first copy's hold.
        TJustOne32 second(&secondWindow, "tarvelin");
        EXPECT_TRUE(second.PreviousInstance());
    }
    EXPECT_TRUE(WaitFor([&] { return !(firstWindow.windowState() & Qt::WindowMinimized); }));
    EXPECT_TRUE(firstWindow.isVisible());
    EXPECT_TRUE(secondWindow.windowState() & Qt::WindowMinimized);

    TJustOne32 third(nullptr, "tarvelin");
    EXPECT_TRUE(third.PreviousInstance()) << "the first copy still runs";
}

TEST_F(Guard, TitlesDifferingOnlyInTheCaseOfTheirFirstLetterAreOtherPrograms) {
    TJustOne32 lower(nullptr, DefaultApplicationTitle("/a/tarvelin"));
    TJustOne32 upper(nullptr, DefaultApplicationTitle("/a/Tarvelin"));
    // "tarVELIN.old" becomes "tarvelin", the title lower already holds, while "Tarvelin" keeps its
    // capital and stays separate.
    TJustOne32 sameAsLower(nullptr, DefaultApplicationTitle("/b/tarVELIN.old"));
    EXPECT_FALSE(lower.PreviousInstance());
    EXPECT_FALSE(upper.PreviousInstance());
    EXPECT_TRUE(sameAsLower.PreviousInstance());
}

TEST_F(Guard, AfterTheFirstCopyEndsTheNextOneIsFirst) {
    std::make_unique<TJustOne32>(nullptr, "tarvelin").reset();
    TJustOne32 next(nullptr, "tarvelin");
    EXPECT_FALSE(next.PreviousInstance());
}

// The holder is another process, as a real first copy is; killing it leaves its lock file and
// socket file behind, as a crash does.
TEST_F(Guard, CopyInAnotherProcessIsFoundAndAKilledOneNeverBlocksTheNextStart) {
    QProcess holder;
    holder.start(GUARD_HOLDER, {"tarvelin"});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(WaitFor([&] { return holder.canReadLine(); }));
    // Waiting for this line ensures that the holder has taken its guard before the second one is
    // made here.
    ASSERT_EQ(holder.readLine(), "first\n");

    auto second = std::make_unique<TJustOne32>(nullptr, "tarvelin");
    EXPECT_TRUE(second->PreviousInstance());
    second.reset();
    EXPECT_TRUE(WaitFor([&] { return holder.canReadLine(); }));
    EXPECT_EQ(holder.readLine(), "restored\n");

    holder.kill();
    // The killed process must be gone before the next guard is made, or its hold could still be
    // found.
    ASSERT_TRUE(holder.waitForFinished());
    QWidget window;
    window.setWindowState(Qt::WindowMinimized);
    // This guard gets a window so that the later copy's request has something visible to restore.
    TJustOne32 afterCrash(&window, "tarvelin");
    EXPECT_FALSE(afterCrash.PreviousInstance());
    QProcess later;
    later.start(GUARD_HOLDER, {"tarvelin"});
    ASSERT_TRUE(WaitFor([&] { return later.canReadLine(); }));
    EXPECT_EQ(later.readLine(), "previous\n");
    EXPECT_TRUE(WaitFor([&] { return !(window.windowState() & Qt::WindowMinimized); }))
        << "the copy after the crash listens where the killed one left its socket";
    // End of input makes the holder's read return 0, upon which it quits its event loop.
    later.closeWriteChannel();
    EXPECT_TRUE(later.waitForFinished());
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The platform is read when the application is constructed, so the variable is set first;
    // widgets in the tests need the application to exist.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
