// What undo adds to painting: nothing per cell of a stroke (the step is
// recorded when the button comes up), and one comparison of the map with
// the history's copy per step. Measured on the empty maps of three sizes.
#include <benchmark/benchmark.h>

#include "bench/BenchMaps.h"
#include "model/MapHistory.h"

namespace {

const int kSizesUsed[] = {0, 1, 2};  // 60x40, 250x250, 1000x1000

// One painted cell, alternating forest and land on a row so that every
// call changes the map.
void PaintNext(CGameMap& map, int64_t i) {
    const int width = map.columns - 4;
    const int x = map.left + 2 + static_cast<int>(i % width);
    map.SetCellCode(x, 0, (i / width) % 2 ? kLand : kForest);
}

void BM_PaintCell(benchmark::State& state) {
    auto map = bench::NewEmptyMap(bench::kSizes[state.range(0)]);
    int64_t i = 0;
    for (auto _ : state) PaintNext(*map, i++);
    state.SetLabel(bench::kSizes[state.range(0)].label);
}

void BM_PaintCellAsAStep(benchmark::State& state) {
    auto map = bench::NewEmptyMap(bench::kSizes[state.range(0)]);
    CMapHistory history;
    history.Reset(*map, true);
    int64_t i = 0;
    for (auto _ : state) {
        PaintNext(*map, i++);
        benchmark::DoNotOptimize(history.Commit(*map, "Paint Forest"));
    }
    state.SetLabel(bench::kSizes[state.range(0)].label);
}

void BM_UndoRedoPaintedCell(benchmark::State& state) {
    auto map = bench::NewEmptyMap(bench::kSizes[state.range(0)]);
    CMapHistory history;
    history.Reset(*map, true);
    PaintNext(*map, 0);
    history.Commit(*map, "Paint Forest");
    for (auto _ : state) {
        history.Undo(*map);
        history.Redo(*map);
    }
    state.SetLabel(bench::kSizes[state.range(0)].label);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int s : kSizesUsed) b->Arg(s);
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_PaintCell)->Apply(Sizes);
BENCHMARK(BM_PaintCellAsAStep)->Apply(Sizes);
BENCHMARK(BM_UndoRedoPaintedCell)->Apply(Sizes);

}  // namespace
