#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/convert/BusyNames.h"
#include "engine/convert/InOrderWindow.h"

namespace tarvelin {
namespace {

// Files finishing in any order are handed on only as far as every file before is finished.
struct FinishCase {
    const char* name;
    std::vector<std::size_t> order;      // the files as they finish
    std::vector<std::size_t> reachable;  // FinishedEnd() after each
};
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }

class InOrderWindowTest : public ::testing::TestWithParam<FinishCase> {};

TEST_P(InOrderWindowTest, AFinishedRunReachesOnlyAsFarAsNoFileBeforeIsMissing) {
    InOrderWindow window(5, 5);
    const FinishCase& c = GetParam();
    for (std::size_t step = 0; step < c.order.size(); ++step) {
        window.Finish(c.order[step]);
        EXPECT_EQ(window.FinishedEnd(), c.reachable[step]) << "after file " << c.order[step];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Orders, InOrderWindowTest,
    ::testing::Values(FinishCase{"InOrder", {0, 1, 2, 3, 4}, {1, 2, 3, 4, 5}},
                      FinishCase{"Backwards", {4, 3, 2, 1, 0}, {0, 0, 0, 0, 5}},
                      FinishCase{"FirstLast", {1, 2, 0, 4, 3}, {0, 0, 3, 3, 5}},
                      FinishCase{"GapInTheMiddle", {0, 1, 3, 4, 2}, {1, 2, 2, 2, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InOrderWindowTest, HandedFilesAreNotHandedAgainAndTheWindowMovesWithTheReleased) {
    InOrderWindow window(10, 3);
    EXPECT_TRUE(window.Admits(2));
    EXPECT_FALSE(window.Admits(3));
    for (std::size_t i = 0; i < 3; ++i) window.Finish(i);
    window.Hand(2);
    EXPECT_EQ(window.Handed(), 2u);
    EXPECT_EQ(window.FinishedEnd(), 3u);
    // Handed on is not yet done with: the window waits for the release.
    EXPECT_FALSE(window.Admits(3));
    window.Release(2);
    EXPECT_TRUE(window.Admits(4));
    EXPECT_FALSE(window.Admits(5));
    // An older release does not move it back.
    window.Release(1);
    EXPECT_TRUE(window.Admits(4));
}

NameInFolder Entry(std::uint64_t folder, const char* name) { return {1, folder, name}; }

TEST(BusyNamesTest, ANameStaysBusyUntilEveryOutputThatTakesItHasFreedIt) {
    BusyNames busy;
    EXPECT_FALSE(busy.Busy(Entry(7, "a.txt")));
    busy.Take(Entry(7, "a.txt"));
    busy.Take(Entry(7, "a.txt"));  // the same file listed twice
    // The same name in another folder, or another name there, is free.
    EXPECT_FALSE(busy.Busy(Entry(8, "a.txt")));
    EXPECT_FALSE(busy.Busy(Entry(7, "a.txt.tLv")));
    busy.Free(Entry(7, "a.txt"));
    EXPECT_TRUE(busy.Busy(Entry(7, "a.txt")));
    busy.Free(Entry(7, "a.txt"));
    EXPECT_FALSE(busy.Busy(Entry(7, "a.txt")));
    // Freeing what is not taken changes nothing.
    busy.Free(Entry(7, "a.txt"));
    busy.Take(Entry(7, "a.txt"));
    EXPECT_TRUE(busy.Busy(Entry(7, "a.txt")));
}

}  // namespace
}  // namespace tarvelin
