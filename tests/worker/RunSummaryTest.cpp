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

TEST(RunSummary, ShortReportIsItsOwnHead) {
    for (std::size_t count : {1u, 3u, 10u}) {
        SCOPED_TRACE(count);
        const RunSummary summary = Failed(count);
        EXPECT_EQ(summary.ReportHead(10, 160), summary.Report());
    }
    EXPECT_EQ(Failed(1).Report(), "This file could not be converted:\n\n/f0: Cannot open file");
}

TEST(RunSummary, LongReportsHeadCountsAndShowsTheFirstFailures) {
    RunSummary summary = Failed(3000);
    summary.Abort("The list has no entry 3001");
    EXPECT_EQ(summary.ReportHead(2, 160),
              "3000 files could not be converted; the first 2:\n\n"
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
        summary.failures.push_back({"/next", "e"});
        EXPECT_EQ(summary.ReportHead(10, c.limit),
                  "These files could not be converted:\n\n" + c.shown + "\n/next: e");
        EXPECT_NE(summary.Report().find("\n" + c.path + ": e\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace tarvelin
