#include <gtest/gtest.h>

#include <string>

#include "cli/ProgressBar.h"

namespace tarvelin::cli {
namespace {

using namespace std::chrono_literals;

// The counts keep their room; the bar narrows to what is left, and goes where fewer than five
// cells would be left.
TEST(FormatProgressTest, FitsTheTerminalsWidth) {
    struct Case {
        int columns;
        std::string text;
    };
    const Case cases[] = {
        {0, "[##########----------] 1/2 files, 1.0/2.0 MiB"},
        {80, "[##########----------] 1/2 files, 1.0/2.0 MiB"},
        {40, "[#######-------] 1/2 files, 1.0/2.0 MiB"},
        {31, "[##---] 1/2 files, 1.0/2.0 MiB"},
        {30, "1/2 files, 1.0/2.0 MiB"},
        {10, "1/2 files"},
        {1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittedProgress(1, 2, 1 << 20, 2 << 20, c.columns), c.text) << c.columns;
}

TEST(FormatProgressTest, FillsTheBarByBytesAndCountsFilesAndMebibytes) {
    EXPECT_EQ(FormatProgress(1, 4, 512 * 1024, 2 * 1024 * 1024, 8),
              "[##------] 1/4 files, 0.5/2.0 MiB");
    // Empty files only: the files done fill the bar.
    EXPECT_EQ(FormatProgress(1, 2, 0, 0, 4), "[##--] 1/2 files, 0.0/0.0 MiB");
    EXPECT_EQ(FormatProgress(3, 3, 10, 10, 4), "[####] 3/3 files, 0.0/0.0 MiB");
}

class ProgressBarTest : public ::testing::Test {
  protected:
    ProgressBar MakeBar(ProgressStyle style) {
        return ProgressBar(
            style, 3, 300, [this](std::string_view s) { written += s; }, [this] { return now; });
    }
    ProgressBar::Clock::time_point now{};
    std::string written;
};

TEST_F(ProgressBarTest, SilentForHalfASecondThenThrottledAndErasedAtTheEnd) {
    ProgressBar bar = MakeBar(ProgressStyle::Escapes);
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

// A console without escape sequences: spaces cover what a shorter text would leave behind, and
// the bar is erased with as many spaces as its widest text had.
TEST_F(ProgressBarTest, PlainStyleOverwritesWithSpaces) {
    ProgressBar bar(
        ProgressStyle::Plain, 1, 2u << 30, [this](std::string_view s) { written += s; },
        [this] { return now; });
    now += 600ms;
    bar.Update(0, 1u << 30);
    const std::string wide = FormatProgress(0, 1, 1u << 30, 2u << 30);
    EXPECT_EQ(written, "\r" + wide);

    written.clear();
    now += 200ms;
    bar.Update(0, 0);  // "0.0/2048.0 MiB" is shorter than "1024.0/2048.0 MiB"
    const std::string narrow = FormatProgress(0, 1, 0, 2u << 30);
    ASSERT_LT(narrow.size(), wide.size());
    EXPECT_EQ(written, "\r" + narrow + std::string(wide.size() - narrow.size(), ' '));

    written.clear();
    bar.Hide();
    EXPECT_EQ(written, "\r" + std::string(wide.size(), ' ') + "\r");
    EXPECT_EQ(written.find('\033'), std::string::npos);
}

TEST_F(ProgressBarTest, QuickRunAndNoTerminalWriteNothing) {
    for (const ProgressStyle style :
         {ProgressStyle::Escapes, ProgressStyle::Plain, ProgressStyle::None}) {
        ProgressBar bar = MakeBar(style);
        now += style != ProgressStyle::None ? 100ms : 10s;
        bar.Update(3, 300);
        bar.Finish();
    }
    EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace tarvelin::cli
