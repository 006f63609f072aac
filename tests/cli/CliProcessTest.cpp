#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CliFixture.h"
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

constexpr const char* kEqualStyles =
    "tarvelin-cli: No conversion necessary - Convert From equals Convert To\n";

// The system's reason for a name that does not exist, as the error texts carry it.
#ifdef _WIN32
const std::string kNoSuchFile = "(" + SystemErrorText(ERROR_FILE_NOT_FOUND) + ")";
#else
// This is the English system text for ENOENT; a child that printed translated system messages
// would not match it.
const std::string kNoSuchFile = "(No such file or directory)";
#endif

class CliTest : public test::CliInFolder {};

TEST_F(CliTest, HelpAndVersionGoToStdoutAndSucceed) {
    const CliResult help = Run({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.out.find("Usage: tarvelin-cli"), std::string::npos);
    for (const char* option : {"--from", "--to", "--in-place", "--info", "--quiet", "--verbose"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(help.err, "");

    const CliResult version = Run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    EXPECT_TRUE(version.out.starts_with(std::string("tarvelin-cli ") + kVersion + "\n"))
        << version.out;
    EXPECT_NE(version.out.find("Copyright (c) 2026 Brantwick"), std::string::npos);
}

// Each names what it refuses, so a user sees which argument to mend.
TEST_F(CliTest, UsageErrorsExitTwoWithShortUsageAndTouchNothing) {
    WriteBytes(dir / "a.txt", "one\n");
    struct Case {
        Args args;
        std::string named;
    };
    const Case cases[] = {{{"--from=foo", "a.txt"}, "'--from'"},
                          {{"--to=auto", "a.txt"}, "'--to'"},
                          {{"--from=", "a.txt"}, "'--from'"},
                          {{"--to=", "a.txt"}, "'--to'"},
                          {{"--in-place=false", "a.txt"}, "'--in-place'"},
                          {{"-i=1", "a.txt"}, "'-i'"},
                          {{"--quiet=yes", "a.txt"}, "'--quiet'"},
                          {{"--bogus", "a.txt"}, "'--bogus'"},
                          {{"--quiet", "--verbose", "a.txt"}, "'--verbose'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_TRUE(r.err.starts_with("tarvelin-cli: ")) << r.err;
        EXPECT_NE(r.err.substr(0, r.err.find('\n')).find(c.named), std::string::npos) << r.err;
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
    const CliResult quiet = Run({"-q", "--from=lf", "--to=unix", "a.txt"});
    EXPECT_EQ(quiet.exitStatus, 2);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

TEST_F(CliTest, DefaultsDetectAndWriteDosBesideTheFileSilently) {
    WriteBytes(dir / "a.txt", "one\ntwo\n");
    // With no options the source style is detected, the target is DOS, and the result goes to the
    // file's name plus ".tLv" while the source keeps its bytes.
    const CliResult r = Run({"a.txt"});
    EXPECT_EQ(r.exitStatus, 0);
    // Joining the two streams checks in one comparison that both are empty.
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "one\ntwo\n");
    EXPECT_EQ(ReadBytes(dir / "a.txt.tLv"), "one\r\ntwo\r\n");
}

TEST_F(CliTest, InPlaceReplacesTheFile) {
    WriteBytes(dir / "a.txt", "one\r\ntwo\r\n");
    const CliResult r = Run({"--from=dos", "--to=mac", "--in-place", "a.txt"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(ReadBytes(dir / "a.txt"), "one\rtwo\r");
    // The listing shows that replacing the file leaves neither a temporary file nor a ".tLv" copy
    // behind.
    EXPECT_EQ(dir.Names(), (Names{"a.txt"}));
}

TEST_F(CliTest, FilesRunInOrderDuplicatesTwiceAndAFailureDoesNotStopTheRun) {
    WriteBytes(dir / "a.txt", "x\n");
    WriteBytes(dir / "b.txt", "y\n");
    // "missing" stands between good files, so the lines for b.txt and the second a.txt prove that
    // the run went on after the failure. --from=unix fixes the source style, so the second pass
    // over a.txt does not depend on detection.
    const CliResult r =
        Run({"-v", "--from=unix", "--to=dos", "-i", "a.txt", "missing", "b.txt", "a.txt"});
    // One failure is enough for status 1, although the three other conversions succeeded.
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
    // After "--" the leading dash belongs to a file name; without it "-missing" would be read as a
    // cluster of short options.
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
    // --in-place is given as well to show that --info overrides it: the run only reports. The last
    // argument, "-", takes its text from the input string.
    const CliResult r = Run(
        {"--info", "--in-place", "dos", "unix", "mac", "mixed", "lone cr", "empty", "missing", "-"},
        "x\r\ny\n");
    EXPECT_EQ(r.exitStatus, 1);
    // The columns are the counts of CR LF, LF alone and CR alone, then the detected style and the
    // name. For "mixed", the bytes a CR b CR LF c LF LF give 1, 2 and 1. A single CR is counted
    // but settles no style, hence "none" for "lone cr". The name comes last, so a space in it
    // cannot be mistaken for another column. A file that cannot be opened gets no line here, only
    // its error message.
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
    const CliResult r = Run({"--force", "--from=dos", "--to=unix", "--in-place", "-"}, input);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, std::string("a\0\nb\xff\n\r", 7));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dir.Names().empty());
}

TEST_F(CliTest, FailedWriteToStandardOutputIsReported) {
    if (test::FullDevice().empty()) GTEST_SKIP() << "no device that refuses writes";
    CliRun run;
    // The result is only two bytes long, which may sit in a buffer until the end of the run; a
    // failure that appears only when the output is flushed has to be reported as well.
    run.args = {"--to=unix", "-"};
    run.input = "a\r\n";
    run.stdoutPath = test::FullDevice();
    const CliResult r = test::RunCli(run, dir.Path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "tarvelin-cli: -: Stream write error (No space left on device)\n");
}

// A reader that has gone (`| head`) ends the run quietly, as the shell's own tools end: by the
// signal, so that the status tells and no message repeats itself for every file left.
TEST_F(CliTest, ClosedOutputPipeEndsTheRunQuietly) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no SIGPIPE";
#else
    WriteBytes(dir / "a.txt", "a\r\n");
    WriteBytes(dir / "b.txt", "b\r\n");
    // Covers three different writers to standard output: the --info report, converted data and the
    // help text.
    const std::vector<std::vector<std::string> > commands = {
        {"--info", "a.txt", "b.txt"}, {"--to=unix", "-"}, {"--help"}};
    for (const auto& args : commands) {
        CliRun run;
        run.args = args;
        run.input = "a\r\n";
        run.stdoutReaderGone = true;
        const CliResult r = test::RunCli(run, dir.Path());
        // 13 is SIGPIPE, and a shell reports death by a signal as 128 plus its number, here 141.
        // An ordinary exit with status 1 would fail this check.
        EXPECT_EQ(r.exitStatus, 128 + 13) << args[0];
        EXPECT_EQ(r.err, "") << args[0];
    }
#endif
}

// A name cannot move the cursor, retitle the terminal or forge a line of the report.
TEST_F(CliTest, ErrorAndVerboseLinesShowControlNamesQuoted) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names cannot hold control characters";
#else
    WriteBytes(dir / "two\nlines", "a\r\n");
    const CliResult r = Run({"--verbose", "--", "two\nlines", "gone\x1b]0;title\x07"});
    EXPECT_EQ(r.exitStatus, 1);
    // Names with control characters appear in the $'...' form that shells such as bash read back:
    // the line feed becomes \n, byte 0x1b becomes \e and 0x07 becomes \a. The ".tLv" suffix
    // follows the closing quote, since only the source name is quoted.
    EXPECT_EQ(r.err,
              "tarvelin-cli: converted $'two\\nlines' -> $'two\\nlines'.tLv\n"
              "tarvelin-cli: Cannot open file $'gone\\e]0;title\\a' (No such file or directory)\n");
#endif
}

TEST_F(CliTest, InfoKeepsOneLinePerFileForNamesWithBreaksAndControls) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names cannot hold control characters";
#else
    // The last name holds a three-byte UTF-8 character and a space. It is expected back unquoted,
    // so quoting must be triggered by control characters and not by every byte outside ASCII.
    const std::string names[] = {"line\nbreak", "tab\there", "\x1b]0;title\x07",
                                 "\xe6\x97\xa5 notes.txt"};
    for (const std::string& name : names) WriteBytes(dir / name, "a\r\n");
    const CliResult r = Run({"--info", names[0], names[1], names[2], names[3]});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out,
              "1 0 0 dos $'line\\nbreak'\n"
              "1 0 0 dos $'tab\\there'\n"
              "1 0 0 dos $'\\e]0;title\\a'\n"
              "1 0 0 dos \xe6\x97\xa5 notes.txt\n");
#endif
}

// Converting the bytes of a file that is not text corrupts it: by default (and with
// --skip-binary, which scripts may still give) it is left be.
TEST_F(CliTest, FilesThatAreNotTextAreSkippedByDefaultAndSaySo) {
    struct Case {
        std::string name;
        std::string bytes;
        bool skipped;
    };
    const std::string text = "a\r\nb\r\n";
    const Case cases[] = {
        {"zero.bin", std::string("a\r\n\0b\r\n", 7), true},
        {"utf16le.txt",
         std::string("\xff\xfe"
                     "a\0\r\0\n\0",
                     8),
         true},
        {"utf16be.txt", std::string("\xfe\xff\0a\0\r\0\n", 8), true},
        {"utf32le.txt",
         std::string("\xff\xfe\0\0"
                     "a\0\0\0\r\0\0\0\n\0\0\0",
                     16),
         true},
        {"utf32be.txt", std::string("\0\0\xfe\xff\0\0\0a\0\0\0\r\0\0\0\n", 16), true},
        // A NUL further in than the check looks: text as far as the check can tell.
        {"late-nul.txt", std::string(32 * 1024, 'x') + std::string("\0\r\n", 3), false},
        {"utf8bom.txt", "\xef\xbb\xbf" + text, false},
        {"text.txt", text, false},
    };
    Args args = {"--from=dos", "--to=unix", "--in-place"};
    std::string skippedLines;
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.bytes);
        args.push_back(c.name);
        if (c.skipped)
            skippedLines += "tarvelin-cli: skipped " + c.name +
                            ": not text (a NUL byte, or a UTF-16 or UTF-32 byte-order mark)\n";
    }
    const CliResult r = Run(args);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, skippedLines);
    for (const Case& c : cases) {
        std::string converted = c.bytes;
        if (!c.skipped) std::erase(converted, '\r');
        EXPECT_EQ(ReadBytes(dir / c.name), converted) << c.name;
    }

    // Quietly, and beside the file: no FILE.tLv for what is skipped.
    const CliResult quiet = Run({"--skip-binary", "--quiet", "zero.bin", "text.txt"});
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_FALSE(test::Exists(dir / "zero.bin.tLv"));
    EXPECT_TRUE(test::Exists(dir / "text.txt.tLv"));

    // --force converts such a file as the byte rules say.
    EXPECT_EQ(Run({"--force", "--from=dos", "--to=unix", "-i", "zero.bin"}).exitStatus, 0);
    EXPECT_EQ(ReadBytes(dir / "zero.bin"), std::string("a\n\0b\n", 5));
    // A BOM-less UTF-16 text has NUL bytes: the default no longer corrupts it.
    const std::string utf16("a\0\n\0", 4);
    WriteBytes(dir / "bare16.txt", utf16);
    EXPECT_EQ(Run({"-i", "-t", "dos", "bare16.txt"}).exitStatus, 0);
    EXPECT_EQ(ReadBytes(dir / "bare16.txt"), utf16);
}

