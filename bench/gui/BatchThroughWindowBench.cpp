// 10,000 small files through the window and through a plain conversion loop, in one run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "convert/ConvertFile.h"

namespace tarvelin::bench {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> WriteSmallFiles(const std::string& folder, int count) {
    std::string content;
    for (int line = 0; line < 8; ++line) content += "a line of a small text file\n";
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(folder + "/file" + std::to_string(i) + ".txt");
        std::ofstream(files.back(), std::ios::binary) << content;
    }
    return files;
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// The headless conversion of the same list: what the command-line tool does per file.
double ConvertLoop(const std::vector<std::string>& files) {
    const auto start = Clock::now();
    for (const std::string& file : files) ConvertFile(file, kUnix, kDos, [] { return true; });
    return Seconds(Clock::now() - start);
}

void BM_TenThousandFilesWindowVersusLoop(benchmark::State& state) {
    BenchFolder folder;
    const std::vector<std::string> files = WriteSmallFiles(folder.Path(), 10000);
    BenchWindow window;
    window.Form().convertFrom->SetItemIndex(kUnix);
    for (const std::string& file : files) window.Form().AppendFile(file);
    ConvertLoop(files);  // warms the page cache and creates every output once
    for (auto _ : state) {
        const auto start = Clock::now();
        window.RunToEnd();
        const double windowSeconds = Seconds(Clock::now() - start);
        const double loopSeconds = ConvertLoop(files);
        state.SetIterationTime(windowSeconds);
        state.counters["window_s"] = windowSeconds;
        state.counters["loop_s"] = loopSeconds;
        state.counters["ratio"] = windowSeconds / loopSeconds;
    }
}
BENCHMARK(BM_TenThousandFilesWindowVersusLoop)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvelin::bench

int main(int argc, char** argv) { return tarvelin::bench::RunBenchmarks(argc, argv); }
