/*
 * Runs the command line program as a child process on files in the test's folder, then checks its
 * exit code, its error text and the bytes left on disk. The tests name files relative to that
 * folder, so the messages are expected to repeat the short names.
 */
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
// the read-only attribute, and names outside the ANSI code page on the command line.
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
    // The held file comes first, so a converted free.txt proves that the run went on after the
    // failure.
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
    // The refused run leaves nothing else behind, no temporary file and no result.
    EXPECT_EQ(ListFolder(folder_.Path()), "ro.txt");
    // Without --in-place the result is a new file, so the attribute on the source does not stop
    // it. With no styles given, "a\n" becomes "a\r\n".
    EXPECT_EQ(Cli({"ro.txt"}).exitCode, 0u);
    EXPECT_EQ(ReadBytes(folder_.Path("ro.txt.tLv")), "a\r\n");
    EXPECT_EQ(ReadBytes(folder_.Path("ro.txt")), "a\n");
}

TEST_F(CliWin, NamesOutsideTheAnsiCodePageArriveWhole) {
    // Three-byte UTF-8 sequences, a space and a four-byte one, which takes a surrogate pair in
    // UTF-16.
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.txt";
    WriteBytes(folder_.Path(name), "a\rb\r");
    const auto result = Cli({"--verbose", "--to=unix", "--in-place", name});
    EXPECT_EQ(result.exitCode, 0u) << result.err;
    EXPECT_EQ(result.err, "tarvelin-cli: converted " + name + "\n");
    EXPECT_EQ(ReadBytes(folder_.Path(name)), "a\nb\n");
}

}  // namespace
}  // namespace tarvelin
