#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <tuple>

#include "TestStreams.h"

namespace tarvelin::testing {
namespace {

using namespace std::string_literals;

struct DetectionCase {
    const char* name;
    std::string input;
    DetectedBreak expected;
    std::size_t bytesRead;  // up to and including the deciding byte, or all
};

const DetectionCase kDetections[] = {
    {"Empty", "", DetectedBreak::None, 0},
    {"NoBreak", "abc", DetectedBreak::None, 3},
    {"SingleCRAtEnd", "a\r", DetectedBreak::None, 2},
    {"SingleCR", "a\rb", DetectedBreak::None, 3},
    {"SecondCR", "a\rb\rc", DetectedBreak::CR, 4},
    {"LFAfterCRFarAway", "a\rb\nc", DetectedBreak::CRLF, 4},
    {"LFFirst", "\n\r\n", DetectedBreak::LF, 1},
    {"LeadingPair", "\r\n", DetectedBreak::CRLF, 2},
    {"LFBeyondScanWindows", std::string(100, 'x') + "\r" + std::string(100, '\0') + "\n",
     DetectedBreak::CRLF, 202},
    {"LongFileWithoutBreak", std::string(9000, '\xff'), DetectedBreak::None, 9000},
    {"LFLateInLongFile", std::string(5000, 'x') + "\n\r", DetectedBreak::LF, 5001},
};

// Test names and failure messages show the case name, not the struct's bytes.
void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

class Detection : public OnEveryKernelSet<std::tuple<DetectionCase, fast::KernelSet>> {};

TEST_P(Detection, FastAndByteWiseAgree) {
    const DetectionCase& c = std::get<DetectionCase>(GetParam());
    EXPECT_EQ(DetectLineBreak(std::string_view(c.input)), c.expected);

    ByteSource bytes(c.input);
    EXPECT_EQ(DetectLineBreak(bytes), c.expected);
    EXPECT_EQ(bytes.Position(), c.bytesRead);
    EXPECT_EQ(bytes.largestRead(), 1u);

    TMemoryStream memory;
    Fill(memory, c.input);
    EXPECT_EQ(DetectLineBreak(memory), c.expected);
    EXPECT_EQ(memory.Position(), c.bytesRead);
}

// A file's detection: its first piece fed first (cut anywhere), then read on in pieces of any
// size from where that ended, from memory and into the reader's room.
TEST_P(Detection, ReadOnInPiecesDecidesAsTheWhole) {
    const DetectionCase& c = std::get<DetectionCase>(GetParam());
    const MemoryInput inMemory(c.input);
    const CopyingInput copied(c.input);
    for (const ChunkInput* input :
         {static_cast<const ChunkInput*>(&inMemory), static_cast<const ChunkInput*>(&copied)}) {
        for (std::size_t head = 0; head <= std::min<std::size_t>(c.input.size(), 210); ++head) {
            for (const std::size_t pieceSize : {1, 2, 3, 100, 5000}) {
                BlockDetector detector;
                detector.Feed(std::string_view(c.input).substr(0, head));
                ASSERT_EQ(DetectOnwards(detector, *input, head, pieceSize), c.expected)
                    << "first piece " << head << " bytes, then pieces of " << pieceSize;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Detection,
                         ::testing::Combine(::testing::ValuesIn(kDetections), kEveryKernelSet),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::string(fast::KernelSetName(std::get<1>(info.param)));
                         });

class CountLineBreaksOn : public OnEveryKernelSet<> {};

TEST_P(CountLineBreaksOn, CountsPairsAndLoneBytes) {
    EXPECT_EQ(CountLineBreaks(""), (LineBreakCounts{0, 0, 0}));
    EXPECT_EQ(CountLineBreaks("a\r\nb"), (LineBreakCounts{1, 0, 0}));
    EXPECT_EQ(CountLineBreaks("\n\r"), (LineBreakCounts{0, 1, 1}));
    EXPECT_EQ(CountLineBreaks("\r\r\n\n"), (LineBreakCounts{1, 1, 1}));
    // The pair's CR ends one scan window and its LF starts the next.
    const std::string straddling = std::string(63, 'x') + "\r\n" + std::string(63, 'x') + "\r";
    EXPECT_EQ(CountLineBreaks(straddling), (LineBreakCounts{1, 0, 1}));
    // Every byte a hit, for far more windows than one byte lane can count before it is summed.
    EXPECT_EQ(CountLineBreaks(std::string(10001, '\n')), (LineBreakCounts{0, 10001, 0}));
    std::string pairs;
    for (int i = 0; i < 5000; ++i) pairs += "\r\n";
    EXPECT_EQ(CountLineBreaks(pairs + "\r"), (LineBreakCounts{5000, 0, 1}));
}

TEST_P(CountLineBreaksOn, MatchesByteWiseCountOnRandomInput) {
    std::mt19937 rng(99);
    const char alphabet[] = {'a', '\r', '\n', '\0'};
    for (int round = 0; round < 500; ++round) {
        std::string bytes(rng() % 700, 'a');
        for (char& b : bytes) b = alphabet[rng() % 4];
        ASSERT_EQ(CountLineBreaks(bytes), reference::CountLineBreaks(bytes)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, CountLineBreaksOn, kEveryKernelSet, KernelSetTestName);

}  // namespace
}  // namespace tarvelin::testing
