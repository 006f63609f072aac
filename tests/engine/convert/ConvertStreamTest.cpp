/*
 * Checks the break text of each target style, the exact output for listed pairs of source and
 * target, and the refusal of styles out of range. Conversions run between memory streams; refusals
 * use a source and sink that show whether either was touched.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "TestStreams.h"
#include "engine/convert/ConvertFile.h"
#include "engine/convert/LineBreakStyle.h"
#include "engine/io/Exceptions.h"

namespace tarvelin::testing {
namespace {

TEST(NewlineText, FollowsTargetStyle) {
    EXPECT_EQ(NewlineText(kUnix), "\n");
    EXPECT_EQ(NewlineText(kMacintosh), "\r");
    EXPECT_EQ(NewlineText(kDos), "\r\n");
    // A value with no break of its own gives empty text, not an error, though ConvertStream throws
    // for both of these as targets.
    EXPECT_EQ(NewlineText(-1), "");
    EXPECT_EQ(NewlineText(kAutoDetect), "");
}

// One input with every kind of break tells the styles apart.
TEST(ConvertStream, RunsTheConversionOfEachStyle) {
    const std::string input = "a\r\nb\rc\nd";
    struct Expectation {
        LineBreakStyle from, to;
        std::string output;
    };
    // From kUnix, only LF is replaced: the pair's CR stays, so kDos output has "\r\r\n" there.
    // kAutoDetect matches the kDos rows because the input's first break is a pair.
    const Expectation table[] = {
        {kUnix, kDos, "a\r\r\nb\rc\r\nd"},
        {kUnix, kMacintosh, "a\r\rb\rc\rd"},
        {kMacintosh, kUnix, "a\n\nb\nc\nd"},
        {kMacintosh, kDos, "a\r\n\nb\r\nc\nd"},
        {kDos, kUnix, "a\nb\rc\nd"},
        {kDos, kMacintosh, "a\rb\rc\nd"},
        {kAutoDetect, kUnix, "a\nb\rc\nd"},
        {kAutoDetect, kDos, input},
        {kAutoDetect, kMacintosh, "a\rb\rc\nd"},
        {kAnyBreak, kUnix, "a\nb\nc\nd"},
        {kAnyBreak, kDos, "a\r\nb\r\nc\r\nd"},
        {kAnyBreak, kMacintosh, "a\rb\rc\rd"},
    };
    for (const auto& [from, to, output] : table) {
        TMemoryStream in, out;
        Fill(in, input);
        ConvertStream(in, out, from, to);
        EXPECT_EQ(out.View(), output) << "from " << from << " to " << to;
    }
}

class OutOfRangeStyles
    : public ::testing::TestWithParam<std::pair<LineBreakStyle, LineBreakStyle>> {};

TEST_P(OutOfRangeStyles, AreRejectedBeforeAnythingIsReadOrWritten) {
    const auto [from, to] = GetParam();
    ByteSource in("a\r\nb\n");
    LimitedSink out;
    EXPECT_THROW(ConvertStream(in, out, from, to), EArgumentError);
    EXPECT_EQ(in.Position(), 0u);
    EXPECT_TRUE(out.calls().empty());
}

// kAutoDetect is valid as a source but not as a target, and a source one past kAnyBreak is already
// refused.
INSTANTIATE_TEST_SUITE_P(Table, OutOfRangeStyles,
                         ::testing::Values(std::pair{-1, kDos}, std::pair{kAnyBreak + 1, kUnix},
                                           std::pair{kDos, -1}, std::pair{kUnix, kAutoDetect},
                                           std::pair{kAutoDetect, 3}, std::pair{-1, -1}));

}  // namespace
}  // namespace tarvelin::testing
