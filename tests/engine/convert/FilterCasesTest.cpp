/*
 * Checks line break conversion against one table of literal inputs and expected outputs, so that
 * the different ways of running a conversion are held to the same bytes. The table is walked three
 * times: in a plain loop over byte-wise streams, as a parameterized test on memory streams, and as
 * a parameterized test that reads and converts in small pieces. The two parameterized tests cross
 * the table with the kernel sets. The last one takes only the rows whose newline text belongs to a
 * target style, because it passes a style where the others pass the text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "TestStreams.h"

namespace tarvelin::testing {
namespace {

using namespace std::string_literals;

struct FilterCase {
    // Becomes part of a gtest name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    Conversion conversion;
    std::string input;
    // The text written for a converted break. It can have any length: the table also uses four
    // bytes and none.
    std::string newline;
    std::string expected;
};

// These short names say which break is looked for; what replaces it is the row's newline.
constexpr auto LF = Conversion::FromLF;
constexpr auto CR = Conversion::FromCR;
constexpr auto CRLF = Conversion::FromCRLF;
constexpr auto Auto = Conversion::AutoDetect;
constexpr auto Any = Conversion::FromAny;

// Inputs holding a NUL need the s suffix: from a plain literal, std::string would stop at the
// first NUL and lose the rest. Two rows worth tracing: in CRBeforePairCopied the first CR has no
// LF behind it and is copied, while the second forms a pair and becomes LF, so CR CR LF gives CR
// LF. In AutoDetectsSpreadCRLF a CR and a later LF select CRLF although they are not adjacent, and
// since no pair exists the text stays as it was.
const FilterCase kCases[] = {
    {"EmptyFromLF", LF, "", "\r\n", ""},
    {"EmptyFromCR", CR, "", "\n", ""},
    {"EmptyFromCRLF", CRLF, "", "\n", ""},
    {"EmptyAuto", Auto, "", "\r\n", ""},
    {"NoLFCopied", LF, "a\rb", "\r\n", "a\rb"},
    {"NoCRCopied", CR, "a\nb", "\r\n", "a\nb"},
    {"NoPairCopied", CRLF, "a\nb\rc", "\n", "a\nb\rc"},
    {"FromLFIgnoresNeighbouringCR", LF, "a\r\nb", "\r\n", "a\r\r\nb"},
    {"FromCRReplacesEveryCR", CR, "a\rb\r", "\n", "a\nb\n"},
    {"FromCRKeepsLF", CR, "a\n\r", "\r\n", "a\n\r\n"},
    {"PairReplaced", CRLF, "a\r\nb", "\n", "a\nb"},
    {"PairToCR", CRLF, "a\r\nb\r", "\r", "a\rb\r"},
    {"HeldCRWrittenAtEnd", CRLF, "a\r", "\n", "a\r"},
    {"LoneCRBeforeData", CRLF, "a\rb", "\n", "a\rb"},
    {"CRBeforePairCopied", CRLF, "\r\r\n", "\n", "\r\n"},
    {"TwoCRsAtEnd", CRLF, "\r\r", "\n", "\r\r"},
    {"LoneLFCopied", CRLF, "\nx", "\r", "\nx"},
    {"ConsecutivePairs", CRLF, "a\r\n\r\n", "\n", "a\n\n"},
    {"NulAndHighBytesFromLF", LF, "\0\xff\n\x80"s, "\r", "\0\xff\r\x80"s},
    {"NulAndHighBytesFromCR", CR, "\x80\r\0"s, "\r\n", "\x80\r\n\0"s},
    {"NulAndHighBytesFromCRLF", CRLF, "\0\r\n\xff\r"s, "\r", "\0\r\xff\r"s},
    {"LFToLFIsCopy", LF, "a\nb\r\n\r", "\n", "a\nb\r\n\r"},
    {"CRToCRIsCopy", CR, "a\rb\r\n\n", "\r", "a\rb\r\n\n"},
    {"PairToPairIsCopy", CRLF, "a\r\r\n\n\r", "\r\n", "a\r\r\n\n\r"},
    {"AutoNoBreakCopied", Auto, "abc", "\n", "abc"},
    {"AutoSingleCRAtEndCopied", Auto, "a\r", "\n", "a\r"},
    {"AutoSingleCRCopied", Auto, "a\rb", "\r\n", "a\rb"},
    {"AutoDetectsCR", Auto, "a\rb\rc", "\n", "a\nb\nc"},
    {"AutoDetectsSpreadCRLF", Auto, "a\rb\nc", "\n", "a\rb\nc"},
    {"AutoDetectsLFFirst", Auto, "\n\r\n", "\r\n", "\r\n\r\r\n"},
    {"AutoDosToDosCopied", Auto, "a\r\nb\r\n\r", "\r\n", "a\r\nb\r\n\r"},
    {"AutoUnixToUnixCopied", Auto, "a\nb\n\r", "\n", "a\nb\n\r"},
    {"AutoLeadingPair", Auto, "\r\na\n", "\n", "\na\n"},
    {"AutoMixedFollowsFirstBreak", Auto, "a\nb\r\nc\rd", "\r", "a\rb\r\rc\rd"},
    {"AutoMacToDos", Auto, "a\rb\r", "\r\n", "a\r\nb\r\n"},
    {"EmptyFromAny", Any, "", "\r\n", ""},
    {"AnyMixedToDosGainsNoDoubledCR", Any, "x\ny\r\nz\n", "\r\n", "x\r\ny\r\nz\r\n"},
    {"AnyMixedToUnix", Any, "a\r\nb\rc\nd", "\n", "a\nb\nc\nd"},
    {"AnyMixedToMac", Any, "a\r\nb\rc\nd", "\r", "a\rb\rc\rd"},
    {"AnyLFCRIsTwoBreaks", Any, "\n\r", "\r\n", "\r\n\r\n"},
    {"AnyCRCRLFIsTwoBreaks", Any, "\r\r\n", "\n", "\n\n"},
    {"AnyLoneCRAtEnd", Any, "a\r", "\r\n", "a\r\n"},
    {"AnyLeadingLFToDos", Any, "\nx", "\r\n", "\r\nx"},
    {"AnyDosToDosIsCopy", Any, "a\r\nb\r\n", "\r\n", "a\r\nb\r\n"},
    {"AnyRunsOfCR", Any, "\r\r\r\n\n", "\n", "\n\n\n\n"},
    {"AnyNulAndHighBytes", Any, "\0\r\xff\n\x80"s, "\r\n", "\0\r\n\xff\r\n\x80"s},
    {"AnyToLongText", Any, "a\rb\r\nc\n", "<br>", "a<br>b<br>c<br>"},
    {"AnyToEmptyText", Any, "a\r\nb\r\n\r", "", "ab"},
};

// Test names and failure messages show the case name, not the struct's bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

TEST(FilterCases, ReferenceGivesExpectedBytesReadingOneByteAtATime) {
    for (const FilterCase& c : kCases) {
        ByteSource in(c.input);
        LimitedSink out;
        Dispatching(c.conversion)(in, out, c.newline);
        EXPECT_EQ(out.accepted(), c.expected) << c.name;
        // Correct output is not enough: the input must also be left at its end.
        EXPECT_EQ(in.Position(), c.input.size()) << c.name;
        // The read size is bounded only for conversions with a fixed source break; Auto Detect
        // rows are checked for output and position alone.
        if (c.conversion != Conversion::AutoDetect) {
            EXPECT_LE(in.largestRead(), 1u) << c.name;
        }
    }
}

// The same table on memory streams, through the fast path of each kernel set: each case alone,
// and between runs of plain bytes (which every conversion copies) that put it at every offset of
// the vector loops' blocks, so that the vector code sees it too and not only the byte loops.
class FastFilterCases : public OnEveryKernelSet<std::tuple<FilterCase, fast::KernelSet>> {};

TEST_P(FastFilterCases, GivesExpectedBytesAndConsumesInput) {
    // Picked by type, which compiles only while FilterCase occurs once in the tuple.
    const FilterCase& c = std::get<FilterCase>(GetParam());
    // Padding both sides of the expected text alike is valid because x is no break and cannot
    // complete a pair or change what Auto Detect decides.
    const auto check = [&c](std::size_t before, std::size_t after) {
        const std::string head(before, 'x'), tail(after, 'x');
        const std::string input = head + c.input + tail;
        const std::string expected = head + c.expected + tail;
        TMemoryStream in, out;
        Fill(in, input);
        Dispatching(c.conversion)(in, out, c.newline);
        EXPECT_EQ(out.View(), expected) << before << " plain bytes before";
        EXPECT_EQ(in.Position(), input.size());
        EXPECT_EQ(out.Position(), expected.size());
    };
    check(0, 0);
    // The 71 successive offsets reach every position within a 64-byte block. The tail also means
    // that a case ending in CR is now settled by a following byte, where the call above settles it
    // by the end of input.
    for (std::size_t before = 0; before <= 70; ++before) check(before, 100);
}

INSTANTIATE_TEST_SUITE_P(Table, FastFilterCases,
                         ::testing::Combine(::testing::ValuesIn(kCases), kEveryKernelSet),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::string(fast::KernelSetName(std::get<1>(info.param)));
                         });

// The same table the way a file goes: read in pieces (into the reader's room, as from a file, or
// handed out from memory), Auto Detect deciding across them, converted in ordered chunks on the
// caller's thread and on three, cut at every offset of the case.
// Only the cases whose newline is a target style's: a file is converted to one of those.
std::optional<LineBreakStyle> TargetStyleOf(const FilterCase& c) {
    for (LineBreakStyle to = kUnix; to <= kDos; ++to)
        if (NewlineText(to) == c.newline) return to;
    // Rows such as AnyToLongText and AnyToEmptyText end here, as no style has their newline.
    return std::nullopt;
}

std::vector<FilterCase> CasesWithATargetStyle() {
    std::vector<FilterCase> cases;
    for (const FilterCase& c : kCases)
        if (TargetStyleOf(c)) cases.push_back(c);
    return cases;
}

// Must be instantiated only with rows that have a target style, since the test dereferences the
// optional without checking it.
class PieceFilterCases : public OnEveryKernelSet<std::tuple<FilterCase, fast::KernelSet>> {};

TEST_P(PieceFilterCases, GivesExpectedBytesReadInPieces) {
    const FilterCase& c = std::get<FilterCase>(GetParam());
    // The cast relies on both enumerations listing their values in the same order; reordering one
    // would run rows under the wrong source style.
    const LineBreakStyle from = static_cast<LineBreakStyle>(c.conversion);  // in the same order
    const LineBreakStyle to = *TargetStyleOf(c);
    // Shifts the case against the cuts. With chunks of two, the pair in "a\r\nb" lies across the
    // first nominal cut; one x in front moves it between two cuts.
    for (const std::size_t before : {0, 1, 2}) {
        const std::string input = std::string(before, 'x') + c.input;
        const std::string expected = std::string(before, 'x') + c.expected;
        const MemoryInput inMemory(input);
        const CopyingInput copied(input);
        // The casts give the list one element type; two different pointer types would not deduce.
        for (const ChunkInput* pieces :
             {static_cast<const ChunkInput*>(&inMemory), static_cast<const ChunkInput*>(&copied)}) {
            for (std::size_t chunkSize = 1; chunkSize <= 4; ++chunkSize) {
                // The expected text depends on neither chunk size nor thread count, so all 48 runs
                // of a row must agree.
                for (const unsigned threads : {1u, 3u}) {
                    EXPECT_EQ(ConvertInPieces(*pieces, from, to, chunkSize, threads), expected)
                        << before << " plain bytes before, "
                        << (pieces == &copied ? "copied" : "in memory") << ", chunks of "
                        << chunkSize << " on " << threads << " threads";
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PieceFilterCases,
                         ::testing::Combine(::testing::ValuesIn(CasesWithATargetStyle()),
                                            kEveryKernelSet),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::string(fast::KernelSetName(std::get<1>(info.param)));
                         });

}  // namespace
}  // namespace tarvelin::testing
