#include <gtest/gtest.h>

#include <string>

#include "cli/ProgressBar.h"

namespace tarvelin::cli {
namespace {

using namespace std::chrono_literals;

TEST(FormatProgressTest, FillsTheBarByBytesAndCountsFilesAndMebibytes) {
    EXPECT_EQ(FormatProgress(1, 4, 512 * 1024, 2 * 1024 * 1024, 8),
              "[##------] 1/4 files, 0.5/2.0 MiB");
    // Empty files only: the files done fill the bar.
    EXPECT_EQ(FormatProgress(1, 2, 0, 0, 4), "[##--] 1/2 files, 0.0/0.0 MiB");
    EXPECT_EQ(FormatProgress(3, 3, 10, 10, 4), "[####] 3/3 files, 0.0/0.0 MiB");
}

class ProgressBarTest : public ::testing::Test {
  protected:
    ProgressBar MakeBar(bool enabled) {
        return ProgressBar(
            enabled, 3, 300, [this](std::string_view s) { written += s; }, [this] { return now; });
    }
    ProgressBar::Clock::time_point now{};
    std::string written;
};

TEST_F(ProgressBarTest, SilentForHalfASecondThenThrottledAndErasedAtTheEnd) {
    ProgressBar bar = MakeBar(true);
    now += 400ms;
    bar.Update(1, 100);
    EXPECT_EQ(written, "");

    now += 200ms;
    bar.Update(1, 100);
    EXPECT_EQ(written, "\r\033[K" + FormatProgress(1, 3, 100, 300));

    written.clear();
    now += 50ms;
    bar.Update(2, 200);  // too soon after the last drawing
    EXPECT_EQ(written, "");

    bar.Hide();
    bar.Finish();  // the final count, then erased
    EXPECT_EQ(written, "\r\033[K\r\033[K" + FormatProgress(2, 3, 200, 300) + "\r\033[K");
}

TEST_F(ProgressBarTest, QuickRunAndDisabledBarWriteNothing) {
    for (const bool enabled : {true, false}) {
        ProgressBar bar = MakeBar(enabled);
        now += enabled ? 100ms : 10s;
        bar.Update(3, 300);
        bar.Finish();
    }
    EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace tarvelin::cli
