// What each file costs the window apart from its conversion: one trip to the main thread,
// with and without the status line's immediate repaint.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "BenchWindow.h"
#include "worker/MainThread.h"

namespace tarvelin::bench {
namespace {

// Runs `calls` synchronised calls from a worker while the main thread runs its event loop.
double TripSeconds(int calls, const std::function<void()>& call) {
    std::atomic<bool> done{false};
    const auto start = std::chrono::steady_clock::now();
    std::thread worker([&] {
        for (int i = 0; i < calls; ++i) CurrentMainThreadDispatcher().RunOnMainThread(call);
        done = true;
    });
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done) loop.quit();
    });
    check.start(1);
    loop.exec();
    worker.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SynchronisedCall(benchmark::State& state) {
    BenchWindow window;
    const bool withStatus = state.range(0) != 0;
    int file = 0;
    for (auto _ : state) {
        state.SetIterationTime(TripSeconds(10000,
                                           [&] {
                                               if (withStatus)
                                                   window.Form().ShowStatusText(
                                                       "Processing /data/file" +
                                                       std::to_string(++file));
                                           }) /
                               10000);
    }
}
BENCHMARK(BM_SynchronisedCall)
    ->ArgName("status")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarvelin::bench

int main(int argc, char** argv) { return tarvelin::bench::RunBenchmarks(argc, argv); }
