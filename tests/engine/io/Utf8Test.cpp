/*
 * Checks Utf8SequenceLength and IsUtf8 against the same byte strings, so that the two cannot
 * disagree on what is well formed. A table of short inputs, valid and broken, feeds one
 * parameterized test that looks at offset 0. A separate test asks for lengths at offsets inside a
 * longer text and at its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/io/Utf8.h"

namespace tarvelin {
namespace {

struct SequenceCase {
    const char* label;
    std::string bytes;
    // 0 stands for "no well-formed sequence here", a length that no valid one has.
    std::size_t length;  // of the sequence at the first byte
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.label; }

class Utf8Sequence : public testing::TestWithParam<SequenceCase> {};

TEST_P(Utf8Sequence, IsWellFormedOrHasNoLength) {
    const SequenceCase& c = GetParam();
    EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.length) << testing::PrintToString(c.bytes);
    // Holds only because no case has bytes after a valid sequence: "\xE6\x97" gives 0 against a
    // size of 2, so IsUtf8 must say false. A case such as "ab" (length 1, size 2) would wrongly
    // expect false.
    EXPECT_EQ(IsUtf8(c.bytes), c.length == c.bytes.size()) << testing::PrintToString(c.bytes);
}

// The NUL is built by count, since a literal would end at its first zero byte and give an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Sequence,
    testing::Values(SequenceCase{"Ascii", "a", 1}, SequenceCase{"Nul", std::string(1, '\0'), 1},
                    SequenceCase{"TwoBytes", "\xC3\xA9", 2},
                    SequenceCase{"LowestTwoBytes", "\xC2\x80", 2},
                    SequenceCase{"OverlongTwoBytes", "\xC1\xBF", 0},
                    SequenceCase{"ThreeBytes", "\xE6\x97\xA5", 3},
                    SequenceCase{"OverlongThreeBytes", "\xE0\x9F\xBF", 0},
                    SequenceCase{"LastBeforeTheSurrogates", "\xED\x9F\xBF", 3},
                    SequenceCase{"Surrogate", "\xED\xA0\x80", 0},
                    SequenceCase{"FourBytes", "\xF0\x9F\x98\x80", 4},
                    SequenceCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0},
                    SequenceCase{"LastCodePoint", "\xF4\x8F\xBF\xBF", 4},
                    SequenceCase{"BeyondTheLastCodePoint", "\xF4\x90\x80\x80", 0},
                    SequenceCase{"LeadThatCannotLead", "\xF5\x80\x80\x80", 0},
                    SequenceCase{"ContinuationFirst", "\x80", 0},
                    SequenceCase{"CutShort", "\xE6\x97", 0},
                    SequenceCase{"CutByAnAsciiByte",
                                 "\xE6\x97"
                                 "a",
                                 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(Utf8, SequencesAreFoundWhereTheyStartAndNotPastTheEnd) {
    // One, two and three bytes long, the sequences start at offsets 0, 1 and 3; the size is 6.
    const std::string text = "a\xC3\xA9\xE6\x97\xA5";
    EXPECT_EQ(Utf8SequenceLength(text, 1), 2u);
    EXPECT_EQ(Utf8SequenceLength(text, 2), 0u) << "the middle of a sequence";
    EXPECT_EQ(Utf8SequenceLength(text, 3), 3u);
    EXPECT_EQ(Utf8SequenceLength(text, text.size()), 0u);
    EXPECT_TRUE(IsUtf8(text));
    EXPECT_TRUE(IsUtf8(""));
    EXPECT_FALSE(IsUtf8(text + "\xff"));
}

}  // namespace
}  // namespace tarvelin
