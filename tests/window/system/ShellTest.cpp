#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/FakeDesktop.h"
#include "window/system/Shell.h"

namespace tarvelin {
namespace {

using namespace std::chrono_literals;
using test::FakeDesktop;
using Starts = std::vector<std::vector<std::string>>;

// The started programs run side by side, so their records may come in any order.
Starts Sorted(Starts starts) {
    std::sort(starts.begin(), starts.end());
    return starts;
}

// Made before any test runs, so that GLib reads the fake desktop's folders, not the user's.
const FakeDesktop& Desktop() {
    static const FakeDesktop desktop;
    return desktop;
}
const bool desktopReady = (Desktop(), true);

// Children of this process that have ended and wait to be reaped.
int Zombies() {
    int zombies = 0;
    DIR* processes = ::opendir("/proc");
    while (const dirent* entry = processes ? ::readdir(processes) : nullptr) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        char state = 0;
        int parent = 0;
        if (std::sscanf(line.c_str() + line.rfind(')') + 1, " %c %d", &state, &parent) == 2 &&
            state == 'Z' && parent == ::getpid())
            ++zombies;
    }
    if (processes) ::closedir(processes);
    return zombies;
}

class ShellOpenTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(desktopReady);
        SetShellLauncher(nullptr);
        Desktop().ForgetStarts();
    }
};

// Blanks, quotes, a shell's special characters, bytes that are not UTF-8, and names far beyond
// 255 bytes, 300 of them: one lookup, one start, every name whole and in order.
TEST_F(ShellOpenTest, ViewHandsEverySelectedEntryToTheRegisteredEditorInOneStart) {
    std::vector<std::string> entries;
    entries.reserve(300);
    for (int i = 0; i < 300; ++i)
        entries.push_back("/data/" + std::to_string(i) + " a b; rm -rf ~ $(x) 'q' \"d\" \xff\xfe" +
                          (i % 7 == 0 ? std::string(300, 'x') : "") + ".txt");
    ShellOpen("notepad.exe", entries, "", SW_SHOW);
    ASSERT_TRUE(Desktop().WaitForStarts(1));
    std::vector<std::string> expected{"--new-window"};
    expected.insert(expected.end(), entries.begin(), entries.end());
    EXPECT_EQ(Desktop().EditorStarts(), Starts{expected});
    EXPECT_TRUE(Desktop().OpenerStarts().empty());
}

TEST_F(ShellOpenTest, OneEntryAndAnyLetterCaseOfTheEditorsName) {
    ShellOpen("NOTEPAD.EXE", "/data/one file.txt", "", SW_SHOW);
    ShellOpen("notepad.exe", std::vector<std::string>{}, "", SW_SHOW);  // nothing selected
    ShellOpen("notepad.exe", std::vector<std::string>{"", "/data/two.txt"}, "", SW_SHOW);
    ASSERT_TRUE(Desktop().WaitForStarts(2));
    std::this_thread::sleep_for(100ms);  // a third start would have come by now
    EXPECT_EQ(Sorted(Desktop().EditorStarts()),
              (Starts{{"--new-window", "/data/one file.txt"}, {"--new-window", "/data/two.txt"}}));
}

// Only a request that no program takes is refused; a document that is missing opens nothing,
// and that is not the lack of a program.
TEST_F(ShellOpenTest, DocumentsAndAddressesGoToTheirDefaultHandlers) {
    const std::string manual = Desktop().Root().Write("tarvelin manual.txt", "A text.\n");
    const std::string missing = Desktop().Root() / "missing.txt";
    EXPECT_TRUE(ShellOpen(manual, "ignored", "", SW_SHOW));
    EXPECT_TRUE(ShellOpen("https://tarvelin.example.com/", "", "", SW_SHOW));
    EXPECT_TRUE(ShellOpen("mailto:corvane@brantwick.example.com", "", "", SW_SHOW));
    EXPECT_FALSE(ShellOpen("", "", "", SW_SHOW));
    EXPECT_TRUE(ShellOpen(missing, "", "", SW_SHOW));
    EXPECT_FALSE(ShellOpen("gopher://tarvelin.example.com/", "", "", SW_SHOW));
    EXPECT_FALSE(
        ShellOpen(Desktop().Root().Write("table.unknown-type", "\x01\x02"), "", "", SW_SHOW));
    ASSERT_TRUE(Desktop().WaitForStarts(3));
    EXPECT_EQ(Desktop().EditorStarts(), (Starts{{"--new-window", manual}}));
    EXPECT_EQ(Sorted(Desktop().OpenerStarts()), (Starts{{"https://tarvelin.example.com/"},
                                                        {"mailto:corvane@brantwick.example.com"}}));
}

TEST_F(ShellOpenTest, StartedProgramsAreReapedAndAnEditorThatCannotStartIsNotReported) {
    for (int i = 0; i < 5; ++i) ShellOpen("notepad.exe", "/data/a.txt", "", SW_SHOW);
    ASSERT_TRUE(Desktop().WaitForStarts(5));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (Zombies() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Zombies(), 0);

    ASSERT_EQ(::chmod(Desktop().EditorProgram().c_str(), 0644), 0);
    Desktop().ForgetStarts();
    EXPECT_FALSE(ShellOpen("notepad.exe", "/data/a.txt", "", SW_SHOW));
    ::chmod(Desktop().EditorProgram().c_str(), 0755);
    EXPECT_FALSE(Desktop().WaitForStarts(1, 200ms));
}

// What the window's tests see of a View: the request as ShellOpen was given it.
TEST_F(ShellOpenTest, AnInstalledLauncherGetsTheRequestsInstead) {
    struct Recording final : ShellLauncher {
        std::vector<std::pair<std::string, std::vector<std::string>>> requests;
        bool Open(const std::string& file, const std::vector<std::string>& texts,
                  const std::string&, int) override {
            requests.emplace_back(file, texts);
            return true;
        }
    } recording;
    SetShellLauncher(&recording);
    ShellOpen("notepad.exe", std::vector<std::string>{"/a", "/b"}, "", SW_SHOW);
    ShellOpen("https://tarvelin.example.com/", "", "", SW_SHOW);
    SetShellLauncher(nullptr);
    EXPECT_EQ(recording.requests.size(), 2u);
    EXPECT_EQ(recording.requests[0].second, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(recording.requests[1].second, std::vector<std::string>{""});
    EXPECT_FALSE(Desktop().WaitForStarts(1, 100ms));
}

}  // namespace
}  // namespace tarvelin
