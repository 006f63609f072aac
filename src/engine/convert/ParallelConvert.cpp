#include "ParallelConvert.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <vector>

#include "AutoDetect.h"
#include "ByteScan.h"
#include "engine/io/ThreadPool.h"
#include "engine/io/UsableCpus.h"

namespace tarvelin::fast {

namespace {

// The threads must have enough input to make up for starting them, which costs far more under
// Wine than natively. Measured with engine_bench's parallel_gain cases (DOS to Unix on 2, 4 and
// 8 threads against one in the same run) and its conversions on all cores against one core
// (figures in docs/benchmarks.md):
#if defined(_WIN32)
// under Wine a thread start costs about 1.3 ms, 25 times the native cost, but the threads come
// from the pool, started once per process: with them 8 threads convert 64 MiB in 1.6 times one
// thread's speed, 4 threads break even at 32 MiB, and below that none pay. So from 64 MiB, on
// all of them (at least 8 MiB per thread).
constexpr ParallelLimits kMeasuredLimits{std::size_t{64} << 20, std::size_t{8} << 20, 0};
#else
// natively a thread start costs about 50 us; 4 or 8 threads pay from 4 MiB, 2 only from 8 MiB.
constexpr ParallelLimits kMeasuredLimits{std::size_t{4} << 20, 0, 0};
#endif
// Beyond eight chunks memory bandwidth, not the cores, is the limit.
constexpr unsigned kMostChunks = 8;

ParallelLimits gLimits = kMeasuredLimits;

// What std::latch does; the MinGW runtime's std::latch at times misses its wake-up and hangs.
class Latch {
  public:
    explicit Latch(std::size_t count) : count_(count) {}
    void CountDown() {
        bool last;
        {
            const std::lock_guard lock(mutex_);
            last = --count_ == 0;
        }
        if (last) opened_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return count_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    std::size_t count_;
};

// Cut points of [begin, end) into `count` near-equal chunks; split[i] to split[i + 1] is chunk i.
// For pairs a cut never follows a CR, so no pair is cut and the chunk after it does not start
// with the second half of one.
std::vector<const char*> SplitPoints(const char* begin, const char* end, std::size_t count,
                                     bool pair) {
    const auto length = static_cast<std::size_t>(end - begin);
    std::vector<const char*> split(count + 1, end);
    split[0] = begin;
    for (std::size_t i = 1; i < count; ++i) {
        const char* at = std::max(begin + length / count * i, split[i - 1]);
        if (pair) {
            while (at < end && at > begin && at[-1] == '\r') ++at;
        }
        split[i] = at;
    }
    return split;
}

// Occurrences in [p, end) of the break byte, or of CR LF pairs. Each compare yields -1 for a hit
// in every byte lane; up to 255 of them are summed per lane before the lanes are added up.
std::size_t CountBreaks(const char* p, const char* end, const BreakChange& change) {
    std::size_t count = 0;
#if TARVELIN_SSE2
    constexpr std::size_t kRounds = 255;
    while (scan::UseVectors() && static_cast<std::size_t>(end - p) > scan::kChunk) {
        const std::size_t chunks =
            std::min((static_cast<std::size_t>(end - p) - 1) / scan::kChunk, kRounds);
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t i = 0; i < chunks; ++i, p += scan::kChunk) {
            __m128i hit = scan::Equal(scan::Load(p), change.byte);
            if (change.pair) hit = _mm_and_si128(hit, scan::Equal(scan::Load(p + 1), '\n'));
            lanes = _mm_sub_epi8(lanes, hit);
        }
        // Two sums of eight lanes, each small enough for 32 bits (and 32-bit targets).
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; p < end; ++p) {
        if (*p == change.byte && (!change.pair || (end - p >= 2 && p[1] == '\n'))) ++count;
    }
    return count;
}

// How many bytes the conversion of [begin, end) gives.
std::size_t OutputSize(const char* begin, const char* end, const BreakChange& change) {
    const auto length = static_cast<std::size_t>(end - begin);
    if (change.any) {
        const LineBreakCounts counts = CountLineBreaks({begin, length});
        return length - 2 * counts.crlf - counts.lf - counts.cr +
               change.newlineSize * (counts.crlf + counts.lf + counts.cr);
    }
    const std::size_t breakSize = change.pair ? 2 : 1;
    if (change.newlineSize == breakSize) return length;
    const std::size_t breaks = CountBreaks(begin, end, change);
    return change.newlineSize > breakSize ? length + breaks * (change.newlineSize - breakSize)
                                          : length - breaks * (breakSize - change.newlineSize);
}

}  // namespace

bool ConvertInParallel(TMemoryStream& in, TMemoryStream& out, const BreakChange& change,
                       const RangeConverter& convert) {
    const auto start = static_cast<std::size_t>(in.Position());
    const auto length = static_cast<std::size_t>(in.Size()) - start;
    if (out.Position() != out.Size()) return false;
    const std::size_t count = ParallelThreads(length);
    if (count < 2) return false;

    const char* begin = in.Memory() + start;
    const std::vector<const char*> split = SplitPoints(begin, begin + length, count, change.pair);
    const auto outStart = static_cast<std::size_t>(out.Position());
    // Each thread counts its chunk, waits until the output has room for all of them, and then
    // converts its chunk into its place: one thread start per chunk, since starting them is
    // what costs most on small inputs.
    std::vector<std::size_t> offset(count + 1, 0);
    Latch counted(count);
    Latch placed(1);
    char* dst = nullptr;  // set, or left null when the room cannot be had, before `placed` opens
    const auto countChunk = [&](std::size_t i) {
        offset[i + 1] = OutputSize(split[i], split[i + 1], change);
        counted.CountDown();
    };
    const auto convertChunk = [&](std::size_t i) {
        if (dst != nullptr) convert(split[i], split[i + 1], dst + offset[i]);
    };

    // The chunks that get no thread are done on the caller's, with the first.
    TaskGroup helpers;
    std::size_t started = 1;
    for (; started < count; ++started) {
        const bool running = helpers.Start([&, i = started] {
            countChunk(i);
            placed.Wait();
            convertChunk(i);
        });
        if (!running) break;
    }
    for (std::size_t i = started; i < count; ++i) countChunk(i);
    countChunk(0);
    counted.Wait();
    for (std::size_t i = 0; i < count; ++i) offset[i + 1] += offset[i];
    const std::size_t outEnd = outStart + offset[count];
    try {
        out.Reserve(outEnd);
    } catch (...) {
        placed.CountDown();  // the helpers find no room, convert nothing and end
        throw;
    }
    dst = out.Memory() + outStart;
    placed.CountDown();
    convertChunk(0);
    for (std::size_t i = started; i < count; ++i) convertChunk(i);
    helpers.Wait();

    out.SetSize(outEnd);
    out.SetPosition(outEnd);
    in.SetPosition(in.Size());
    return true;
}

unsigned ParallelThreads(std::size_t length) {
    if (length < gLimits.threshold) return 1;
    // Asked at each large conversion: the affinity may change while the program runs.
    const unsigned most =
        gLimits.maxChunks != 0 ? gLimits.maxChunks : std::min(UsableCpus(), kMostChunks);
    if (gLimits.chunkBytes == 0) return most;
    return static_cast<unsigned>(
        std::clamp<std::size_t>(length / gLimits.chunkBytes, std::min(2u, most), most));
}

ParallelLimits GetParallelLimits() { return gLimits; }

void SetParallelLimits(const ParallelLimits& limits) { gLimits = limits; }

}  // namespace tarvelin::fast
