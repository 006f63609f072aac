// The single-instance guard on Windows: the default title copies know each other by, and guards
// of one title in one session, as copies of the program would hold them.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "window/system/SystemJustOne32.h"

namespace tarvelin {
namespace {

TEST(DefaultTitle, NameAfterTheLastDelimiterCutAtItsFirstDotLaterLettersLowered) {
    const struct {
        const char* executable;
        const char* title;
    } cases[] = {
        {"C:\\Program Files\\Tarvelin\\tarvelin.exe", "tarvelin"},
        {"C:\\Tools\\TARVELIN.EXE", "Tarvelin"},
        {"C:\\Tools\\TarVeLin.v2.exe", "Tarvelin"},
        {"C:\\Tools.d\\tool", "tool"},
        {"D:/mixed\\Slashes/TOOL.exe", "Tool"},
        {"C:\\\xC3\x84RGER.exe", "\xC3\x84rger"},  // letters beyond ASCII are lowered too
        {"C:\\.hidden.exe", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(DefaultApplicationTitle(c.executable), c.title);
    }
}

// Each test has titles of its own: tests run in parallel in one session.
std::string Title(const std::string& name) {
    return "Test" + name + std::to_string(::GetCurrentProcessId());
}

// Handles what this thread's queue holds, as a message loop would.
void Pump() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

TEST(JustOne32Win, SecondCopyAsksTheFirstToComeToTheFrontFromItsLoop) {
    int raised = 0;
    SystemJustOne32 running([&] { ++raised; }, Title("Tarvelin"));
    EXPECT_FALSE(running.PreviousInstance());
    const SystemJustOne32 starting([] { ADD_FAILURE() << "the second copy is asked"; },
                                   Title("Tarvelin"));
    EXPECT_TRUE(starting.PreviousInstance());
    EXPECT_EQ(raised, 0);  // not inside the second copy's request
    Pump();
    EXPECT_EQ(raised, 1);
}

TEST(JustOne32Win, OtherTitleRunsBesideAndAClosingCopyGivesUpItsPlaceAtOnce) {
    int raised = 0;
    auto running = std::make_unique<SystemJustOne32>([&] { ++raised; }, Title("Tarvelin"));
    // The comparison is exact: another letter case of the first character is another program.
    EXPECT_FALSE(SystemJustOne32([] {}, Title("tarvelin")).PreviousInstance());

    running->ReleasePlace();
    auto next = std::make_unique<SystemJustOne32>([] {}, Title("Tarvelin"));
    EXPECT_FALSE(next->PreviousInstance());
    Pump();
    EXPECT_EQ(raised, 0);
    running.reset();
    EXPECT_TRUE(SystemJustOne32([] {}, Title("Tarvelin")).PreviousInstance());
}

// A first copy that is still loading (its loop not yet running) answers once it runs.
TEST(JustOne32Win, CopyStillLoadingIsWaitedForAndAnswersFromItsLoop) {
    std::atomic<bool> ready{false};
    std::atomic<int> raised{0};
    std::thread first([&] {
        const SystemJustOne32 running([&] { ++raised; }, Title("Tarvelin"));
        ready = true;
        ::Sleep(300);
        for (int i = 0; i < 100 && raised == 0; ++i) {
            Pump();
            ::Sleep(10);
        }
    });
    while (!ready) ::Sleep(1);
    const SystemJustOne32 starting([] {}, Title("Tarvelin"));
    EXPECT_TRUE(starting.PreviousInstance());
    first.join();
    EXPECT_EQ(raised, 1);
}

}  // namespace
}  // namespace tarvelin
