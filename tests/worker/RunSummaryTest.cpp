/*
 * Checks the texts a run ends with: a one-line status, a full report and a shortened head of that
 * report. Failed builds a summary whose failures are numbered from /f0; the status tests then
 * overwrite its counts with those of a table row. The expected wording is spelled out here, so a
 * change of text or number format has to be made here too.
 */
#include <gtest/gtest.h>

#include "worker/RunSummary.h"

namespace tarvelin {
namespace {

RunSummary Failed(std::size_t count, const std::string& error = "Cannot open file") {
    RunSummary summary;
    summary.total = count;
    for (std::size_t i = 0; i < count; ++i)
        summary.failures.push_back({"/f" + std::to_string(i), error});
    return summary;
}

// What the status line says at the end of a run: how far it got, what failed, and where the
// results went.
struct StatusCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // In each row done is failed + beside + inPlace, such as 3000 = 2 + 2998 + 0.
    std::size_t total, done, failed, beside, inPlace;
    bool interrupted;
    const char* line;
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the raw bytes
// of the struct.
void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

class StatusLine : public testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, SaysHowFarTheRunGotAndWhereTheResultsAre) {
    const StatusCase& c = GetParam();
    RunSummary summary = Failed(c.failed);
    summary.total = c.total;
    summary.done = c.done;
    summary.writtenBeside = c.beside;
    summary.writtenInPlace = c.inPlace;
    summary.interrupted = c.interrupted;
    EXPECT_EQ(summary.StatusLine(), c.line);
}

// The note on NAME.tLv needs results beside and none in place: 1 beside and 2 in place give a
// plain "Complete".
INSTANTIATE_TEST_SUITE_P(
    Runs, StatusLine,
    testing::Values(
        StatusCase{"EmptyList", 0, 0, 0, 0, 0, false, "Complete"},
        StatusCase{"InPlace", 3, 3, 0, 0, 3, false, "Complete"},
        StatusCase{"TestMode", 3, 3, 0, 3, 0, false,
                   "Complete - results written beside each file as NAME.tLv"},
        StatusCase{"TestModeSwitchedOff", 3, 3, 0, 1, 2, false, "Complete"},
        StatusCase{"AllFailed", 3, 3, 3, 0, 0, false, "Complete - 3 of 3 files failed"},
        StatusCase{"SomeFailedInTestMode", 3000, 3000, 2, 2998, 0, false,
                   "Complete - 2 of 3,000 files failed - results written beside each file as "
                   "NAME.tLv"},
        StatusCase{"Stopped", 3000, 192, 0, 0, 192, true, "Interrupted after 192 of 3,000 files"},
        StatusCase{"StoppedWithFailures", 1234567, 1000, 1, 0, 999, true,
                   "Interrupted after 1,000 of 1,234,567 files - 1 file failed"},
        StatusCase{"StoppedAtTheLastOfOne", 1, 1, 0, 1, 0, true,
                   "Interrupted after 1 of 1 file - results written beside each file as "
                   "NAME.tLv"},
        StatusCase{"EndedBeforeTheListWasRead", 0, 0, 0, 0, 0, true, "Interrupted"}),
    [](const testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(RunSummary, ShortReportIsItsOwnHead) {
    for (std::size_t count : {1u, 3u, 10u}) {
        SCOPED_TRACE(count);
        const RunSummary summary = Failed(count);
        // Ten failures still fit a head of 10, so nothing is counted or left out.
        EXPECT_EQ(summary.ReportHead(10, 160), summary.Report());
    }
    EXPECT_EQ(Failed(1).Report(), "This file could not be converted:\n\n/f0: Cannot open file");
}

TEST(RunSummary, LongReportsHeadCountsAndShowsTheFirstFailures) {
    RunSummary summary = Failed(3000);
    summary.Abort("The list has no entry 3001");
    EXPECT_EQ(summary.ReportHead(2, 160),
              "3,000 files could not be converted; the first 2:\n\n"
              "/f0: Cannot open file\n/f1: Cannot open file\n\n"
              "The details list all 3000.\n\n"
              "The run stopped early: The list has no entry 3001");
}

// A long line loses its middle, where a path says least; no UTF-8 sequence is cut.
TEST(RunSummary, LongLinesOfTheHeadAreCutInTheMiddleOnCharacterBoundaries) {
    const std::string e = "\xC3\xA9";  // é
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string path;
        std::size_t limit;
        std::string shown;  // the path's line in the head
    };
    // The limit covers the line with its ": e", but not the ellipsis. The second case has 66 bytes
    // and keeps 21 at the front and 42 at the end, 63 in all. In the third the front stops at 20,
    // before the é, and the end takes the spare byte: 40 y and ": e" make 43.
    const Case cases[] = {
        {"/short", 10, "/short: e"},
        {std::string(20, 'x') + std::string(43, 'y'), 63,
         std::string(20, 'x') + "y" + ellipsis + std::string(39, 'y') + ": e"},
        // The first part would end inside the é: it ends before it.
        {std::string(20, 'x') + e + std::string(40, 'y'), 63,
         std::string(20, 'x') + ellipsis + std::string(40, 'y') + ": e"},
        // The last part would begin inside the é: it begins after it.
        {std::string(10, 'x') + std::string(30, 'y') + e + std::string(20, 'z'), 36,
         std::string(10, 'x') + "yy" + ellipsis + std::string(20, 'z') + ": e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        RunSummary summary;
        summary.failures.push_back({c.path, "e"});
        // A second failure puts a line break after the first line, which the search in the full
        // report relies on.
        summary.failures.push_back({"/next", "e"});
        EXPECT_EQ(summary.ReportHead(10, c.limit),
                  "These files could not be converted:\n\n" + c.shown + "\n/next: e");
        EXPECT_NE(summary.Report().find("\n" + c.path + ": e\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace tarvelin
