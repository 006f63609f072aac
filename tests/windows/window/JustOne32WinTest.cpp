// The single-instance guard on Windows: the default title copies know each other by, and two
// guards of one title in one session, as two copies of the program would hold them.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "window/system/JustOne32Win.h"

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

// A top-level window standing for a copy's main window.
class CopyWindow {
  public:
    CopyWindow()
        : hwnd_(::CreateWindowExW(0, L"STATIC", L"copy", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr)) {}
    ~CopyWindow() { ::DestroyWindow(hwnd_); }
    HWND Handle() const { return hwnd_; }
    // Lets the system carry out what was asked of the window from elsewhere.
    void Settle() const {
        MSG message;
        for (int i = 0; i < 50; ++i) {
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
            ::Sleep(2);
        }
    }

  private:
    HWND hwnd_;
};

TEST(JustOne32Win, SecondCopyRestoresTheMinimisedFirstAndKnowsItCameSecond) {
    CopyWindow first;
    ::ShowWindow(first.Handle(), SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(::IsIconic(first.Handle()));
    TJustOne32 running(first.Handle(), Title("Tarvelin"));
    EXPECT_FALSE(running.PreviousInstance());

    CopyWindow second;
    TJustOne32 starting(second.Handle(), Title("Tarvelin"));
    EXPECT_TRUE(starting.PreviousInstance());
    first.Settle();
    EXPECT_FALSE(::IsIconic(first.Handle()));
}

TEST(JustOne32Win, OtherTitleRunsBesideAndAClosingCopyGivesUpItsPlaceAtOnce) {
    CopyWindow first;
    ::ShowWindow(first.Handle(), SW_SHOWNOACTIVATE);
    auto running = std::make_unique<TJustOne32>(first.Handle(), Title("Tarvelin"));
    // The comparison is exact: another letter case of the first character is another program.
    CopyWindow other;
    EXPECT_FALSE(TJustOne32(other.Handle(), Title("tarvelin")).PreviousInstance());

    running->GiveUpPlace();
    CopyWindow next;
    ::ShowWindow(next.Handle(), SW_SHOWNOACTIVATE);
    const TJustOne32 afterClose(next.Handle(), Title("Tarvelin"));
    EXPECT_FALSE(afterClose.PreviousInstance());
    running.reset();
    CopyWindow third;
    EXPECT_TRUE(TJustOne32(third.Handle(), Title("Tarvelin")).PreviousInstance());
}

// A copy that is still loading (its window not shown yet) is waited for, not run beside.
TEST(JustOne32Win, CopyStillLoadingIsWaitedForThenRaised) {
    CopyWindow first;
    const TJustOne32 running(first.Handle(), Title("Tarvelin"));
    const HWND handle = first.Handle();
    std::thread shows([handle] {
        ::Sleep(300);
        ::ShowWindowAsync(handle, SW_SHOWNOACTIVATE);
    });
    // The first copy's thread must handle the request to show itself meanwhile.
    std::thread second([&] {
        CopyWindow window;
        EXPECT_TRUE(TJustOne32(window.Handle(), Title("Tarvelin")).PreviousInstance());
    });
    const auto deadline = ::GetTickCount() + 10000;
    while (!::IsWindowVisible(handle) && ::GetTickCount() < deadline) first.Settle();
    shows.join();
    second.join();
    EXPECT_TRUE(::IsWindowVisible(handle));
}

}  // namespace
}  // namespace tarvelin
