// Costs of the dominion computations on generated maps of three sizes: the
// whole sequence of commands a designer runs on a new map, and each command
// alone on the map state it meets in that sequence.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>

#include "bench/BenchMaps.h"
#include "compute/Validity.h"

namespace {

constexpr int kSeed = 1;

// The map of one size at each stage of the pipeline, built once per size.
struct Stages {
    bench::MapInfo info;
    std::unique_ptr<CGameMap> fresh;        // cities placed, nothing computed
    std::unique_ptr<CGameMap> cityAreas;    // after the City Areas command
    std::unique_ptr<CGameMap> villages;     // after Place Villages
    std::unique_ptr<CGameMap> villageAreas; // after Calculate Village Areas
    std::string failure;                    // the first step's failure, if any
};

const Stages& StagesFor(const benchmark::State& state) {
    const int size = static_cast<int>(state.range(0)), family = static_cast<int>(state.range(1));
    static std::array<std::unique_ptr<Stages>, bench::kFamilyCount * bench::kSizeCount> cache;
    std::unique_ptr<Stages>& s = cache[family * bench::kSizeCount + size];
    if (s) return *s;
    s = std::make_unique<Stages>();
    s->fresh = bench::MakeFamilyMap(family, bench::kSizes[size], kSeed, &s->info);
    std::string error;
    auto next = bench::CloneMap(*s->fresh);
    // The tiled maps come with their city areas laid out.
    if (family != bench::kTiledFamily && !bench::RunCityAreas(*next, &error)) {
        s->failure = "City Areas: " + error;
        return *s;
    }
    s->cityAreas = bench::CloneMap(*next);
    if (!bench::RunPlaceVillages(*next, &error)) {
        s->failure = "Place Villages: " + error;
        return *s;
    }
    s->villages = bench::CloneMap(*next);
    if (!bench::RunVillageAreas(*next, &error)) {
        s->failure = "Village Areas: " + error;
        return *s;
    }
    s->villageAreas = std::move(next);
    return *s;
}

void Label(benchmark::State& state, const Stages& s) {
    state.SetLabel(std::string(bench::kSizes[state.range(0)].label) + " " + bench::kFamilies[state.range(1)]);
    state.counters["cities"] = s.info.citiesPlaced;
    state.counters["land"] = s.info.passable;
}

// A failing step is timed all the same (the wait for its message is a cost
// too); the failure shows in the label and the "failed" counter.
void MarkFailed(benchmark::State& state, const std::string& error) {
    state.counters["failed"] = 1;
    state.SetLabel(std::string(bench::kSizes[state.range(0)].label) + " " + bench::kFamilies[state.range(1)] +
                   " FAILED: " + error);
}

// Runs `step` on a copy of `input`, timing only the step.
template <typename Step>
void TimeStep(benchmark::State& state, const CGameMap* input, const std::string& missing, Step step) {
    if (!input) {
        state.SkipWithError(("input state not reached: " + missing).c_str());
        return;
    }
    auto work = bench::CloneMap(*input);
    std::string error;
    int failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::CopyMapState(*input, *work);
        state.ResumeTiming();
        if (!step(*work, &error)) failed = 1;
    }
    if (failed) MarkFailed(state, error);
}

void BM_Pipeline(benchmark::State& state) {
    if (state.range(1) == bench::kTiledFamily) {
        state.SkipWithError("the tiled maps' city areas are laid out, not computed");
        return;
    }
    const Stages& s = StagesFor(state);
    Label(state, s);
    auto work = bench::CloneMap(*s.fresh);
    std::string error;
    int failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::CopyMapState(*s.fresh, *work);
        state.ResumeTiming();
        // The editor offers no later command once one fails; the check runs
        // in any case, as a designer would run it.
        if (!bench::RunCityAreas(*work, &error) || !bench::RunPlaceVillages(*work, &error) ||
            !bench::RunVillageAreas(*work, &error))
            failed = 1;
        benchmark::DoNotOptimize(CheckValidity(*work, nullptr));
    }
    if (failed) MarkFailed(state, error);
}

void BM_CityAreasCommand(benchmark::State& state) {
    const Stages& s = StagesFor(state);
    Label(state, s);
    TimeStep(state, s.fresh.get(), s.failure, bench::RunCityAreas);
}

// On the tiled maps: the City Areas command on land whose cities sit evenly
// spaced (their laid-out areas are recomputed).
//
// The allocation without the improvement passes, to tell their shares apart.
void BM_CalcCityAreas(benchmark::State& state) {
    const Stages& s = StagesFor(state);
    Label(state, s);
    TimeStep(state, s.fresh.get(), s.failure, bench::RunCalcCityAreasOnly);
}

void BM_PlaceVillages(benchmark::State& state) {
    const Stages& s = StagesFor(state);
    Label(state, s);
    TimeStep(state, s.cityAreas.get(), s.failure, bench::RunPlaceVillages);
}

void BM_VillageAreas(benchmark::State& state) {
    const Stages& s = StagesFor(state);
    Label(state, s);
    TimeStep(state, s.villages.get(), s.failure, bench::RunVillageAreas);
}

// On the finished map, or on the last state reached (the check's cost
// hardly depends on what it finds); the label names a partial state.
void BM_CheckValidity(benchmark::State& state) {
    const Stages& s = StagesFor(state);
    Label(state, s);
    const CGameMap* input = s.villageAreas ? s.villageAreas.get()
                            : s.villages   ? s.villages.get()
                            : s.cityAreas  ? s.cityAreas.get()
                                           : s.fresh.get();
    if (input != s.villageAreas.get())
        state.SetLabel(std::string(bench::kSizes[state.range(0)].label) + " " + bench::kFamilies[state.range(1)] +
                       " (partial map: " + s.failure + ")");
    std::string report;
    for (auto _ : state) {
        report.clear();
        benchmark::DoNotOptimize(CheckValidity(*input, &report));
    }
}

// Arguments: index into bench::kSizes, index into bench::kFamilies.
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "land"});
    for (int family = 0; family < bench::kFamilyCount; ++family)
        for (int i = 0; i < bench::kSizeCount; ++i) b->Args({i, family});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Pipeline)->Apply(Sizes);
BENCHMARK(BM_CityAreasCommand)->Apply(Sizes);
BENCHMARK(BM_CalcCityAreas)->Apply(Sizes);
BENCHMARK(BM_PlaceVillages)->Apply(Sizes);
BENCHMARK(BM_VillageAreas)->Apply(Sizes);
BENCHMARK(BM_CheckValidity)->Apply(Sizes);

}  // namespace
