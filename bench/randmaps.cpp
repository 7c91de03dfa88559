// Costs of the random-map steps: the plain land generator and the one with
// "Land in one piece", and Place Cities on land in one piece, at the sizes
// of the dominion benchmarks. Seed 1 throughout.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "generate/LandGenerator.h"
#include "generate/PlaceCities.h"
#include "generate/Random.h"
#include "model/GameMap.h"

namespace {

struct Size {
    const char* label;
    int columns, rows, cities;
};
const Size kSizes[] = {{"60x40", 60, 40, 24}, {"250x250", 250, 250, 400}, {"1000x1000", 1000, 1000, 1000}};

std::unique_ptr<CGameMap> NewMap(const Size& s) {
    auto map = std::make_unique<CGameMap>(s.columns, s.rows, -(s.columns / 2), -(s.rows / 2), s.cities,
                                          3 * s.cities, 3, 21, 10);
    map->name = "Untitled";
    map->hasName = true;
    return map;
}

// Argument 0: size; argument 1: 1 for land in one piece.
void BM_LandGenerator(benchmark::State& state) {
    const Size& s = kSizes[state.range(0)];
    const bool oneMass = state.range(1) != 0;
    int ok = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = NewMap(s);
        SeedRandom(1);
        state.ResumeTiming();
        ok = CLandGenerator(*map, nullptr, oneMass).Generate();
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(s.label) + (oneMass ? " one mass" : " plain"));
    state.counters["ok"] = ok;
}
BENCHMARK(BM_LandGenerator)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_PlaceCities(benchmark::State& state) {
    const Size& s = kSizes[state.range(0)];
    auto land = NewMap(s);
    SeedRandom(1);
    CLandGenerator(*land, nullptr, true).Generate();
    int ok = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = NewMap(s);
        map->cells = land->cells;
        state.ResumeTiming();
        ok = PlaceCities(*map, nullptr);
        state.PauseTiming();
        map.reset();
        state.ResumeTiming();
    }
    state.SetLabel(s.label);
    state.counters["ok"] = ok;
}
BENCHMARK(BM_PlaceCities)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
