// View with 300 selected entries, as the window makes the request: the registered text editor
// looked up once and handed every entry, against one request (with its own lookup) per entry.
// The time is what the window's thread spends; the editor itself is a script that notes its
// arguments and ends.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/FakeDesktop.h"
#include "window/system/Shell.h"

namespace {

using tarvelin::ShellOpen;
using tarvelin::SW_SHOW;

// Made before any lookup, so that GLib reads the fake desktop's folders, not the user's.
const tarvelin::test::FakeDesktop desktop;

std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    entries.reserve(300);
    for (int i = 0; i < 300; ++i) entries.push_back("/data/entry " + std::to_string(i) + ".txt");
    return entries;
}

void WaitForEditor(benchmark::State& state, std::size_t starts) {
    state.PauseTiming();
    desktop.WaitForStarts(starts);
    desktop.ForgetStarts();
    state.ResumeTiming();
}

void AllSelectedInOneRequest(benchmark::State& state) {
    const auto entries = Entries();
    for (auto _ : state) {
        ShellOpen("notepad.exe", entries, "", SW_SHOW);
        WaitForEditor(state, 1);
    }
}
BENCHMARK(AllSelectedInOneRequest)->Unit(benchmark::kMillisecond);

void OneRequestPerEntry(benchmark::State& state) {
    const auto entries = Entries();
    for (auto _ : state) {
        for (const std::string& entry : entries) ShellOpen("notepad.exe", entry, "", SW_SHOW);
        WaitForEditor(state, entries.size());
    }
}
BENCHMARK(OneRequestPerEntry)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
