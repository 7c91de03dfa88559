// The dominion pipeline on generated land: each step alone and the whole
// chain (city areas with their improvement passes, village placement,
// village areas, validity check), for the default map and two large ones.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "compute/CityAreasCommand.h"
#include "tests/compute/PipelineMaps.h"

namespace {

struct Size {
    int columns, rows, cities;
    uint32_t seed;
};
// Fixed seeds; the default map's seed is one whose pipeline runs to its end.
const Size kSizes[] = {{60, 40, 24, 1}, {250, 250, 400, 1}, {1000, 1000, 1000, 1}};

std::unique_ptr<CGameMap> Clone(const CGameMap& m) {
    auto c = std::make_unique<CGameMap>(m.columns, m.rows, m.left, m.bottom, m.maxCities, m.maxVillages,
                                        m.villPerCity, m.areaPerCity, m.areaPerVill);
    c->cells = m.cells;
    c->cities = m.cities;
    c->villages = m.villages;
    c->cityCount = m.cityCount;
    c->villageCount = m.villageCount;
    c->name = m.name;
    c->hasName = m.hasName;
    return c;
}

// The map of a size before each step, made once: 0 generated, 1 with city
// areas, 2 with villages, 3 with village areas. Null when an earlier step
// failed on it.
struct Stages {
    std::unique_ptr<CGameMap> at[4];
    const char* failure = "";
};

const Stages& StagesOf(int size) {
    static std::map<int, Stages> made;
    auto it = made.find(size);
    if (it != made.end()) return it->second;
    Stages& s = made[size];
    const Size& z = kSizes[size];
    s.at[0] = GenerateMap(z.columns, z.rows, z.cities, z.seed);
    auto work = Clone(*s.at[0]);
    {
        CAreaCalculator calc(work.get());
        SeedRandom(z.seed);
        if (!RunCityAreasCommand(calc, &s.failure, nullptr, nullptr)) return s;
    }
    s.at[1] = Clone(*work);
    {
        CAreaCalculator calc(work.get());
        if (!calc.PlaceVillages(&s.failure, nullptr, nullptr)) return s;
    }
    s.at[2] = Clone(*work);
    {
        CAreaCalculator calc(work.get());
        if (!calc.CalcVillageAreas(&s.failure, nullptr, nullptr)) return s;
    }
    s.at[3] = Clone(*work);
    return s;
}

// Runs one step (0 city areas, 1 placement, 2 village areas, 3 validity
// check, 4 all of them) on a fresh copy of its input each iteration.
void RunStep(benchmark::State& state, int step) {
    const int size = static_cast<int>(state.range(0));
    const Stages& s = StagesOf(size);
    const int input = step == 4 ? 0 : step;
    if (!s.at[input]) {
        state.SkipWithError((std::string("an earlier step failed: ") + s.failure).c_str());
        return;
    }
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = Clone(*s.at[input]);
        state.ResumeTiming();
        const char* error = "";
        int ok = 1;
        if (step == 0 || step == 4) {
            CAreaCalculator calc(m.get());
            SeedRandom(kSizes[size].seed);
            ok = RunCityAreasCommand(calc, &error, nullptr, nullptr);
        }
        if (ok && (step == 1 || step == 4)) {
            CAreaCalculator calc(m.get());
            ok = calc.PlaceVillages(&error, nullptr, nullptr);
        }
        if (ok && (step == 2 || step == 4)) {
            CAreaCalculator calc(m.get());
            ok = calc.CalcVillageAreas(&error, nullptr, nullptr);
        }
        if (ok && (step == 3 || step == 4)) benchmark::DoNotOptimize(m->CheckValidity(nullptr));
        failures += !ok;
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["failed"] = failures;
}

void BM_CityAreas(benchmark::State& s) { RunStep(s, 0); }
void BM_PlaceVillages(benchmark::State& s) { RunStep(s, 1); }
void BM_VillageAreas(benchmark::State& s) { RunStep(s, 2); }
void BM_CheckValidity(benchmark::State& s) { RunStep(s, 3); }
void BM_Pipeline(benchmark::State& s) { RunStep(s, 4); }

}  // namespace

// Argument: 0 the default 60 x 40 map with 24 cities, 1 250 x 250 with 400,
// 2 1000 x 1000 with 1000.
BENCHMARK(BM_Pipeline)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CityAreas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlaceVillages)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VillageAreas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CheckValidity)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
