#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestStreams.h"
#include "engine/convert/OrderedChunks.h"
#include "engine/convert/ParallelConvert.h"
#include "engine/io/Exceptions.h"

namespace tarvelin::testing {
namespace {

std::string ReferenceConversion(const std::string& input, LineBreakStyle from, LineBreakStyle to) {
    const StreamFilter filters[] = {reference::ConvertFromLF, reference::ConvertFromCR,
                                    reference::ConvertFromCRLF, reference::ConvertAutoDetect,
                                    reference::ConvertFromAny};
    ByteSource in(input);
    LimitedSink out;
    filters[from](in, out, NewlineText(to));
    return out.accepted();
}

// What the sink saw: the chunks in the order given, the buffers they came in (bytes copied from
// the input come as they lie in it, in no buffer), and whether two calls ever overlapped.
struct Delivery {
    std::vector<std::string> chunks;
    std::set<const char*> buffers;
    bool overlapped = false;

    std::string Joined() const {
        std::string all;
        for (const std::string& chunk : chunks) all += chunk;
        return all;
    }
};

Delivery Deliver(const ChunkInput& input, std::string_view text, LineBreakStyle from,
                 LineBreakStyle to, const ChunkOptions& options) {
    Delivery delivery;
    std::atomic<int> inSink{0};
    std::mutex guard;  // only so that overlapping calls, should they come, do not race here
    ConvertInOrderedChunks(
        input, from, to, DetectLineBreak(text),
        [&](std::string_view chunk) {
            if (inSink.fetch_add(1) != 0) delivery.overlapped = true;
            {
                const std::lock_guard lock(guard);
                delivery.chunks.emplace_back(chunk);
                const bool inInput = chunk.data() >= text.data() &&
                                     chunk.data() + chunk.size() <= text.data() + text.size();
                if (!inInput) delivery.buffers.insert(chunk.data());
            }
            inSink.fetch_sub(1);
        },
        options);
    return delivery;
}

Delivery Deliver(const std::string& input, LineBreakStyle from, LineBreakStyle to,
                 const ChunkOptions& options) {
    return Deliver(MemoryInput(input), input, from, to, options);
}

// Random bytes with CR and LF in every pattern, many of them where the cuts fall.
std::string Text(std::mt19937& rng, std::size_t length) {
    static constexpr char kAlphabet[] = {'a', '\r', '\n', '\r', '\0', '\xff'};
    std::string bytes(length, 'a');
    const bool sparse = rng() % 2 == 0;  // long runs without breaks, for the vector loops
    for (char& b : bytes) {
        if (!sparse || rng() % 16 == 0) b = kAlphabet[rng() % 6];
    }
    return bytes;
}

class OrderedChunks : public OnEveryKernelSet<> {};

TEST_P(OrderedChunks, JoinedChunksAreTheWholeConversionInOrder) {
    std::mt19937 rng(31337);
    const std::size_t chunkSizes[] = {1, 2, 3, 17, 300, 1000};
    for (int round = 0; round < 40; ++round) {
        const std::string text = Text(rng, round % 4 == 0 ? rng() % 40 : rng() % 5000);
        for (const std::size_t chunkSize : chunkSizes) {
            // Up to a hundred chunks: enough for every handover between the threads.
            const std::string input = text.substr(0, 100 * chunkSize);
            for (LineBreakStyle from = kUnix; from <= kAnyBreak; ++from) {
                for (LineBreakStyle to = kUnix; to <= kDos; ++to) {
                    const std::string expected = ReferenceConversion(input, from, to);
                    for (const unsigned threads : {1u, 3u}) {
                        const Delivery d = Deliver(input, from, to, {chunkSize, threads});
                        ASSERT_EQ(d.Joined(), expected)
                            << "from " << from << " to " << to << ", chunks of " << chunkSize
                            << " on " << threads << " threads, round " << round;
                        ASSERT_FALSE(d.overlapped);
                        for (const std::string& chunk : d.chunks) ASSERT_FALSE(chunk.empty());
                        // One buffer per thread at most.
                        ASSERT_LE(d.buffers.size(), threads);
                    }
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, OrderedChunks, kEveryKernelSet, KernelSetTestName);

// A copy shows the cuts themselves: no chunk may end with the CR of a pair whose LF starts the
// next one, however the pairs and lone CRs fall on the cuts.
TEST(OrderedChunksCuts, NeverFallBetweenCRAndLF) {
    for (const std::string unit : {"\r\n", "a\r\n", "\r\r\n", "\r\n\r"}) {
        std::string input;
        while (input.size() < 200) input += unit;
        for (std::size_t chunkSize = 1; chunkSize <= 5; ++chunkSize) {
            const Delivery d = Deliver(input, kDos, kDos, {chunkSize, 2});
            ASSERT_EQ(d.Joined(), input);
            for (std::size_t i = 1; i < d.chunks.size(); ++i) {
                ASSERT_FALSE(d.chunks[i - 1].back() == '\r' && d.chunks[i].front() == '\n')
                    << "cut between CR and LF after chunk " << i - 1 << " of " << chunkSize;
            }
        }
    }
}

// Remembers the threads that read it. Its first read waits until a second thread reads too (or a
// generous deadline passes), so that a run on several threads shows them all.
class ThreadsReading final : public ChunkInput {
  public:
    ThreadsReading(std::string_view bytes, bool waitForASecond)
        : bytes_(bytes), waitForASecond_(waitForASecond) {}
    std::uint64_t ExpectedLength() const override { return bytes_.size(); }
    std::string_view Read(std::uint64_t offset, std::size_t size, char*) const override {
        std::unique_lock lock(mutex_);
        readers_.insert(std::this_thread::get_id());
        changed_.notify_all();
        if (offset == 0 && waitForASecond_)
            changed_.wait_for(lock, std::chrono::seconds(20), [&] { return readers_.size() > 1; });
        return MemoryInput(bytes_).Read(offset, size, nullptr);
    }
    std::size_t Readers() const {
        const std::lock_guard lock(mutex_);
        return readers_.size();
    }

  private:
    std::string_view bytes_;
    bool waitForASecond_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::set<std::thread::id> readers_;
};

TEST(OrderedChunksDefaults, ManyThreadsWhenLongEnoughAndNoneBelow) {
    const std::string input(5000, 'a');
    const fast::ParallelLimits saved = fast::GetParallelLimits();
    fast::SetParallelLimits({2000, 0, 3});
    const ThreadsReading longInput(input, true);
    const ThreadsReading shortInput(std::string_view(input).substr(0, 1999), false);
    const Delivery threaded = Deliver(longInput, input, kUnix, kDos, {100, 0});
    const Delivery single = Deliver(shortInput, input, kUnix, kDos, {100, 0});
    fast::SetParallelLimits(saved);
    EXPECT_EQ(threaded.Joined(), input);
    EXPECT_EQ(threaded.chunks.size(), 50u);
    EXPECT_GT(longInput.Readers(), 1u);
    EXPECT_LE(longInput.Readers(), 3u);
    EXPECT_LE(threaded.buffers.size(), 3u);
    EXPECT_EQ(shortInput.Readers(), 1u);
    EXPECT_EQ(single.buffers.size(), 1u);
}

TEST(OrderedChunksDefaults, EmptyInputCallsNoSink) {
    const std::string empty;
    for (const unsigned threads : {0u, 1u, 4u}) {
        EXPECT_TRUE(Deliver(empty, kDos, kUnix, {1, threads}).chunks.empty());
    }
}

TEST(OrderedChunksErrors, StylesOutOfRangeAreRefusedBeforeAnyChunk) {
    const std::string input = "a\r\nb";
    bool called = false;
    const ChunkSink sink = [&called](std::string_view) { called = true; };
    const char* begin = input.data();
    const char* end = begin + input.size();
    EXPECT_THROW(
        ConvertInOrderedChunks(begin, end, kAnyBreak + 1, kUnix, DetectedBreak::None, sink),
        EArgumentError);
    EXPECT_THROW(ConvertInOrderedChunks(begin, end, kDos, -1, DetectedBreak::None, sink),
                 EArgumentError);
    EXPECT_FALSE(called);
}

// The sink's error reaches the caller, no chunk follows it, and the workers are gone when the
// call returns (the sanitizer builds see any that still touch the input or the sink).
TEST(OrderedChunksErrors, SinkThatThrowsStopsTheWorkers) {
    struct SinkFull : std::runtime_error {
        SinkFull() : std::runtime_error("full") {}
    };
    auto input = std::make_unique<std::string>(200000, 'a');
    for (std::size_t i = 0; i < input->size(); i += 7) (*input)[i] = '\n';
    for (const unsigned threads : {1u, 2u, 8u}) {
        for (const int failAt : {0, 3, 40}) {
            int calls = 0;
            const auto sink = [&](std::string_view) {
                if (calls++ == failAt) throw SinkFull();
            };
            EXPECT_THROW(ConvertInOrderedChunks(input->data(), input->data() + input->size(), kUnix,
                                                kDos, DetectedBreak::None, sink, {64, threads}),
                         SinkFull);
            EXPECT_EQ(calls, failAt + 1) << threads << " threads";
        }
    }
    input.reset();
}

}  // namespace
}  // namespace tarvelin::testing
