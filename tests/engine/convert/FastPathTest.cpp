/*
 * Holds the dispatching filters to the reference ones: both convert the same bytes with each
 * newline text, and output and final stream positions must agree. Random inputs cover dense and
 * sparse breaks and starts in mid-stream, while a separate test moves one CR LF pair across window
 * and block edges and checks literal results. Every test repeats for each kernel set.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TestStreams.h"
#include "engine/convert/FastFilters.h"

namespace tarvelin::testing {
namespace {

// A failed ASSERT returns from this helper only, so the caller's loops go on to the next
// conversion or round.
void ExpectSameAsReference(Conversion c, const std::string& input, std::size_t inputStart = 0,
                           const std::string& preload = {}, std::size_t outputStart = 0) {
    for (const std::string& newline : kNewlines) {
        const Outcome fast = Run(Dispatching(c), input, inputStart, preload, outputStart, newline);
        const Outcome slow = Run(Reference(c), input, inputStart, preload, outputStart, newline);
        ASSERT_EQ(fast.output, slow.output) << Name(c) << " newline size " << newline.size();
        ASSERT_EQ(fast.inputPosition, slow.inputPosition) << Name(c);
        ASSERT_EQ(fast.outputPosition, slow.outputPosition) << Name(c);
    }
}

std::string RandomBytes(std::mt19937& rng, std::size_t length) {
    static constexpr char kAlphabet[] = {'a', '\r', '\n', '\0', '\xff'};
    // Both bounds are inclusive and must match the five entries of kAlphabet.
    std::uniform_int_distribution<int> pick(0, 4);
    std::string bytes(length, 'a');
    for (char& b : bytes) b = kAlphabet[pick(rng)];
    return bytes;
}

class FastPath : public OnEveryKernelSet<> {};

TEST_P(FastPath, MatchesReferenceOnRandomInput) {
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<std::size_t> shortLength(0, 200);
    std::uniform_int_distribution<std::size_t> longLength(200, 3000);
    for (int round = 0; round < 1500; ++round) {
        // One round in ten takes a long input, 200 to 3000 bytes.
        const std::size_t length = round % 10 == 0 ? longLength(rng) : shortLength(rng);
        const std::string input = RandomBytes(rng, length);
        // Mostly plain text, so the block scan also sees long runs without any break.
        std::string sparse = input;
        // A byte survives one time in eight and two of the five letters are breaks, so about one
        // byte in twenty is CR or LF.
        for (char& b : sparse)
            if (rng() % 8 != 0) b = 'a';
        for (const Conversion c : kConversions) {
            ExpectSameAsReference(c, input);
            ExpectSameAsReference(c, sparse);
        }
    }
}

TEST_P(FastPath, MatchesReferenceFromInputMiddleIntoOutputMiddle) {
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        const std::string input = RandomBytes(rng, rng() % 400);
        const std::string preload = RandomBytes(rng, rng() % 300);
        // The + 1 lets a start fall at the very end, and keeps the divisor from being zero when
        // the input is empty.
        const std::size_t inputStart = rng() % (input.size() + 1);
        const std::size_t outputStart = rng() % (preload.size() + 1);
        for (const Conversion c : kConversions)
            ExpectSameAsReference(c, input, inputStart, preload, outputStart);
    }
}

std::string Convert(StreamFilter filter, const std::string& input, std::string_view newline) {
    TMemoryStream in, out;
    Fill(in, input);
    filter(in, out, newline);
    return std::string(out.View());
}

// A pair split across the fast path's scan windows or output blocks must still be seen whole.
TEST_P(FastPath, PairStraddlingWindowOrBlockEdgeIsReplaced) {
    struct Span {
        std::size_t length, first, last;
    };
    // Every offset of a short input crosses the scan windows and the tail; the long input puts
    // the pair on both sides of the first block edge.
    const Span spans[] = {{300, 0, 298},
                          {fast::kBlockSize + 100, fast::kBlockSize - 70, fast::kBlockSize + 70}};
    for (const Span& span : spans) {
        std::string input(span.length, 'x');
        // The pair takes two bytes, so last may be at most length - 2: in the 300-byte span, 298
        // fills bytes 298 and 299.
        for (std::size_t at = span.first; at <= span.last; ++at) {
            input[at] = '\r';
            input[at + 1] = '\n';
            const std::string head = input.substr(0, at);
            const std::string tail = input.substr(at + 2);
            ASSERT_EQ(Convert(ConvertFromCRLF, input, "\n"), head + "\n" + tail) << "at " << at;
            // Only the LF is replaced here, so the pair's own CR stays in front of the new CR LF.
            ASSERT_EQ(Convert(ConvertFromLF, input, "\r\n"), head + "\r\r\n" + tail) << "at " << at;
            // Restores plain text, so that the next offset again has exactly one pair.
            input[at] = input[at + 1] = 'x';
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastPath, kEveryKernelSet, KernelSetTestName);

}  // namespace
}  // namespace tarvelin::testing
