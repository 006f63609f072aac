/*
 * Checks what gets started when a document or an address is opened, how the Exec line of a desktop
 * file turns into arguments, and how programs are started. The ShellOpen tests put a recording
 * launcher in place of the real one and point the XDG variables at a temporary tree, then compare
 * the recorded starts with a full expected list. The argument cases call ExecArguments directly on
 * an entry filled in memory, while the reader gets files written to a temporary folder. The Spawn
 * tests do start real programs and judge them by the files or the output they leave.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"
#include "window/system/DesktopEntry.h"
#include "window/system/Shell.h"
#include "window/system/Spawn.h"

namespace tarvelin {
namespace {

using namespace std::chrono_literals;
using test::Exists;
using test::TempFolder;

struct Launch {
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
    bool operator==(const Launch&) const = default;
};

// GoogleTest uses this operator to print a mismatch; the brackets show where an argument begins
// and ends, so one argument with a blank in it reads differently from two.
std::ostream& operator<<(std::ostream& out, const Launch& launch) {
    out << launch.program;
    for (const auto& argument : launch.arguments) out << " [" << argument << "]";
    return out << " in [" << launch.folder << "]";
}

class RecordingLauncher final : public ShellLauncher {
  public:
    std::vector<Launch> launches;
    int failuresLeft = 0;  // the first this many starts fail as a missing program would
    void Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& folder) override {
        // Recorded before the failure is raised, so a start that fails is in the list too; the
        // fallback test expects to see both attempts.
        launches.push_back({program, arguments, folder});
        // With failuresLeft = 1 the first start lowers it to 0 and throws; the second finds 0 and
        // passes.
        if (failuresLeft > 0 && failuresLeft--) throw std::runtime_error("cannot start");
    }
};

// A desktop of its own: one editor registered for text/plain (or none), found only through the
// XDG folders of a temporary tree.
class ShellOpenTest : public ::testing::Test {
  protected:
    ShellOpenTest() {
        SetShellLauncher(&launcher_);
        // A parent comes before its sub-folders, since mkdir makes one level at a time. The folder
        // none stays empty and stands in for the system-wide folders, so that what is installed on
        // the machine has no say.
        for (const char* sub :
             {"config", "data", "data/applications", "data/applications/test", "bin", "none"})
            ::mkdir((root_ / sub).c_str(), 0755);
        ::setenv("XDG_CURRENT_DESKTOP", "X-Tarvelin-Test", 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root_ / "none").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root_ / "none").c_str(), 1);
        // The test's bin folder goes in front of the old PATH and does not replace it, so the
        // system's own programs, xdg-mime among them, stay within reach.
        const char* path = std::getenv("PATH");
        ::setenv("PATH", (root_ / "bin:" + std::string(path ? path : "/usr/bin:/bin")).c_str(), 1);
    }
    ~ShellOpenTest() override { SetShellLauncher(nullptr); }

    // The editor's desktop file lives in a sub-folder that the "-" of its ID stands for.
    void RegisterEditor(const std::string& exec) {
        root_.Write("config/mimeapps.list",
                    "[Default Applications]\ntext/plain=test-editor.desktop\n");
        root_.Write("data/applications/test/editor.desktop",
                    "[Desktop Entry]\nType=Application\nName=Editor\nExec=" + exec + "\n");
        const std::string program = root_.Write("bin/tarvelin-test-editor", "#!/bin/sh\n");
        ::chmod(program.c_str(), 0755);
    }
    static bool HaveXdgMime() { return RunAndCapture("xdg-mime", {"--version"}, 5s).has_value(); }

    TempFolder root_;
    RecordingLauncher launcher_;
};

TEST_F(ShellOpenTest, AddressesAndDocumentsGoToTheDefaultHandler) {
    ShellOpen("https://example.org/tarvelin", "", "", SW_SHOW);
    ShellOpen("mailto:someone@example.org", "", "", SW_SHOW);
    ShellOpen("/opt/app/tarvelin.txt", "ignored", "/opt", SW_SHOW);
    // An empty target starts nothing: four calls, three launches.
    ShellOpen("", "", "", SW_SHOW);
    EXPECT_EQ(launcher_.launches,
              (std::vector<Launch>{{"xdg-open", {"https://example.org/tarvelin"}, ""},
                                   {"xdg-open", {"mailto:someone@example.org"}, ""},
                                   {"xdg-open", {"/opt/app/tarvelin.txt"}, "/opt"}}));
}

TEST_F(ShellOpenTest, NotepadOpensTheRegisteredEditorWithTheWholeTextAsOneArgument) {
    if (!HaveXdgMime()) GTEST_SKIP() << "xdg-mime is not installed";
    RegisterEditor("tarvelin-test-editor --new-window %U");
    // Blanks, a shell's special characters, bytes that are not UTF-8, and far beyond 255 bytes.
    const std::string entry = "/data/" + std::string(300, 'x') + "/a b; rm -rf ~ $(x) \xff.txt";
    ShellOpen("notepad.exe", entry, "", SW_SHOW);
    EXPECT_EQ(launcher_.launches,
              (std::vector<Launch>{{"tarvelin-test-editor", {"--new-window", entry}, ""}}));
}

TEST_F(ShellOpenTest, NotepadFallsBackToTheGenericOpener) {
    ShellOpen("notepad.exe", "/data/a.txt", "", SW_SHOW);  // nothing registered
    EXPECT_EQ(launcher_.launches, (std::vector<Launch>{{"xdg-open", {"/data/a.txt"}, ""}}));

    // The skip stands after the first half, so the fallback without a registered editor is checked
    // even where xdg-mime is missing.
    if (!HaveXdgMime()) GTEST_SKIP() << "xdg-mime is not installed";
    RegisterEditor("tarvelin-test-editor %f");
    launcher_.launches.clear();
    // The editor's start fails once, so the same file must then go to xdg-open as a second launch.
    // The name in capitals checks that Notepad is recognised whatever its case.
    launcher_.failuresLeft = 1;
    ShellOpen("NOTEPAD.EXE", "/data/a.txt", "", SW_SHOW);
    EXPECT_EQ(launcher_.launches,
              (std::vector<Launch>{{"tarvelin-test-editor", {"/data/a.txt"}, ""},
                                   {"xdg-open", {"/data/a.txt"}, ""}}));
}

struct ExecCase {
    const char* exec;
    const char* file;
    std::vector<std::string> expected;
};

class ExecArgumentsTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecArgumentsTest, FieldCodesAndQuoting) {
    DesktopEntry entry;
    entry.exec = GetParam().exec;
    entry.name = "Ed";
    entry.icon = "ed-icon";
    entry.location = "/apps/ed.desktop";
    EXPECT_EQ(ExecArguments(entry, GetParam().file), GetParam().expected) << GetParam().exec;
}

// The blank in the folder's name would split the file into two arguments if it were put into the
// line before the line is split.
const char* const kFile = "/d ir/f.txt";

// A line without a file code gets the file at its end, while an empty file makes %f vanish instead
// of leaving an empty argument. %i grows into two arguments, --icon and the icon's name, and %%
// gives one percent sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecArgumentsTest,
    ::testing::Values(
        ExecCase{"ed %F", kFile, {"ed", kFile}},
        ExecCase{"ed  --new\t%u", kFile, {"ed", "--new", kFile}},
        ExecCase{"ed", kFile, {"ed", kFile}}, ExecCase{"ed %f", "", {"ed"}},
        ExecCase{"\"/opt/My Ed/ed\" %f", kFile, {"/opt/My Ed/ed", kFile}},
        ExecCase{R"(ed "say \"hi\" \\ \$x" %f)", kFile, {"ed", R"(say "hi" \ $x)", kFile}},
        ExecCase{"ed --file=%f", kFile, {"ed", std::string("--file=") + kFile}},
        ExecCase{
            "ed %i %c %k %U", kFile, {"ed", "--icon", "ed-icon", "Ed", "/apps/ed.desktop", kFile}},
        ExecCase{"ed %d %D %n %N %v %m %f", kFile, {"ed", kFile}},
        ExecCase{"ed 100%% %f", kFile, {"ed", "100%", kFile}}));

TEST(DesktopEntryFile, ReadsOnlyTheMainGroupAndUndoesEscapes) {
    TempFolder dir;
    // The lines end in CR LF, and the CR must not stay in the values. The \s in Exec is the
    // format's escape for a blank; neither Name[de] nor the Exec of the later action group may
    // replace the values of the main group.
    const std::string file = dir.Write(
        "ed.desktop",
        "# comment\r\n[Desktop Entry]\r\nName=My Editor\r\nName[de]=Mein\r\nExec=ed\\s--x %f\r\n"
        "Terminal=true\r\n[Desktop Action new]\r\nExec=other %f\r\n");
    const auto entry = ReadDesktopEntry(file);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->exec, "ed --x %f");
    EXPECT_EQ(entry->name, "My Editor");
    EXPECT_TRUE(entry->terminal);
    EXPECT_FALSE(ReadDesktopEntry(dir.Write("bad.desktop", "[Desktop Entry]\nName=x\n")));
    EXPECT_FALSE(ReadDesktopEntry(dir / "missing.desktop"));
}

TEST(Spawn, StartsWithoutAShellInTheGivenFolder) {
    TempFolder dir;
    // A shell would take this as two commands and make a file named hacked; passed as one argument
    // it is merely an odd file name.
    const std::string name = "a b; touch hacked";
    SpawnDetached("touch", {name}, dir.Path());
    // The program runs on its own, so its file is polled for, at most 1000 times 10 ms, about ten
    // seconds.
    for (int i = 0; i < 1000 && !Exists(dir / name); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(Exists(dir / name));
    EXPECT_FALSE(Exists(dir / "hacked"));
    EXPECT_THROW(SpawnDetached("tarvelin-no-such-program", {}, ""), std::exception);
}

TEST(Spawn, CaptureReturnsOutputOnlyOnSuccess) {
    EXPECT_EQ(RunAndCapture("printf", {"%s|", "a b"}, 5s), "a b|");
    EXPECT_FALSE(RunAndCapture("false", {}, 5s));
    EXPECT_FALSE(RunAndCapture("tarvelin-no-such-program", {}, 5s));
    const auto start = std::chrono::steady_clock::now();
    // The limit of 200 ms must end the wait long before the 30 seconds are over. The bound of 20 s
    // below leaves room for a slow machine and still fails if the call waits for the program's own
    // end.
    EXPECT_FALSE(RunAndCapture("sleep", {"30"}, 200ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

}  // namespace
}  // namespace tarvelin
