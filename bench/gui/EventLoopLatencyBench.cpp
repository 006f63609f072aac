// How long the window's event loop keeps an event waiting while a 1 GiB file converts.
#include <benchmark/benchmark.h>

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "BenchWindow.h"

namespace tarvelin::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Writes 64-byte lines in blocks of 1 MiB, so the size is rounded up to whole blocks: 1 GiB takes
// 1024 writes.
std::string WriteUnixFile(const std::string& path, std::size_t size) {
    std::string line(63, 'x');
    line += '\n';
    std::string block;
    while (block.size() < (1u << 20)) block += line;
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < size; written += block.size())
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return path;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

void BM_EventLoopLatencyDuring1GiBConversion(benchmark::State& state) {
    BenchFolder folder;
    const std::string file = WriteUnixFile(folder.Path() + "/big.txt", std::size_t{1} << 30);
    BenchWindow window;
    // Lives on the main thread, so the queued calls run there and waitsMs needs no lock.
    QObject receiver;
    for (auto _ : state) {
        window.Form().fileList.Clear();
        window.Form().fileList.Add(file);
        // A probe thread posts a time-stamped event every 2 ms; the main thread notes how long
        // each one waited before its loop ran it.
        std::vector<double> waitsMs;
        std::atomic<bool> probing{true};
        std::thread probe([&] {
            // The probe does not wait for its events to run, so a stalled loop collects several of
            // them, each with its own posting time.
            while (probing) {
                const auto posted = Clock::now();
                QMetaObject::invokeMethod(
                    &receiver,
                    [&waitsMs, posted] {
                        waitsMs.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - posted)
                                .count());
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const auto start = Clock::now();
        window.RunToEnd();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        probing = false;
        probe.join();
        // Runs the events still queued when the loop ended. They refer to waitsMs, which dies with
        // this iteration, and only after the join can no more be posted.
        QCoreApplication::processEvents();
        state.counters["p50_ms"] = Percentile(waitsMs, 0.50);
        state.counters["p99_ms"] = Percentile(waitsMs, 0.99);
        state.counters["max_ms"] = Percentile(waitsMs, 1.0);
        state.counters["probes"] = static_cast<double>(waitsMs.size());
    }
}
BENCHMARK(BM_EventLoopLatencyDuring1GiBConversion)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvelin::bench

int main(int argc, char** argv) { return tarvelin::bench::RunBenchmarks(argc, argv); }
