#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunCli.h"
#include "Version.h"
#include "support/TempFolder.h"
#ifdef _WIN32
#include "engine/io/WinStrings.h"
#endif

namespace tarvelin {
namespace {

using test::CliResult;
using test::CliRun;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;
using Args = std::vector<std::string>;
using Names = std::vector<std::string>;

constexpr const char* kEqualStyles = "No conversion necessary - Convert From equals Convert To\n";

// The system's reason for a name that does not exist, as the error texts carry it.
#ifdef _WIN32
const std::string kNoSuchFile = "(" + SystemErrorText(ERROR_FILE_NOT_FOUND) + ")";
#else
const std::string kNoSuchFile = "(No such file or directory)";
#endif

class CliTest : public ::testing::Test {
  protected:
    CliResult Run(Args args, std::string input = "") {
        CliRun run;
        run.args = std::move(args);
        run.input = std::move(input);
        return test::RunCli(run, dir.Path());
    }
    TempFolder dir;
};

TEST_F(CliTest, HelpAndVersionGoToStdoutAndSucceed) {
    const CliResult help = Run({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("Usage: tarvelin-cli"), std::string::npos);
    for (const char* option : {"--from", "--to", "--in-place", "--info", "--quiet", "--verbose"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");

    const CliResult version = Run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_EQ(version.out, std::string("tarvelin-cli ") + kVersion + "\n");
}

TEST_F(CliTest, UsageErrorsExitTwoWithShortUsageAndTouchNothing) {
    WriteBytes(dir / "a.txt", "one\n");
    const Args cases[] = {{},
                          {"--from=foo", "a.txt"},
                          {"--to=auto", "a.txt"},
                          {"--bogus", "a.txt"},
                          {"--quiet", "--verbose", "a.txt"}};
    for (const Args& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliResult r = Run(args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_TRUE(r.err.starts_with("tarvelin-cli: ")) << r.err;
        EXPECT_NE(r.err.find("Usage: tarvelin-cli"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

TEST_F(CliTest, EqualStylesConvertNothingAndExitTwo) {
    WriteBytes(dir / "a.txt", "one\r\n");
    const CliResult r = Run({"--from=dos", "--to", "dos", "--in-place", "a.txt"});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, kEqualStyles);
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

TEST_F(CliTest, DefaultsDetectAndWriteDosBesideTheFileSilently) {
    WriteBytes(dir / "a.txt", "one\ntwo\n");
    const CliResult r = Run({"a.txt"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "one\ntwo\n");
    EXPECT_EQ(ReadBytes(dir / "a.txt.tLv"), "one\r\ntwo\r\n");
}

TEST_F(CliTest, InPlaceReplacesTheFile) {
    WriteBytes(dir / "a.txt", "one\r\ntwo\r\n");
    const CliResult r = Run({"--from=dos", "--to=mac", "--in-place", "a.txt"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "one\rtwo\r");
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

TEST_F(CliTest, FilesRunInOrderDuplicatesTwiceAndAFailureDoesNotStopTheRun) {
    WriteBytes(dir / "a.txt", "x\n");
    WriteBytes(dir / "b.txt", "y\n");
    const CliResult r =
        Run({"-v", "--from=unix", "--to=dos", "-i", "a.txt", "missing", "b.txt", "a.txt"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err,
              "tarvelin-cli: converted a.txt\n"
              "tarvelin-cli: Cannot open file missing " +
                  kNoSuchFile +
                  "\n"
                  "tarvelin-cli: converted b.txt\n"
                  "tarvelin-cli: converted a.txt\n");
    // Converted twice: the second pass turns the LF of the first pass's CR LF into CR LF again.
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "x\r\r\n");
    EXPECT_EQ(ReadBytes(dir / "b.txt"), "y\r\n");
}

TEST_F(CliTest, QuietStillReportsErrors) {
    const CliResult r = Run({"--quiet", "--", "-missing"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "tarvelin-cli: Cannot open file -missing " + kNoSuchFile + "\n");
}

TEST_F(CliTest, InfoPrintsCountsDetectedStyleAndPathAndWritesNothing) {
    WriteBytes(dir / "dos", "a\r\nb\r\n");
    WriteBytes(dir / "unix", "a\nb\nc\n");
    WriteBytes(dir / "mac", "a\rb\r");
    WriteBytes(dir / "mixed", "a\rb\r\nc\n\n");  // the first CR and the next CR decide: mac
    WriteBytes(dir / "lone cr", "a\rb");
    WriteBytes(dir / "empty", "");
    const auto before = dir.Names();
    const CliResult r = Run(
        {"--info", "--in-place", "dos", "unix", "mac", "mixed", "lone cr", "empty", "missing", "-"},
        "x\r\ny\n");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out,
              "2 0 0 dos dos\n"
              "0 3 0 unix unix\n"
              "0 0 2 mac mac\n"
              "1 2 1 mac mixed\n"
              "0 0 1 none lone cr\n"
              "0 0 0 none empty\n"
              "1 1 0 dos -\n");
    EXPECT_EQ(r.err, "tarvelin-cli: Cannot open file missing " + kNoSuchFile + "\n");
    EXPECT_EQ(dir.Names(), before);
}

TEST_F(CliTest, DashConvertsStandardInputToStandardOutputByteForByte) {
    const std::string input("a\0\r\nb\xff\r\n\r", 9);
    const CliResult r = Run({"--from=dos", "--to=unix", "--in-place", "-"}, input);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, std::string("a\0\nb\xff\n\r", 7));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.Names().empty());
}

TEST_F(CliTest, FailedWriteToStandardOutputIsReported) {
    if (test::FullDevice().empty()) GTEST_SKIP() << "no device that refuses writes";
    CliRun run;
    run.args = {"--to=unix", "-"};
    run.input = "a\r\n";
    run.stdoutPath = test::FullDevice();
    const CliResult r = test::RunCli(run, dir.Path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "tarvelin-cli: -: Stream write error (No space left on device)\n");
}

// Standard input held back keeps the run going past the progress bar's quiet first half second.
struct ProgressCase {
    const char* name;
    bool terminal;
    bool quiet;
    bool expectBar;
};

class CliProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(CliProgressTest, BarOnlyOnATerminalAndNeverWhenQuiet) {
    if (GetParam().terminal && !test::TerminalsAvailable()) GTEST_SKIP() << "no terminals";
    TempFolder dir;
    WriteBytes(dir / "a.txt", "one\n");
    CliRun run;
    run.args = {"-", "a.txt"};
    if (GetParam().quiet) run.args.insert(run.args.begin(), "--quiet");
    run.input = "x\n";
    run.inputDelay = std::chrono::milliseconds(800);
    run.stderrOnTerminal = GetParam().terminal;
    const CliResult r = test::RunCli(run, dir.Path());
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, "x\r\n");
    if (GetParam().expectBar) {
        EXPECT_NE(r.err.find("2/2 files"), std::string::npos) << r.err;
        EXPECT_TRUE(r.err.ends_with("\r\033[K")) << "the bar is erased at the end";
    } else {
        EXPECT_EQ(r.err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Progress, CliProgressTest,
                         ::testing::Values(ProgressCase{"Terminal", true, false, true},
                                           ProgressCase{"TerminalQuiet", true, true, false},
                                           ProgressCase{"NotATerminal", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelin
