#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TestStreams.h"
#include "engine/convert/ParallelConvert.h"

namespace tarvelin::testing {
namespace {

// Lets small inputs take the parallel path, cut into `chunks` pieces.
class ParallelLimitsOverride {
  public:
    explicit ParallelLimitsOverride(unsigned chunks) : saved_(fast::GetParallelLimits()) {
        fast::SetParallelLimits({0, 0, chunks});
    }
    ~ParallelLimitsOverride() { fast::SetParallelLimits(saved_); }
    ParallelLimitsOverride(const ParallelLimitsOverride&) = delete;
    ParallelLimitsOverride& operator=(const ParallelLimitsOverride&) = delete;

  private:
    fast::ParallelLimits saved_;
};

void ExpectSameAsReference(const std::string& input, std::size_t inputStart = 0,
                           const std::string& preload = {}, std::size_t outputStart = 0) {
    for (const Conversion c : kConversions) {
        for (const std::string& newline : kNewlines) {
            const Outcome fast =
                Run(Dispatching(c), input, inputStart, preload, outputStart, newline);
            const Outcome slow =
                Run(Reference(c), input, inputStart, preload, outputStart, newline);
            ASSERT_EQ(fast, slow) << Name(c) << " newline size " << newline.size() << " input size "
                                  << input.size() << " from " << inputStart;
        }
    }
}

// Random bytes, with CR and LF in every pattern around the places the input is cut at.
std::string InputWithBreaksAtCuts(std::mt19937& rng, std::size_t length, unsigned chunks) {
    static constexpr char kAlphabet[] = {'a', '\r', '\n', '\0', '\xff'};
    const bool sparse = rng() % 2 == 0;  // long runs without breaks, for the block scan
    std::string bytes(length, 'a');
    for (char& b : bytes) {
        if (!sparse || rng() % 16 == 0) b = kAlphabet[rng() % 5];
    }
    for (unsigned i = 1; i < chunks; ++i) {
        const std::size_t cut = length / chunks * i;
        for (std::size_t at = cut >= 3 ? cut - 3 : 0; at < std::min(cut + 3, length); ++at) {
            bytes[at] = "\r\na"[rng() % 3];
        }
    }
    return bytes;
}

class ParallelPath : public OnEveryKernelSet<> {};

TEST_P(ParallelPath, MatchesReferenceWithBreaksAroundEveryCut) {
    std::mt19937 rng(1729);
    for (const unsigned chunks : {2u, 3u, 8u}) {
        const ParallelLimitsOverride limits(chunks);
        for (int round = 0; round < 150; ++round) {
            // Short chunks go through the exact tail only; long ones also through the kernel.
            const std::size_t length = round % 3 == 0 ? rng() % 64 : rng() % (chunks * 900);
            ExpectSameAsReference(InputWithBreaksAtCuts(rng, length, chunks));
        }
    }
}

TEST_P(ParallelPath, MatchesReferenceFromInputMiddleAndAfterOutputContent) {
    std::mt19937 rng(99);
    const ParallelLimitsOverride limits(4);
    for (int round = 0; round < 100; ++round) {
        const std::string input = InputWithBreaksAtCuts(rng, rng() % 3000, 4);
        const std::string preload = InputWithBreaksAtCuts(rng, rng() % 100, 1);
        const std::size_t inputStart = rng() % (input.size() + 1);
        // The output's end, where the chunks are written in place, or its middle.
        const std::size_t outputStart =
            round % 2 == 0 ? preload.size() : rng() % (preload.size() + 1);
        ExpectSameAsReference(input, inputStart, preload, outputStart);
    }
}

// A run of CRs over a cut moves the cut past the whole run, up to the input's end.
TEST_P(ParallelPath, CarriageReturnRunsOverCutsStayWhole) {
    const ParallelLimitsOverride limits(8);
    for (const std::size_t length : {16u, 40u, 1000u, 40000u}) {
        ExpectSameAsReference(std::string(length, '\r'));
        ExpectSameAsReference(std::string(length - 1, '\r') + "\n");
        std::string runs;
        while (runs.size() < length) runs += std::string(runs.size() % 7 + 1, '\r') + "\nab";
        ExpectSameAsReference(runs);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ParallelPath, kEveryKernelSet, KernelSetTestName);

}  // namespace
}  // namespace tarvelin::testing
