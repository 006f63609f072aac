/*
 * Checks the guard that lets one copy of the program run per title and place, and has a later copy
 * ask the first to come to the front. The title and place rules are tested as plain functions on
 * tables of cases. The guard itself is tested with several copies in this process, and with a
 * holder program in another process where a copy must be killed, stopped or kept running. Both
 * sides meet through XDG_RUNTIME_DIR, which the fixture sets before any guard or holder starts.
 * Requests reach a guard in this process through Qt events, so tests wait with WaitFor, which
 * keeps those running.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "support/TempFolder.h"
#include "window/system/JustOne32Place.h"
#include "window/system/SystemJustOne32.h"

namespace tarvelin {
namespace {

using test::TempFolder;

// Polls the condition while processing Qt events; a plain sleep would keep the guards in this
// thread from ever hearing a request. A condition that already holds returns at once, without
// processing any events, and one that still fails after the timeout gives false instead of hanging
// the run.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending, so this pause keeps the loop from
        // spinning.
        QThread::msleep(5);
    }
    return true;
}

struct TitleCase {
    const char* executable;
    const char* title;
    const char* label;
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.label; }

class DefaultTitle : public testing::TestWithParam<TitleCase> {};

// For example "tarVELIN.Old.bin" is cut to "tarVELIN", then "t" is kept and the rest lowered,
// which gives "tarvelin". "TARVELIN.EXE" keeps its capital and gives "Tarvelin".
TEST_P(DefaultTitle, IsTheNameCutAtItsFirstDotLoweredAfterItsFirstCharacter) {
    EXPECT_EQ(DefaultApplicationTitle(GetParam().executable), GetParam().title);
}

// Only dots in the file name count, not those of a folder, and a name that starts with one gives
// an empty title. The first character may take several bytes, as in "ÄRGER"; bytes that are not
// UTF-8 pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Names, DefaultTitle,
    testing::Values(TitleCase{"/usr/lib/tarvelin/tarvelin", "tarvelin", "Installed"},
                    TitleCase{"/opt/TARVELIN.EXE", "Tarvelin", "CapitalsAndAnExtension"},
                    TitleCase{"tarVELIN.Old.bin", "tarvelin", "CutAtTheFirstDot"},
                    TitleCase{"/some.dir/x", "x", "DotInAFolder"},
                    TitleCase{"/home/a/.hidden", "", "DotFirst"},
                    TitleCase{"/srv/ÄRGER.bin", "Ärger", "Utf8Capitals"},
                    TitleCase{"/srv/\xff\xC4RGER", "\xff\xC4rger", "NotUtf8"}),
    [](const auto& info) { return std::string(info.param.label); });

struct PlaceCase {
    const char* label;
    const char* platform;
    std::map<std::string, std::string> environment;
    const char* place;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.label; }

class Place : public testing::TestWithParam<PlaceCase> {};

TEST_P(Place, IsTheDisplayOrTheSessionTheWindowAppearsOn) {
    const auto& environment = GetParam().environment;
    // Stands in for the process environment, so no case has to change the real one. A variable the
    // case doesn't list reads as empty.
    const auto variable = [&](const char* name) {
        const auto found = environment.find(name);
        return found == environment.end() ? std::string() : found->second;
    };
    EXPECT_EQ(JustOne32Place(GetParam().platform, variable), GetParam().place);
}

// The platform decides which variable counts, not which ones are set: "xcb" ignores
// WAYLAND_DISPLAY. Spellings of one display must give one place, or two copies on it would miss
// each other. So the screen number goes (":0.0" becomes ":0"), "unix:0" is the local ":0", and a
// socket path in the runtime folder shrinks to its name. A remote host is kept.
INSTANTIATE_TEST_SUITE_P(
    Displays, Place,
    testing::Values(
        PlaceCase{"X11Display", "xcb", {{"DISPLAY", ":0"}}, "x11 :0"},
        PlaceCase{"X11BeforeWayland",
                  "xcb",
                  {{"DISPLAY", ":0.0"}, {"WAYLAND_DISPLAY", "wayland-0"}},
                  "x11 :0"},
        PlaceCase{"X11UnixHostIsLocal", "xcb", {{"DISPLAY", "unix:0.1"}}, "x11 :0"},
        PlaceCase{"X11SecondDisplay", "xcb", {{"DISPLAY", ":1"}}, "x11 :1"},
        PlaceCase{"X11RemoteHost", "xcb", {{"DISPLAY", "localhost:10.0"}}, "x11 localhost:10"},
        PlaceCase{"WaylandDefaultDisplay", "wayland", {{"DISPLAY", ":0"}}, "wayland wayland-0"},
        PlaceCase{"WaylandNamedDisplay",
                  "wayland-egl",
                  {{"WAYLAND_DISPLAY", "wayland-1"}},
                  "wayland wayland-1"},
        PlaceCase{"WaylandDisplayByPath",
                  "wayland",
                  {{"WAYLAND_DISPLAY", "/run/user/1000/wayland-1"},
                   {"XDG_RUNTIME_DIR", "/run/user/1000"}},
                  "wayland wayland-1"},
        PlaceCase{"LoginSession",
                  "offscreen",
                  {{"DISPLAY", ":0"}, {"XDG_SESSION_ID", "7"}},
                  "session 7"}),
    [](const auto& info) { return std::string(info.param.label); });

// Each test has a runtime folder of its own, as each user has.
class Guard : public testing::Test {
  protected:
    // Overwrites the variable for the whole process, and the holder programs inherit it, so they
    // look for the guard in the same folder.
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1); }

    TempFolder runtime_;
};

TEST_F(Guard, SecondCopyAsksTheFirstToComeToTheFrontAndNothingMore) {
    int firstCalls = 0, secondCalls = 0;
    SystemJustOne32 first([&] { ++firstCalls; }, "tarvelin");
    EXPECT_FALSE(first.PreviousInstance());
    {
        SystemJustOne32 second([&] { ++secondCalls; }, "tarvelin");
        EXPECT_TRUE(second.PreviousInstance());
    }
    // The request is handled only once events are processed here, by which time the second copy is
    // already gone.
    EXPECT_TRUE(WaitFor([&] { return firstCalls == 1; }));
    EXPECT_EQ(secondCalls, 0);

    // A later copy that ends must not take the first one's place with it. A copy without a
    // callback is allowed.
    SystemJustOne32 third(nullptr, "tarvelin");
    EXPECT_TRUE(third.PreviousInstance()) << "the first copy still runs";
}

// What a later start hands over for the window to take the focus with: its launcher's token,
// as it is, and nothing that could break the line it goes on or run too long.
TEST_F(Guard, SecondCopyHandsItsLaunchTokenToTheFirst) {
    std::vector<std::string> heard;
    // The callback needs the guard it is passed to, which doesn't exist yet; the pointer is filled
    // in right after construction, before any events are processed.
    SystemJustOne32* firstGuard = nullptr;
    SystemJustOne32 first([&] { heard.push_back(firstGuard->LaunchToken()); }, "tarvelin");
    firstGuard = &first;
    const std::string longest(SystemJustOne32::kLongestLaunchToken, 'x');
    // Blanks, line breaks, bytes outside ASCII and anything over the limit make a token unfit;
    // exactly the limit still passes.
    const std::string tokens[] = {"7d3f1c2e-token_TIME12345",
                                  "",
                                  "two words",
                                  "line\nbreak",
                                  longest,
                                  longest + "x",
                                  "caf\xc3\xa9"};
    for (const std::string& token : tokens) {
        int asked = 0;
        SystemJustOne32 second(nullptr, "tarvelin", [&] {
            ++asked;
            return token;
        });
        EXPECT_TRUE(second.PreviousInstance());
        EXPECT_EQ(asked, 1);
    }
    // An unfit token is replaced by an empty one but the request still goes out, so all seven
    // starts are heard, in their order.
    EXPECT_TRUE(WaitFor([&] { return heard.size() == std::size(tokens); }));
    EXPECT_EQ(heard,
              (std::vector<std::string>{"7d3f1c2e-token_TIME12345", "", "", "", longest, "", ""}));
    // Only a start that finds another copy asks for a token, which may cost a trip to the
    // compositor.
    SystemJustOne32 other(nullptr, "other", [] {
        ADD_FAILURE() << "asked for a token without another copy";
        return std::string();
    });
}

TEST_F(Guard, TitlesDifferingOnlyInTheCaseOfTheirFirstLetterAreOtherPrograms) {
    SystemJustOne32 lower(nullptr, DefaultApplicationTitle("/a/tarvelin"));
    SystemJustOne32 upper(nullptr, DefaultApplicationTitle("/a/Tarvelin"));
    // Lowered after its first letter this is "tarvelin" again, so it meets the first guard
    // although its folder and extension differ.
    SystemJustOne32 sameAsLower(nullptr, DefaultApplicationTitle("/b/tarVELIN.old"));
    EXPECT_FALSE(lower.PreviousInstance());
    EXPECT_FALSE(upper.PreviousInstance());
    EXPECT_TRUE(sameAsLower.PreviousInstance());
}

TEST_F(Guard, AfterTheFirstCopyEndsOrGivesUpItsPlaceTheNextOneIsFirst) {
    // Built and destroyed in one statement: the destructor alone must free the place.
    std::make_unique<SystemJustOne32>(nullptr, "tarvelin").reset();
    SystemJustOne32 next(nullptr, "tarvelin");
    EXPECT_FALSE(next.PreviousInstance());

    // Gives the place up while the guard lives on, as a closing program does while it still has
    // work to finish.
    next.ReleasePlace();
    SystemJustOne32 after(nullptr, "tarvelin");
    EXPECT_FALSE(after.PreviousInstance());
    next.ReleasePlace();  // twice is harmless
}

// Runs the holder program, which takes the guard for "tarvelin" in a process of its own, and talks
// to it over its input and output. Needs the fixture's runtime folder to be set first.
class JustOne32Holder {
  public:
    JustOne32Holder() {
        process_.start(JUSTONE32_HOLDER, {"tarvelin"});
        EXPECT_TRUE(process_.waitForStarted());
    }
    // Kills instead of asking, so the holder gets no chance to clean up, and waits so that it is
    // gone before the test goes on.
    ~JustOne32Holder() {
        process_.kill();
        process_.waitForFinished();
    }
    std::string NextLine() {
        if (!WaitFor([&] { return process_.canReadLine(); })) return "(nothing)";
        return process_.readLine().trimmed().toStdString();
    }
    // The holder acts only on a complete line, hence the line break.
    void Tell(const char* line) { process_.write(QByteArray(line) + "\n"); }
    QProcess& Process() { return process_; }

  private:
    QProcess process_;
};

// The holder is another process, as a real first copy is; killing it leaves its lock file and
// socket file behind, as a crash does.
TEST_F(Guard, CopyInAnotherProcessIsFoundAndAKilledOneNeverBlocksTheNextStart) {
    auto holder = std::make_unique<JustOne32Holder>();
    ASSERT_EQ(holder->NextLine(), "first");
    // The temporary guard is gone at the end of this statement. The holder has an event loop of
    // its own, so it can answer while this thread is busy in the constructor.
    EXPECT_TRUE(SystemJustOne32(nullptr, "tarvelin").PreviousInstance());
    EXPECT_EQ(holder->NextLine(), "restored");

    holder->Process().kill();
    // Only once the process has ended is its hold on the lock surely gone; a start before that
    // could still find a first copy.
    ASSERT_TRUE(holder->Process().waitForFinished());
    holder.reset();
    int calls = 0;
    SystemJustOne32 afterCrash([&] { ++calls; }, "tarvelin");
    EXPECT_FALSE(afterCrash.PreviousInstance());
    JustOne32Holder later;
    // While this waits for the line it also processes events here, which lets afterCrash hear the
    // holder's request.
    EXPECT_EQ(later.NextLine(), "previous");
    EXPECT_TRUE(WaitFor([&] { return calls == 1; }))
        << "the copy after the crash listens where the killed one left its socket";
}

// A closing copy finishes a file and saves before it ends; a start meanwhile must not ask it.
TEST_F(Guard, CopyThatGaveUpItsPlaceIsNotAskedAndTheNewOneIsFirst) {
    JustOne32Holder closing;
    ASSERT_EQ(closing.NextLine(), "first");
    closing.Tell("release");
    ASSERT_EQ(closing.NextLine(), "released");
    SystemJustOne32 next(nullptr, "tarvelin");
    EXPECT_FALSE(next.PreviousInstance());
    // Serves as a probe: the holder's lines come in order, so a "restored" caused by the start
    // above would be read before this "released".
    closing.Tell("release");
    EXPECT_EQ(closing.NextLine(), "released") << "and it was not asked to come to the front";
    // Shows that the place came free by the release and not because the holder had ended.
    EXPECT_EQ(closing.Process().state(), QProcess::Running);
}

// A first copy that goes away while a new one waits for its answer leaves the new one first.
TEST_F(Guard, FirstCopyGoneBeforeItAnswersLeavesThePlaceToTheNewOne) {
    JustOne32Holder holder;
    ASSERT_EQ(holder.NextLine(), "first");
    ::kill(static_cast<pid_t>(holder.Process().processId()), SIGSTOP);
    // Starts at -1, so a result that was never stored can't pass for the 0 of a first copy.
    std::atomic<int> previous{-1};
    // The constructor blocks while it waits for the stopped holder, so it runs in a thread and
    // leaves this one free to kill that holder.
    std::thread starting(
        [&] { previous = SystemJustOne32(nullptr, "tarvelin").PreviousInstance(); });
    QThread::msleep(300);  // the new copy is now waiting for an answer
    // SIGKILL also ends a stopped process, so the holder goes without ever having answered.
    holder.Process().kill();
    holder.Process().waitForFinished();
    starting.join();
    EXPECT_EQ(previous.load(), 0);
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Reads the platform set above, which is why that comes first; a platform already chosen in
    // the environment is kept. The guards' sockets and WaitFor need an application object, so it
    // outlives all the tests.
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
