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

// Land cut into 17 x 3 blocks, one city's area each (city in the middle),
// the rest No Land: city areas that are already right, so that placement,
// village areas and the check can be timed on large maps whose generated
// land the city allocation gives up on.
std::unique_ptr<CGameMap> TiledMap(int columns, int rows, int cities) {
    auto m = std::make_unique<CGameMap>(columns, rows, -(columns / 2), -(rows / 2), cities,
                                        cities * 3, 3, 21, 10);
    const int perRow = (columns - 2) / 17;
    for (int x = m->left + 1; x < m->right; ++x)
        for (int y = m->bottom + 1; y < m->top; ++y) m->CellAt(x, y).code = kNoLand;
    for (int c = 0; c < cities; ++c) {
        const int bx = m->left + 1 + (c % perRow) * 17, by = m->top - 1 - (c / perRow) * 3;
        const int cx = bx + 8, cy = by - 1;
        m->CellAt(cx, cy).code = kCity;
        const int number = m->AddCity(cx, cy);
        for (int dx = 0; dx < 17; ++dx)
            for (int dy = 0; dy < 3; ++dy) {
                MapCell& cell = m->CellAt(bx + dx, by - dy);
                if (cell.code != kCity) cell.code = kLand;
                cell.city = number;
            }
    }
    return m;
}

// step 1 placement, 2 village areas, 3 check, 4 all three.
void RunTiled(benchmark::State& state, int step) {
    static const int kTiled[][3] = {{60, 40, 24}, {250, 250, 400}, {1000, 1000, 1000}};
    const int* z = kTiled[state.range(0)];
    auto base = TiledMap(z[0], z[1], z[2]);
    std::unique_ptr<CGameMap> placed = Clone(*base), divided;
    {
        CAreaCalculator calc(placed.get());
        calc.PlaceVillages(nullptr, nullptr, nullptr);
    }
    divided = Clone(*placed);
    {
        CAreaCalculator calc(divided.get());
        calc.CalcVillageAreas(nullptr, nullptr, nullptr);
    }
    const CGameMap& input = step == 2 ? *placed : step == 3 ? *divided : *base;
    int failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = Clone(input);
        state.ResumeTiming();
        int ok = 1;
        if (step == 1 || step == 4) {
            CAreaCalculator calc(m.get());
            ok = calc.PlaceVillages(nullptr, nullptr, nullptr);
        }
        if (ok && (step == 2 || step == 4)) {
            CAreaCalculator calc(m.get());
            ok = calc.CalcVillageAreas(nullptr, nullptr, nullptr);
        }
        if (ok && (step == 3 || step == 4)) ok = m->CheckValidity(nullptr);
        failures += !ok;
        state.PauseTiming();
        m.reset();
        state.ResumeTiming();
    }
    state.counters["failed"] = failures;
}

void BM_TiledPlaceVillages(benchmark::State& s) { RunTiled(s, 1); }
void BM_TiledVillageAreas(benchmark::State& s) { RunTiled(s, 2); }
void BM_TiledCheckValidity(benchmark::State& s) { RunTiled(s, 3); }
void BM_TiledVillagesAndCheck(benchmark::State& s) { RunTiled(s, 4); }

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
BENCHMARK(BM_TiledVillagesAndCheck)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TiledPlaceVillages)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TiledVillageAreas)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TiledCheckValidity)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);
