/*
 * Checks that the block-wise detector, counter and converter give the same answer as their
 * whole-text counterparts, however the input is cut into blocks. Short inputs are run through
 * every pair of cuts, long random ones through many cuts. The expected values come from
 * DetectLineBreak, CountLineBreaks and ConvertStream at run time, so a change in those moves the
 * expectation too. The last test instead spells out when output must appear.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cli/BlockCounter.h"
#include "cli/StreamConverter.h"
#include "engine/convert/BlockDetector.h"
#include "engine/convert/ConvertFile.h"
#include "engine/io/MemoryStream.h"

namespace tarvelin::cli {
namespace {

std::string Whole(const std::string& input, LineBreakStyle from, LineBreakStyle to) {
    // The reference result: the rewind lets the conversion read the input from its first byte, and
    // the result is copied out because the view's stream ends with this function.
    TMemoryStream in, out;
    in.Write(input.data(), input.size());
    in.SetPosition(0);
    ConvertStream(in, out, from, to);
    return std::string(out.View());
}

// The input cut at `cuts` (ascending offsets) into the blocks a pipe might deliver.
std::vector<std::string_view> Blocks(const std::string& input,
                                     const std::vector<std::size_t>& cuts) {
    // Gives one block more than there are cuts, empty ones included: "a\rb" cut at 1 and 1 becomes
    // "a", "" and "\rb". The blocks are views into the input, which must outlive them.
    std::vector<std::string_view> blocks;
    std::size_t start = 0;
    for (const std::size_t cut : cuts) {
        blocks.push_back(std::string_view(input).substr(start, cut - start));
        start = cut;
    }
    blocks.push_back(std::string_view(input).substr(start));
    return blocks;
}

// Where the deciding CR or LF, a CR LF pair or a long wait for the decision can fall on a cut.
const std::string kInputs[] = {"",           "abc",          "\r",         "\n",
                               "\r\n",       "a\rb",         "a\rb\rc",    "a\rb\nc",
                               "\n\r\n",     "\r\r\n",       "ab\r\ncd",   "x\r\r\r\n\n",
                               "a\rbcdef\r", "lone\rcr end", "\r\n\r\n\r", "\0\r\n\xff\r"};

template <typename Check>
void AtEveryPairOfCuts(Check check) {
    // Both cuts run from 0 to the size, and the second may equal the first, so empty blocks occur
    // at the start, in the middle and at the end. An input of 3 bytes gives 4 + 3 + 2 + 1 = 10
    // pairs.
    for (const std::string& input : kInputs)
        for (std::size_t first = 0; first <= input.size(); ++first)
            for (std::size_t second = first; second <= input.size(); ++second)
                check(input, std::vector<std::size_t>{first, second});
}

TEST(BlockDetector, DecidesAsTheWholeTextDoesWhereverItIsCut) {
    AtEveryPairOfCuts([](const std::string& input, const std::vector<std::size_t>& cuts) {
        BlockDetector detector;
        for (const auto block : Blocks(input, cuts)) detector.Feed(block);
        EXPECT_EQ(detector.Result(), DetectLineBreak(input))
            << testing::PrintToString(input) << " cut at " << cuts[0] << ", " << cuts[1];
    });
}

TEST(BlockCounter, CountsAsTheWholeTextDoesWhereverItIsCut) {
    AtEveryPairOfCuts([](const std::string& input, const std::vector<std::size_t>& cuts) {
        BlockCounter counter;
        for (const auto block : Blocks(input, cuts)) counter.Feed(block);
        EXPECT_EQ(counter.Counts(), CountLineBreaks(input))
            << testing::PrintToString(input) << " cut at " << cuts[0] << ", " << cuts[1];
    });
}

std::string Streamed(const std::string& input, LineBreakStyle from, LineBreakStyle to,
                     const std::vector<std::size_t>& cuts) {
    std::string out;
    StreamConverter converter(from, to, [&out](std::string_view bytes) {
        // The converter must never hand over an empty piece, even when it is fed an empty block.
        EXPECT_FALSE(bytes.empty());
        out += bytes;
    });
    for (const auto block : Blocks(input, cuts)) converter.Feed(block);
    // The output is complete only after this call, as the converter may hold bytes back until it
    // knows what follows them.
    converter.Finish();
    return out;
}

TEST(StreamConverter, GivesTheWholeConversionWhereverTheTextIsCut) {
    AtEveryPairOfCuts([](const std::string& input, const std::vector<std::size_t>& cuts) {
        // The loops rely on the numeric order of the styles: sources run up to kAnyBreak, targets
        // only up to kDos.
        for (LineBreakStyle from = kUnix; from <= kAnyBreak; ++from)
            for (LineBreakStyle to = kUnix; to <= kDos; ++to)
                EXPECT_EQ(Streamed(input, from, to, cuts), Whole(input, from, to))
                    << testing::PrintToString(input) << " from " << from << " to " << to
                    << " cut at " << cuts[0] << ", " << cuts[1];
    });
}

// Longer texts, many blocks, and a wait for the decision longer than a block.
TEST(StreamConverter, LongTextsInManyBlocks) {
    // The fixed seed gives the same texts and cuts on each run, so the round number in a failure
    // message is enough to find the case again.
    std::mt19937 rng(1203);
    static constexpr char kAlphabet[] = {'a', 'b', '\r', '\n'};
    for (int round = 0; round < 60; ++round) {
        std::string input(rng() % 5000, 'x');
        // Every third round draws from all four characters; the others leave out the last one, so
        // their texts have no LF at all.
        for (char& b : input) b = kAlphabet[rng() % (round % 3 == 0 ? 4 : 3)];
        // After the first CR comes more than a block of text without a break, so the converter has
        // to carry the undecided bytes across that whole stretch.
        if (round % 5 == 0)
            input = "head\r" + std::string(StreamConverter::kBlock + 7, 'w') + input;
        std::vector<std::size_t> cuts;
        // Steps of 1 to 900 keep the cuts ascending, as Blocks needs. A first cut at 0 gives an
        // empty first block, and an empty input gets no cut.
        for (std::size_t at = rng() % 300; at < input.size(); at += 1 + rng() % 900)
            cuts.push_back(at);
        for (LineBreakStyle to = kUnix; to <= kDos; ++to)
            ASSERT_EQ(Streamed(input, kAutoDetect, to, cuts), Whole(input, kAutoDetect, to))
                << "round " << round << " to " << to;
        ASSERT_EQ(Streamed(input, kDos, kUnix, cuts), Whole(input, kDos, kUnix));
    }
}

// Before the first CR every style reads the same bytes: they must not wait for the decision,
// or a text without any line break would be held whole.
TEST(StreamConverter, TextBeforeTheFirstCRIsNotHeldBack) {
    std::string out;
    StreamConverter converter(kAutoDetect, kUnix, [&out](std::string_view b) { out += b; });
    converter.Feed("no break here, ");
    EXPECT_EQ(out, "no break here, ");
    converter.Feed("still none\rand now");
    // The CR and all text behind it are held, since one CR with ordinary text after it has not
    // settled the style yet.
    EXPECT_EQ(out, "no break here, still none");
    converter.Feed(" a CR decides\r");
    // The second CR settles it: the held CR comes out as LF, followed by the waiting text, without
    // a call to Finish.
    EXPECT_EQ(out, "no break here, still none\nand now a CR decides\n");
    converter.Finish();
    // Nothing was left waiting, so Finish must not add or repeat anything.
    EXPECT_EQ(out, "no break here, still none\nand now a CR decides\n");
}

}  // namespace
}  // namespace tarvelin::cli
