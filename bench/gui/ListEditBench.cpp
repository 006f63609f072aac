// Deleting many selected entries of the file list at once: every entry selected (Ctrl+A), and
// every other one of fewer. Run it with a screen reader's bus and without, to compare
// (bench/list_delete.sh, docs/benchmarks.md).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <chrono>
#include <vector>

#include "BenchWindow.h"
#include "window/qt/QtListBox.h"

namespace tarvelin::bench {
namespace {

// Each iteration fills the list anew, selects rows, times only the deletion and then empties the
// list. The second argument is the step between selected rows.
void BM_DeleteSelected(benchmark::State& state) {
    BenchWindow window;
    // The cast gives access to the Qt selection and model; a list of another type throws
    // std::bad_cast here.
    auto& list = dynamic_cast<QtListBox&>(window.Form().fileList);
    const auto entries = static_cast<std::size_t>(state.range(0));
    const int every = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < entries; ++i)
            names.push_back("/data/folder/file-" + std::to_string(i) + ".txt");
        list.AddStrings(names);
        if (every == 1) {
            list.selectAll();
        } else {
            // Collected first and applied in one call, so the selection changes once; 2000 entries
            // with step 2 give rows 0, 2, ... 1998, 1000 ranges.
            QItemSelection chosen;
            for (int row = 0; row < list.model()->rowCount(); row += every)
                chosen.select(list.model()->index(row, 0), list.model()->index(row, 0));
            list.selectionModel()->select(chosen, QItemSelectionModel::Select);
        }
        // Handles events still queued from filling and selecting, which would otherwise count
        // towards the deletion.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        window.Form().deleteButtonClick();
        // Inside the timed span, so work the deletion posts to the event loop counts too.
        QCoreApplication::processEvents();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        // With step 2, half the rows outlive the deletion and would add to the next iteration's
        // list.
        window.Form().clearAllButtonClick();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
// Manual time makes the reported figure the one given to SetIterationTime.
BENCHMARK(BM_DeleteSelected)
    ->ArgNames({"entries", "every"})
    ->Args({100000, 1})
    ->Args({2000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tarvelin::bench

int main(int argc, char** argv) { return tarvelin::bench::RunBenchmarks(argc, argv); }