TEST_F(CliTest, SkipBinaryCopiesStandardInputThatIsNotTextUnchanged) {
    struct Case {
        std::string input;
        std::string out;
        std::string err;
    };
    const std::string late(40 * 1024, 'y');
    const Case cases[] = {
        {std::string("\0a\r\n", 4), std::string("\0a\r\n", 4),
         "tarvelin-cli: copied standard input unchanged: not text (a NUL byte, or a UTF-16 or "
         "UTF-32 byte-order mark)\n"},
        {"\xff\xfe\r\0", "\xff\xfe\r\0",
         "tarvelin-cli: copied standard input unchanged: not "
         "text (a NUL byte, or a UTF-16 or UTF-32 "
         "byte-order mark)\n"},
        {"a\r\nb\r\n", "a\nb\n", ""},
        {"", "", ""},
        {late + "\r\n" + std::string(1, '\0'), late + "\n" + std::string(1, '\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input.substr(0, 8)));
        const CliResult r = Run({"--to=unix", "-"}, c.input);
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_TRUE(r.out == c.out) << testing::PrintToString(r.out.substr(0, 16));
        EXPECT_EQ(r.err, c.err);
    }
}

// Build tools and backups go by the modification time: --keep-date gives the result the
// source's, to the system's full precision, in place and beside the file.
TEST_F(CliTest, KeepDateGivesTheResultTheSourcesModificationTime) {
    namespace fs = std::filesystem;
    // Whole seconds, and on POSIX a fraction as well (the C runtime's std::filesystem on
    // Windows sets and reads whole seconds only).
    const auto day = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now());
    // 400 days back is far enough that a result stamped with the current time cannot equal it by
    // chance.
    fs::file_time_type past = day - std::chrono::hours(24 * 400);
#ifndef _WIN32
    // The fraction uses all nine digits, so a date passed on in seconds, milliseconds or
    // microseconds would differ from the source's.
    past += std::chrono::nanoseconds(123456789);
#endif
    struct Case {
        Args args;
        const char* result;
        bool kept;
    };
    const Case cases[] = {{{"--keep-date", "-i"}, "a.txt", true},
                          {{"-k"}, "a.txt.tLv", true},
                          {{"-i"}, "a.txt", false},
                          {{}, "a.txt.tLv", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // Written anew for each case, since the in-place cases leave DOS text behind. The date
        // must be set after this, because writing the file updates it.
        WriteBytes(dir / "a.txt", "a\n");
        fs::last_write_time(dir / "a.txt", past);
        Args args = c.args;
        args.push_back("a.txt");
        ASSERT_EQ(Run(args).exitStatus, 0);
        EXPECT_EQ(ReadBytes(dir / c.result), "a\r\n");
        // The comparison runs both ways: without the option the result must not carry the old
        // date, which shows that the option makes the difference.
        EXPECT_EQ(fs::last_write_time(dir / c.result) == past, c.kept);
        if (std::string(c.result) != "a.txt") {
            EXPECT_EQ(fs::last_write_time(dir / "a.txt"), past) << "the source stays as it was";
        }
        // Keeps one case's output from being taken for the next one's. When there is no such file,
        // remove returns false and does not throw.
        fs::remove(dir / "a.txt.tLv");
    }
}

// Lines of 10 to 80 bytes in DOS style, the kind of text the program is for.
[[maybe_unused]] std::string DosText(std::size_t size) {
    std::string text;
    // The loop can pass `size` by at most 81 bytes, one line of 80 letters with its CR LF less one
    // byte, so this avoids reallocation.
    text.reserve(size + 82);
    for (std::size_t line = 0; text.size() < size; ++line)
        text.append(10 + line * 7 % 71, static_cast<char>('a' + line % 26)).append("\r\n");
    // Cuts to the exact size, usually in the middle of a line. Choose sizes with care: a cut
    // between CR and LF would leave a lone CR, which Unix() below erases but a conversion keeps.
    text.resize(size);
    return text;
}

// Takes a copy, so the caller's text remains usable. Correct only where every CR belongs to a CR
// LF pair.
[[maybe_unused]] std::string Unix(std::string dos) {
    std::erase(dos, '\r');
    return dos;
}

// Some process managers leave the pipes non-blocking: reading finds nothing yet and writing
// finds the pipe full, which is waiting, not a failure.
TEST_F(CliTest, NonBlockingStandardStreamsAreWaitedFor) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows pipes have no non-blocking mode";
#else
    const std::string input = DosText(1 << 20);  // far more than a pipe holds
    struct Case {
        Args args;
        std::string out;
    };
    // Covers a given source style, a detected one and the report. The report's expected count is
    // the number of LFs, because DosText puts a CR before each of them.
    const Case cases[] = {
        {{"--from=dos", "--to=unix", "-"}, Unix(input)},
        {{"--to=unix", "-"}, Unix(input)},
        {{"--info", "-"},
         std::to_string(std::count(input.begin(), input.end(), '\n')) + " 0 0 dos -\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        CliRun run;
        run.args = c.args;
        run.input = input;
        // The pause leaves the pipe empty when the program first reads, so it meets "nothing yet"
        // and must not take that for an error or the end of the input.
        run.inputDelay = std::chrono::milliseconds(200);
        run.nonBlocking = true;
        const CliResult r = test::RunCli(run, dir.Path());
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes out instead of " << c.out.size();
    }
#endif
}

// Standard input and --info go through in blocks: sixteen times the text costs no more memory.
TEST_F(CliTest, StreamsAndInfoRunInBoundedMemory) {
#ifdef _WIN32
    GTEST_SKIP() << "the peak memory of a process is read on POSIX";
#else
    // The texts live in files only: the child starts as a copy of this process, whose memory
    // would count towards its peak.
    const std::string sizes[] = {"small.txt", "large.txt"};
    {
        // The inner block frees these 64 MiB before any child is started. The small file is the
        // first 4 MiB of the same text, taken as a view and not as a second copy.
        const std::string large = DosText(64 << 20);
        WriteBytes(dir / sizes[0], std::string_view(large).substr(0, 4 << 20));
        WriteBytes(dir / sizes[1], large);
    }
    struct Case {
        const char* name;
        Args args;  // the file's name is appended, or it comes on standard input
        bool onStandardInput;
    };
    const Case cases[] = {{"DOS to Unix on standard input", {"--from=dos", "--to=unix", "-"}, true},
                          {"Auto Detect on standard input", {"--to=mac", "-"}, true},
                          {"--info on standard input", {"--info", "-"}, true},
                          {"--info on a file", {"--info"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Peaks for the small and the large text under the same arguments. Subtracting them
        // cancels what the process needs anyway, leaving only what grows with the input: 16 MiB
        // are allowed for 60 MiB more text.
        long peak[2] = {};
        for (const int i : {0, 1}) {
            CliRun run;
            run.args = c.args;
            if (c.onStandardInput) {
                // The child reads straight from the file, so this process does not have to hold
                // the text again.
                run.stdinPath = dir / sizes[i];
            } else {
                run.args.push_back(sizes[i]);
            }
            run.stdoutPath = "/dev/null";
            const CliResult r = test::RunCli(run, dir.Path());
            // Must stop the test here, as the peak of a run that failed early says nothing about
            // the conversion.
            ASSERT_EQ(r.exitStatus, 0) << r.err;
            peak[i] = r.peakMemoryKiB;
        }
        // Reading the text whole would take 60 MiB more.
        EXPECT_LT(peak[1] - peak[0], 16 * 1024) << peak[0] << " KiB, then " << peak[1] << " KiB";
    }
#endif
}

// Standard input held back keeps the run going past the progress bar's quiet first half second.
struct ProgressCase {
    const char* name;
    bool terminal;
    bool quiet;
    bool expectBar;
};

void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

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

#ifndef _WIN32
// At 40 columns each redraw used to wrap and leave a stale line behind: every text drawn fits in
// one line of the terminal, also after it is made narrower while the run goes. A terminal that
// cannot move the cursor back gets no bar at all.
TEST(CliProgress, BarFitsTheTerminalAndFollowsItsWidth) {
    struct Case {
        const char* name;
        std::string term;
        unsigned short columns, resizeTo;
        bool expectBar;
    };
    const Case cases[] = {{"40 columns", "xterm", 40, 0, true},
                          {"resized from 80 to 40", "xterm", 80, 40, true},
                          {"resized from 80 to 20", "xterm", 80, 20, true},
                          {"dumb terminal", "dumb", 40, 0, false},
                          {"no TERM", "", 40, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        WriteBytes(dir / "a.txt", "one\n");
        CliRun run;
        run.args = {"-", "a.txt"};
        run.input = "x\n";
        run.inputDelay = std::chrono::milliseconds(800);
        run.stderrOnTerminal = true;
        run.term = c.term;
        run.columns = c.columns;
        run.resizeTo = c.resizeTo;
        const CliResult r = test::RunCli(run, dir.Path());
        EXPECT_EQ(r.exitStatus, 0);
        if (!c.expectBar) {
            EXPECT_EQ(r.err, "");
            continue;
        }
        EXPECT_NE(r.err.find("2/2 files"), std::string::npos) << r.err;
        const std::size_t width = (c.resizeTo != 0 ? c.resizeTo : c.columns) - 1;
        for (std::size_t at = 0; at < r.err.size();) {
            const std::size_t next = r.err.find("\r\033[K", at);
            const std::string line = r.err.substr(at, next - at);
            EXPECT_LE(line.size(), width) << line;
            EXPECT_EQ(line.find('\n'), std::string::npos) << line;
            if (next == std::string::npos) break;
            at = next + 4;
        }
    }
}
#endif

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Progress, CliProgressTest,
                         ::testing::Values(ProgressCase{"Terminal", true, false, true},
                                           ProgressCase{"TerminalQuiet", true, true, false},
                                           ProgressCase{"NotATerminal", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvelin
