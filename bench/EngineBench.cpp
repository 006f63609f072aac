// Throughput of every conversion on in-memory text, against memcpy of the same data.
//
//   engine_bench [--size_mib=N] [--kernels=portable|sse2|avx2] [benchmark options]
//
// --kernels picks the implementation of the inner loops; by default the widest this machine runs.
//
// Each case reports bytes_per_second of input and `vs_memcpy`, its throughput divided by that of
// memcpy between the case's own input and output buffers, measured just before the case, so a
// change in the machine's load during the run does not skew the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "TypicalText.h"
#include "engine/convert/ConvertFile.h"
#include "engine/convert/KernelSet.h"
#include "engine/convert/LineBreakStyle.h"
#include "engine/convert/OrderedChunks.h"
#include "engine/convert/ParallelConvert.h"
#include "engine/io/MemoryStream.h"

namespace tarvelin::bench {
namespace {

std::size_t gSize = std::size_t{64} << 20;
std::size_t gChunkKiB = 0;

struct Style {
    LineBreakStyle index;
    const char* name;
};
constexpr Style kStyles[] = {{kUnix, "unix"}, {kMacintosh, "mac"}, {kDos, "dos"}};

const std::string& Text(LineBreakStyle style) {
    static const std::string texts[] = {TypicalText(gSize, NewlineText(kUnix)),
                                        TypicalText(gSize, NewlineText(kMacintosh)),
                                        TypicalText(gSize, NewlineText(kDos))};
    return texts[style];
}

// Times the loop itself, so memcpy's figures and the cases' come from the same clock.
class LoopTimer {
  public:
    LoopTimer() : start_(std::chrono::steady_clock::now()) {}
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

// Bytes per second of `work` on `bytes` bytes, over at least 50 ms.
template <class Work>
double RateOf(std::size_t bytes, const Work& work) {
    LoopTimer timer;
    int runs = 0;
    do {
        work();
        benchmark::ClobberMemory();
        ++runs;
    } while (runs < 3 || timer.Seconds() < 0.05);
    return static_cast<double>(bytes) * runs / timer.Seconds();
}

double MemcpyRate(const TMemoryStream& source, TMemoryStream& target, std::size_t bytes) {
    return RateOf(bytes, [&] {
        std::memcpy(target.Memory(), source.Memory(), bytes);
        benchmark::DoNotOptimize(target.Memory());
    });
}

// An input stream holding the text of `style` (its first `size` bytes), and an output with room
// for any conversion of it, every page touched so that neither memcpy nor a conversion pays for
// page faults in its loop.
struct Buffers {
    explicit Buffers(LineBreakStyle style, std::size_t limit = SIZE_MAX)
        : size(std::min(limit, Text(style).size())) {
        in.Write(Text(style).data(), size);
        out.SetSize(2 * size);
        std::memset(out.Memory(), 0, 2 * size);
    }
    std::size_t size;
    TMemoryStream in;
    TMemoryStream out;
};

double Report(benchmark::State& state, std::size_t bytes, const LoopTimer& timer) {
    const double total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    return total / timer.Seconds();
}

void Memcpy(benchmark::State& state) {
    Buffers buffers(kDos);
    LoopTimer timer;
    for (auto _ : state) {
        std::memcpy(buffers.out.Memory(), buffers.in.Memory(), buffers.size);
        benchmark::DoNotOptimize(buffers.out.Memory());
        benchmark::ClobberMemory();
    }
    Report(state, buffers.size, timer);
}

void Convert(benchmark::State& state, LineBreakStyle textStyle, LineBreakStyle from,
             LineBreakStyle to) {
    Buffers buffers(textStyle);
    const double memcpyRate = MemcpyRate(buffers.in, buffers.out, buffers.size);
    LoopTimer timer;
    for (auto _ : state) {
        buffers.in.SetPosition(0);
        buffers.out.SetSize(0);  // keeps the buffer: the loop measures the conversion alone
        ConvertStream(buffers.in, buffers.out, from, to);
        benchmark::DoNotOptimize(buffers.out.Memory());
        benchmark::ClobberMemory();
    }
    state.counters["vs_memcpy"] = Report(state, buffers.size, timer) / memcpyRate;
}

// ConvertInOrderedChunks with a sink that appends each chunk to the output, as a writer would.
void OrderedChunks(benchmark::State& state, LineBreakStyle from, LineBreakStyle to) {
    Buffers buffers(from);
    const double memcpyRate = MemcpyRate(buffers.in, buffers.out, buffers.size);
    const char* begin = buffers.in.Memory();
    ChunkOptions options;
    if (gChunkKiB != 0) options.chunkSize = gChunkKiB << 10;
    LoopTimer timer;
    for (auto _ : state) {
        char* dst = buffers.out.Memory();
        ConvertInOrderedChunks(
            begin, begin + buffers.size, from, to, DetectedBreak::None,
            [&dst](std::string_view chunk) {
                std::memcpy(dst, chunk.data(), chunk.size());
                dst += chunk.size();
            },
            options);
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.counters["vs_memcpy"] = Report(state, buffers.size, timer) / memcpyRate;
}

// DOS to Unix of `size` bytes on `threads` threads, or on as many as the engine chooses (kChosen),
// against one, each measured in the same run: where vs_one_thread passes 1, starting the threads
// pays.
constexpr unsigned kChosen = 0;

void ParallelGain(benchmark::State& state, std::size_t size, unsigned threads) {
    Buffers buffers(kDos, size);
    const auto convert = [&buffers] {
        buffers.in.SetPosition(0);
        buffers.out.SetSize(0);
        ConvertStream(buffers.in, buffers.out, kDos, kUnix);
        benchmark::DoNotOptimize(buffers.out.Memory());
    };
    const fast::ParallelLimits saved = fast::GetParallelLimits();
    fast::SetParallelLimits({SIZE_MAX, 0, 0});
    const double oneThread = RateOf(buffers.size, convert);
    fast::SetParallelLimits(threads == kChosen ? saved : fast::ParallelLimits{0, 0, threads});
    LoopTimer timer;
    for (auto _ : state) {
        convert();
        benchmark::ClobberMemory();
    }
    const double severalThreads = Report(state, buffers.size, timer);
    fast::SetParallelLimits(saved);
    state.counters["vs_one_thread"] = severalThreads / oneThread;
}

void RegisterAll() {
    benchmark::RegisterBenchmark("memcpy", Memcpy)->UseRealTime()->Unit(benchmark::kMillisecond);
    for (const Style& source : kStyles) {
        for (const Style& target : kStyles) {
            const std::string name = std::string(source.name) + "_to_" + target.name;
            benchmark::RegisterBenchmark(name.c_str(), Convert, source.index, source.index,
                                         target.index)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const Style& text : kStyles) {
        for (const Style& target : kStyles) {
            const std::string name = std::string("auto(") + text.name + ")_to_" + target.name;
            benchmark::RegisterBenchmark(name.c_str(), Convert, text.index, kAutoDetect,
                                         target.index)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Every break of any kind to the target: the text of one style, as a git filter sees most
    // files, to each target.
    for (const Style& text : kStyles) {
        for (const Style& target : kStyles) {
            const std::string name = std::string("any(") + text.name + ")_to_" + target.name;
            benchmark::RegisterBenchmark(name.c_str(), Convert, text.index, kAnyBreak, target.index)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const unsigned threads : {2u, 4u, 8u, kChosen}) {
        for (std::size_t kib = 256; kib <= std::size_t{64} << 10; kib *= 2) {
            const std::string name =
                "parallel_gain/" + std::to_string(kib) + "KiB/threads:" +
                (threads == kChosen ? std::string("chosen") : std::to_string(threads));
            benchmark::RegisterBenchmark(name.c_str(), ParallelGain, kib << 10, threads)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const auto& [from, to] :
         {std::pair{kStyles[2], kStyles[0]}, std::pair{kStyles[0], kStyles[2]}}) {
        const std::string name = std::string("ordered_chunks/") + from.name + "_to_" + to.name;
        benchmark::RegisterBenchmark(name.c_str(), OrderedChunks, from.index, to.index)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void UseKernels(std::string_view name) {
    for (const fast::KernelSet set : fast::kKernelSets) {
        if (fast::KernelSetName(set) == name) return fast::UseKernelSet(set);
    }
    throw std::invalid_argument("unknown kernel set " + std::string(name));
}

// Takes this program's own flags out of the arguments before the benchmark library sees them.
void ParseFlags(int& argc, char** argv) {
    constexpr std::string_view kSize = "--size_mib=";
    constexpr std::string_view kKernels = "--kernels=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with(kSize)) {
            gSize = std::strtoull(argv[i] + kSize.size(), nullptr, 10) << 20;
        } else if (arg.starts_with("--chunk_kib=")) {
            gChunkKiB = std::strtoull(argv[i] + 12, nullptr, 10);
        } else if (arg.starts_with(kKernels)) {
            UseKernels(arg.substr(kKernels.size()));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::AddCustomContext("kernels",
                                std::string(fast::KernelSetName(fast::ActiveKernelSet())));
}

}  // namespace
}  // namespace tarvelin::bench

int main(int argc, char** argv) {
    tarvelin::bench::ParseFlags(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tarvelin::bench::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
