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
#include "model/MapParams.h"

namespace {

struct Size {
    const char* label;
    int columns, rows, cities;
};
const Size kSizes[] = {{"60x40", 60, 40, 24}, {"250x250", 250, 250, 400}, {"1000x1000", 1000, 1000, 1000}};

std::unique_ptr<CGameMap> UntitledMap(const Size& s) {
    auto map = NewMap({.columns = s.columns, .rows = s.rows, .maxCities = s.cities, .maxVillages = 3 * s.cities});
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
        auto map = UntitledMap(s);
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
    auto land = UntitledMap(s);
    SeedRandom(1);
    CLandGenerator(*land, nullptr, true).Generate();
    int ok = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto map = UntitledMap(s);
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
