// 10,000 small files through the window, through tarvelin-cli and through a plain conversion
// loop, in one run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "engine/convert/ConvertFile.h"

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

// The command-line tool on the whole list in one process; nothing when the tool built here
// does not convert (yet), which the missing output of the first file shows.
std::optional<double> RunCli(const std::vector<std::string>& files) {
    std::vector<std::string> arguments = {TARVELIN_CLI, "-f", "unix", "-t", "dos", "-q"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::filesystem::remove(TestModeName(files.front()));
    const auto start = Clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, TARVELIN_CLI, nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = Seconds(Clock::now() - start);
    const bool converted = std::filesystem::exists(TestModeName(files.front()));
    if (!converted) ConvertFile(files.front(), kUnix, kDos, [] { return true; });
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !converted) return std::nullopt;
    return seconds;
}

void BM_TenThousandFilesWindowVersusCli(benchmark::State& state) {
    BenchFolder folder;
    const std::vector<std::string> files = WriteSmallFiles(folder.Path(), 10000);
    BenchWindow window;
    window.Form().convertFrom.SetItemIndex(kUnix);
    for (const std::string& file : files) window.Form().fileList.Add(file);
    ConvertLoop(files);  // warms the page cache and creates every output once
    // The three ways alternate within each iteration, so that a busy machine slows all alike;
    // the figures are totals over the iterations.
    double windowTotal = 0, loopTotal = 0, cliTotal = 0;
    bool cliConverts = true;
    for (auto _ : state) {
        const auto start = Clock::now();
        window.RunToEnd();
        const double windowSeconds = Seconds(Clock::now() - start);
        state.SetIterationTime(windowSeconds);
        windowTotal += windowSeconds;
        loopTotal += ConvertLoop(files);
        const std::optional<double> cliSeconds = RunCli(files);
        cliConverts = cliConverts && cliSeconds.has_value();
        cliTotal += cliSeconds.value_or(0);
    }
    const auto perRun = [&](double total) {
        return benchmark::Counter(total, benchmark::Counter::kAvgIterations);
    };
    state.counters["window_s"] = perRun(windowTotal);
    state.counters["loop_s"] = perRun(loopTotal);
    state.counters["ratio_loop"] = windowTotal / loopTotal;
    if (cliConverts) {
        state.counters["cli_s"] = perRun(cliTotal);
        state.counters["ratio_cli"] = windowTotal / cliTotal;
    }
}
BENCHMARK(BM_TenThousandFilesWindowVersusCli)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvelin::bench

int main(int argc, char** argv) { return tarvelin::bench::RunBenchmarks(argc, argv); }
