#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "WinProcess.h"
#include "WinTestFolder.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {
namespace {

using wintest::ListFolder;
using wintest::ReadBytes;
using wintest::RunProcess;
using wintest::TestFolder;
using wintest::WriteBytes;

// tarvelin-cli as a process, on what only Windows has: files that another program holds open,
// the read-only attribute, names outside the ANSI code page on the command line, wildcards left
// to the program, arguments that start with a slash, and the console.
class CliWin : public testing::Test {
  protected:
    wintest::ProcessResult Cli(const std::vector<std::string>& arguments) {
        return RunProcess(TARVELIN_CLI_PATH, arguments, "", folder_.Path());
    }
    TestFolder folder_;
};

TEST_F(CliWin, FileHeldOpenByAnotherProcessFailsAndTheRunGoesOn) {
    WriteBytes(folder_.Path("held.txt"), "a\r\n");
    WriteBytes(folder_.Path("free.txt"), "b\r\n");
    wintest::HeldOpenByOtherProcess other(folder_.Path("held.txt"));
    const auto result = Cli({"--from=dos", "--to=unix", "--in-place", "held.txt", "free.txt"});
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(result.err, "tarvelin-cli: Cannot open file held.txt (" +
                              SystemErrorText(ERROR_SHARING_VIOLATION) + ")\n");
    EXPECT_EQ(ReadBytes(folder_.Path("held.txt")), "a\r\n");
    EXPECT_EQ(ReadBytes(folder_.Path("free.txt")), "b\n");
}

TEST_F(CliWin, ReadOnlyFileIsRefusedInPlaceAndConvertedBeside) {
    WriteBytes(folder_.Path("ro.txt"), "a\n");
    ::SetFileAttributesW(Utf8ToWide(folder_.Path("ro.txt")).c_str(), FILE_ATTRIBUTE_READONLY);
    const auto inPlace = Cli({"--in-place", "ro.txt"});
    EXPECT_EQ(inPlace.exitCode, 1u);
    EXPECT_TRUE(inPlace.err.starts_with("tarvelin-cli: Cannot create file ro.txt")) << inPlace.err;
    EXPECT_EQ(ListFolder(folder_.Path()), "ro.txt");
    EXPECT_EQ(Cli({"ro.txt"}).exitCode, 0u);
    EXPECT_EQ(ReadBytes(folder_.Path("ro.txt.tLv")), "a\r\n");
    EXPECT_EQ(ReadBytes(folder_.Path("ro.txt")), "a\n");
}

TEST_F(CliWin, NamesOutsideTheAnsiCodePageArriveWhole) {
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.txt";
    WriteBytes(folder_.Path(name), "a\rb\r");
    const auto result = Cli({"--verbose", "--to=unix", "--in-place", name});
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.err, "tarvelin-cli: converted " + name + "\n");
    EXPECT_EQ(ReadBytes(folder_.Path(name)), "a\nb\n");
}

// The command prompt leaves "*.txt" as it is; the program expands it, as its users expect.
TEST_F(CliWin, WildcardsExpandToTheFilesTheyMatchInNameOrder) {
    for (const char* name : {"b.txt", "A.txt", "c.log", "sub\\x.txt"}) {
        if (std::string(name).starts_with("sub"))
            ::CreateDirectoryW(Utf8ToWide(folder_.Path("sub")).c_str(), nullptr);
        WriteBytes(folder_.Path(name), "a\r\n");
    }
    ::CreateDirectoryW(Utf8ToWide(folder_.Path("folder.txt")).c_str(), nullptr);
    WriteBytes(folder_.Path("hidden.txt"), "h\r\n");
    ::SetFileAttributesW(Utf8ToWide(folder_.Path("hidden.txt")).c_str(), FILE_ATTRIBUTE_HIDDEN);

    const auto result =
        Cli({"--verbose", "--to=unix", "--in-place", "*.txt", "?.log", "sub\\*", "none*.txt"});
    EXPECT_EQ(result.exitCode, 1u);
    EXPECT_EQ(result.err,
              "tarvelin-cli: converted A.txt\n"
              "tarvelin-cli: converted b.txt\n"
              "tarvelin-cli: converted c.log\n"
              "tarvelin-cli: converted sub\\x.txt\n"
              "tarvelin-cli: Cannot open file none*.txt (" +
                  SystemErrorText(ERROR_FILE_NOT_FOUND) + ")\n");
    EXPECT_EQ(ReadBytes(folder_.Path("sub\\x.txt")), "a\n");
    EXPECT_EQ(ReadBytes(folder_.Path("hidden.txt")), "h\r\n");
}

