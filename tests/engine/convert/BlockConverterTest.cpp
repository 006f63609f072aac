#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestStreams.h"
#include "engine/convert/BlockConverter.h"
#include "engine/convert/ConvertFile.h"
#include "engine/io/Exceptions.h"
#include "engine/io/MemoryStream.h"

namespace tarvelin {
namespace {

// What one whole conversion of `input` gives, by the byte-at-a-time rules.
std::string Whole(const std::string& input, LineBreakStyle from, LineBreakStyle to) {
    TMemoryStream in, out;
    in.Write(input.data(), input.size());
    in.SetPosition(0);
    ConvertStream(in, out, from, to);
    return std::string(out.View());
}

// The same input handed over in the blocks that `cuts` (ascending offsets) mark.
std::string InBlocks(const std::string& input, LineBreakStyle from, LineBreakStyle to,
                     const std::vector<std::size_t>& cuts) {
    BlockConverter converter = MakeBlockConverter(from, to, DetectLineBreak(input));
    std::string out;
    std::size_t start = 0;
    const auto feed = [&](std::size_t end) {
        std::vector<char> room(BlockConverter::MaxOutput(end - start));
        char* stop = converter.Convert(input.data() + start, input.data() + end, room.data());
        out.append(room.data(), stop);
        start = end;
    };
    for (const std::size_t cut : cuts) feed(cut);
    feed(input.size());
    char tail[2];
    out.append(tail, converter.Finish(tail));
    return out;
}

TEST(BlockConverter, PairCutBetweenItsCRAndItsLFIsStillOnePair) {
    struct Case {
        std::string input;
        std::size_t cut;
    };
    const Case cases[] = {{"a\r\nb", 2}, {"\r\n", 1}, {"a\r", 2}, {"\r\r\n", 1},
                          {"\r\r\n", 2}, {"a\rb", 2}, {"\r", 1},  {"\n\r", 1}};
    for (const Case& c : cases)
        for (LineBreakStyle from = 0; from <= kAnyBreak; ++from)
            for (LineBreakStyle to = 0; to <= kDos; ++to)
                EXPECT_EQ(InBlocks(c.input, from, to, {c.cut}), Whole(c.input, from, to))
                    << "from " << from << " to " << to << " cut at " << c.cut;
}

class BlockConverterOn : public testing::OnEveryKernelSet<> {};

TEST_P(BlockConverterOn, AnyCutsGiveTheWholeConversion) {
    std::mt19937 rng(4711);
    static constexpr char kAlphabet[] = {'a', '\r', '\n', '\0'};
    for (int round = 0; round < 400; ++round) {
        // Some inputs long enough for the vector loops, which leave the last 256 bytes alone.
        std::string input(rng() % (round % 10 == 0 ? 3000 : 300), 'a');
        for (char& b : input) b = kAlphabet[rng() % 4];
        std::vector<std::size_t> cuts;
        for (std::size_t at = 0; at < input.size(); at += 1 + rng() % (round % 10 == 0 ? 700 : 40))
            cuts.push_back(at);
        for (LineBreakStyle from = 0; from <= kAnyBreak; ++from)
            for (LineBreakStyle to = 0; to <= kDos; ++to)
                ASSERT_EQ(InBlocks(input, from, to, cuts), Whole(input, from, to))
                    << "from " << from << " to " << to << " round " << round;
    }
}

TEST(BlockConverter, RefusesStylesOutOfRange) {
    EXPECT_THROW(MakeBlockConverter(kAnyBreak + 1, kDos), EArgumentError);
    EXPECT_THROW(MakeBlockConverter(kUnix, 3), EArgumentError);
    EXPECT_THROW(MakeBlockConverter(-1, kDos), EArgumentError);
}

INSTANTIATE_TEST_SUITE_P(Kernels, BlockConverterOn, testing::kEveryKernelSet,
                         testing::KernelSetTestName);

}  // namespace
}  // namespace tarvelin
