// Throughput of every conversion on in-memory text, against memcpy of the same data.
//
//   engine_bench [--size_mib=N] [benchmark options]
//
// Each case reports bytes_per_second of input and `vs_memcpy`, its throughput divided by that of
// memcpy measured in the same run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "TypicalText.h"
#include "convert/ConvertFile.h"
#include "convert/LineBreakStyle.h"
#include "platform/MemoryStream.h"

namespace tarvelin::bench {
namespace {

std::size_t gSize = std::size_t{64} << 20;
double gMemcpyBytesPerSecond = 0;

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

// Times the loop itself, so memcpy's figure and the ratios come from the same clock.
class LoopTimer {
  public:
    LoopTimer() : start_(std::chrono::steady_clock::now()) {}
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_;
};

// Returns the loop's throughput and reports it with its ratio to memcpy's.
double Report(benchmark::State& state, std::size_t bytes, const LoopTimer& timer) {
    const double total = static_cast<double>(bytes) * static_cast<double>(state.iterations());
    const double bytesPerSecond = total / timer.Seconds();
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    if (gMemcpyBytesPerSecond > 0)
        state.counters["vs_memcpy"] = bytesPerSecond / gMemcpyBytesPerSecond;
    return bytesPerSecond;
}

// Source and target are memory streams like the conversions', so both get the same kind of pages.
void Memcpy(benchmark::State& state) {
    const std::string& text = Text(kDos);
    TMemoryStream source, target;
    source.Write(text.data(), text.size());
    target.SetSize(text.size());
    std::memset(target.Memory(), 0, text.size());  // touch every page before timing
    LoopTimer timer;
    for (auto _ : state) {
        std::memcpy(target.Memory(), source.Memory(), text.size());
        benchmark::DoNotOptimize(target.Memory());
        benchmark::ClobberMemory();
    }
    gMemcpyBytesPerSecond = 0;
    gMemcpyBytesPerSecond = Report(state, text.size(), timer);
}

void Convert(benchmark::State& state, LineBreakStyle textStyle, LineBreakStyle from,
             LineBreakStyle to) {
    const std::string& text = Text(textStyle);
    TMemoryStream in;
    in.Write(text.data(), text.size());
    // The output is reused, as memcpy's target is: both measure the copy, not page faults.
    TMemoryStream out;
    out.Reserve(2 * text.size());
    LoopTimer timer;
    for (auto _ : state) {
        in.SetPosition(0);
        out.SetSize(0);
        ConvertStream(in, out, from, to);
        benchmark::DoNotOptimize(out.Memory());
        benchmark::ClobberMemory();
    }
    Report(state, text.size(), timer);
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
}

// Takes --size_mib=N out of the arguments before the benchmark library sees them.
void ParseSize(int& argc, char** argv) {
    constexpr std::string_view kFlag = "--size_mib=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, kFlag.size()) == kFlag) {
            gSize = std::strtoull(argv[i] + kFlag.size(), nullptr, 10) << 20;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

}  // namespace
}  // namespace tarvelin::bench

int main(int argc, char** argv) {
    tarvelin::bench::ParseSize(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tarvelin::bench::RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