TEST_F(CliWin, SlashStartsAPathExceptForSlashQuestionMark) {
    const auto help = Cli({"/?"});
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_TRUE(help.out.starts_with("Usage: tarvelin-cli ")) << help.out;
    EXPECT_NE(help.out.find("Wildcards"), std::string::npos);

    // Not --in-place: a path on the current drive, which does not exist.
    const auto slash = Cli({"--to=unix", "/i"});
    EXPECT_EQ(slash.exitCode, 1u);
    EXPECT_EQ(slash.err, "tarvelin-cli: Cannot open file /i (" +
                             SystemErrorText(ERROR_FILE_NOT_FOUND) + ")\n");
}

FILETIME LastWriteTime(const std::string& path) {
    const HANDLE file =
        ::CreateFileW(Utf8ToWide(path).c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                      wintest::kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME time{};
    ::GetFileTime(file, nullptr, nullptr, &time);
    ::CloseHandle(file);
    return time;
}

// To the 100 ns the system keeps, also through the replacement of the file in place.
TEST_F(CliWin, KeepDateKeepsTheFullModificationTime) {
    WriteBytes(folder_.Path("a.txt"), "a\n");
    const FILETIME past{0x12345677u, 0x01d00000u};
    const HANDLE file =
        ::CreateFileW(Utf8ToWide(folder_.Path("a.txt")).c_str(), FILE_WRITE_ATTRIBUTES,
                      wintest::kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(::SetFileTime(file, nullptr, nullptr, &past));
    ::CloseHandle(file);
    ASSERT_EQ(Cli({"--keep-date", "--in-place", "a.txt"}).exitCode, 0u);
    EXPECT_EQ(ReadBytes(folder_.Path("a.txt")), "a\r\n");
    const FILETIME kept = LastWriteTime(folder_.Path("a.txt"));
    EXPECT_EQ(kept.dwLowDateTime, past.dwLowDateTime);
    EXPECT_EQ(kept.dwHighDateTime, past.dwHighDateTime);
}

BOOL WINAPI SurviveBreak(DWORD) { return TRUE; }

// Ctrl+C while a file is about to be replaced: the file stays whole, the temporary file goes,
// and the program ends as one that Ctrl+C ended, which a batch file's %errorlevel% does not take
// for success.
TEST_F(CliWin, CtrlCLeavesTheFileWholeAndEndsWithTheStatusOfAnInterruptedProgram) {
    // A console of this test's own: the Ctrl+C reaches every program attached to it.
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole());
    ASSERT_TRUE(::SetConsoleCtrlHandler(SurviveBreak, TRUE));
    WriteBytes(folder_.Path("a.txt"), "one\ntwo\n");
    ::SetEnvironmentVariableW(L"TARVELIN_PAUSE_AT", L"OutputComplete");
    wintest::RunningProcess cli(TARVELIN_CLI_PAUSED_PATH, {"--in-place", "--to=dos", "a.txt"},
                                folder_.Path());
    ::SetEnvironmentVariableW(L"TARVELIN_PAUSE_AT", nullptr);
    ASSERT_TRUE(cli.ReadOutputUntil("paused\n")) << cli.Output();
    EXPECT_NE(ListFolder(folder_.Path()), "a.txt") << "no temporary file to remove";
    ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_EQ(cli.Wait(), static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_EQ(ListFolder(folder_.Path()), "a.txt");
    EXPECT_EQ(ReadBytes(folder_.Path("a.txt")), "one\ntwo\n");
    ::SetConsoleCtrlHandler(SurviveBreak, FALSE);
}

// The program switches the console to UTF-8 for the names it prints; the console is the user's
// and gets its code page back.
TEST_F(CliWin, ConsoleCodePageIsPutBack) {
    if (::GetConsoleOutputCP() == 0) {
        ::FreeConsole();
        ::AllocConsole();
    }
    const UINT before = ::GetConsoleOutputCP();
    // Wine without a display gives a console whose code page cannot be set.
    if (!::SetConsoleOutputCP(850)) GTEST_SKIP() << "no console whose code page can be set";
    const auto help = Cli({"--help"});
    const auto failed = Cli({"--to=unix", "missing.txt"});
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_EQ(failed.exitCode, 1u);
    EXPECT_EQ(::GetConsoleOutputCP(), 850u);
    ::SetConsoleOutputCP(before);
}

}  // namespace
}  // namespace tarvelin
