#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "TestStreams.h"

namespace tarvelin::testing {
namespace {

using namespace std::string_literals;

struct FilterCase {
    const char* name;
    Conversion conversion;
    std::string input;
    std::string newline;
    std::string expected;
};

constexpr auto LF = Conversion::FromLF;
constexpr auto CR = Conversion::FromCR;
constexpr auto CRLF = Conversion::FromCRLF;
constexpr auto Auto = Conversion::AutoDetect;

// From CRLF, a CR is held until the next byte shows whether it starts a pair: in "\r\r\n" the
// first CR is copied and the second goes with the LF, giving "\r\n" for the newline "\n".
// Auto-detection only chooses the conversion, so "a\rb\nc" counts as CRLF and is still copied
// unchanged, having no adjacent pair. Inputs containing a NUL need the s suffix, since a plain
// literal would end at the NUL when made into a std::string.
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
};

enum class Path { Reference, Fast };

// Test names and failure messages show the case name, not the struct's bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class FilterCases : public ::testing::TestWithParam<std::tuple<FilterCase, Path>> {};

TEST_P(FilterCases, GivesExpectedBytesAndConsumesInput) {
    const auto& [c, path] = GetParam();
    const StreamFilter filter = Dispatching(c.conversion);
    if (path == Path::Reference) {
        ByteSource in(c.input);
        LimitedSink out;
        filter(in, out, c.newline);
        EXPECT_EQ(out.accepted(), c.expected);
        EXPECT_EQ(in.Position(), c.input.size());
        if (c.conversion != Conversion::AutoDetect) {
            EXPECT_LE(in.largestRead(), 1u);
        }
    } else {
        TMemoryStream in, out;
        Fill(in, c.input);
        filter(in, out, c.newline);
        EXPECT_EQ(out.View(), c.expected);
        EXPECT_EQ(in.Position(), c.input.size());
        EXPECT_EQ(out.Position(), c.expected.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FilterCases,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Path::Reference, Path::Fast)),
                         [](const auto& info) {
                             const Path path = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (path == Path::Reference ? "_Reference" : "_Fast");
                         });

}  // namespace
}  // namespace tarvelin::testing
