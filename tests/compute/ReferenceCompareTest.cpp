// The computations against their plain step-by-step versions on generated
// maps: the same result, message, progress reports and map, cell for cell.
#include <gtest/gtest.h>

#include <string>

#include "PipelineMaps.h"
#include "Reference.h"
#include "compute/CityAreasCommand.h"
#include "generate/Random.h"
#include "model/MapState.h"

namespace {

// Runs the calculator and its plain version on two equal maps and compares everything a caller can
// observe. RunOn turns one run into an Outcome, and ExpectSame sets two of them side by side. One
// test covers the city command on grown maps; the other takes generated maps through cities,
// village placement and village areas, with each step working on the map the step before it left.
struct Outcome {
    int result = -1;
    std::string error;
    std::vector<std::pair<int, int>> progress;
    std::string map;
};

// A new calculator is built from the map for each run, so between steps only the map carries
// results over. The random seed is set again each time because the removal of isolated cells draws
// random numbers, and both versions must see the same sequence.
template <class Run>
Outcome RunOn(CGameMap& map, Run run) {
    Outcome out;
    CAreaCalculator calc(&map);
    ProgressLog log;
    const char* error = "";
    SeedRandom(12345);
    out.result = run(calc, &error, &log);
    // Copied at once, since the plain village step points the error at a static string that its
    // next failure overwrites.
    out.error = error;
    out.progress = log.calls;
    out.map = DescribeMapState(map);
    return out;
}

void ExpectSame(const Outcome& fast, const Outcome& plain) {
    EXPECT_EQ(fast.result, plain.result);
    EXPECT_EQ(fast.error, plain.error);
    EXPECT_EQ(fast.progress.size(), plain.progress.size());
    // A plain truth check keeps a mismatch from printing two whole logs; the size check above
    // already shows how far apart they are.
    EXPECT_TRUE(fast.progress == plain.progress);
    EXPECT_TRUE(fast.map == plain.map);
}

// Ten shapes with two maps each give 20 maps with seeds 1 to 20, so the seed in a failure trace
// identifies the map: seeds 19 and 20 are the 80 by 60 ones.
std::vector<GrownMapOptions> CityAreaMaps() {
    std::vector<GrownMapOptions> maps;
    uint32_t seed = 1;
    // Land equal to the quota, a little more, less, islands, several sizes.
    const int shapes[][5] = {
        // columns, rows, cities, extraLand, islandCells
        {24, 20, 4, 0, 0},   {30, 24, 6, 0, 0},    {30, 24, 6, 25, 0},  {30, 24, 6, -10, 0},
        {40, 30, 10, 0, 12}, {40, 30, 10, 60, 0},  {60, 40, 24, 0, 0},  {60, 40, 24, 0, 30},
        {60, 40, 24, 100, 0}, {80, 60, 40, 0, 20},
    };
    for (const auto& s : shapes) {
        for (int k = 0; k < 2; ++k) {
            GrownMapOptions o;
            o.columns = s[0];
            o.rows = s[1];
            o.cities = s[2];
            o.extraLand = s[3];
            o.islandCells = s[4];
            o.forestPercent = 4;
            o.seed = seed++;
            maps.push_back(o);
        }
    }
    return maps;
}

// Maps of the editor's random land, which keeps its shores legal (village
// placement repaints cells).
struct GeneratedShape {
    int columns, rows, cities, seeds;
};
// The last number is how many seeds are tried, counting from 1, which makes 12 maps in all.
const GeneratedShape kGenerated[] = {{30, 24, 6, 3}, {40, 30, 10, 3}, {60, 40, 24, 4}, {80, 60, 40, 2}};

TEST(ReferenceCompare, CityAreasCommandMatchesPlainSteps) {
    int succeeded = 0;
    for (const GrownMapOptions& o : CityAreaMaps()) {
        SCOPED_TRACE("map seed " + std::to_string(o.seed) + " size " + std::to_string(o.columns) +
                     "x" + std::to_string(o.rows));
        // Each run changes its map, so both versions need their own copy grown from the same
        // options.
        auto a = GrowMap(o);
        auto b = GrowMap(o);
        const Outcome fast = RunOn(*a, [](CAreaCalculator& c, const char** e, ProgressLog* log) {
            return RunGrowthCityAreas(c, e, ProgressLog::Record, log);
        });
        const Outcome plain = RunOn(*b, [](CAreaCalculator& c, const char** e, ProgressLog* log) {
            return reference::RunCityAreasCommand(c, e, ProgressLog::Record, log);
        });
        ExpectSame(fast, plain);
        succeeded += fast.result;
    }
    // The maps must exercise the successful path, not only failures.
    EXPECT_GT(succeeded, 10);
}

TEST(ReferenceCompare, WholePipelineMatchesPlainSteps) {
    int placed = 0, divided = 0;
    for (const GeneratedShape& shape : kGenerated) {
        for (int seed = 1; seed <= shape.seeds; ++seed) {
            SCOPED_TRACE("generated " + std::to_string(shape.columns) + "x" + std::to_string(shape.rows) +
                         " seed " + std::to_string(seed));
            auto a = GenerateMap(shape.columns, shape.rows, shape.cities, seed);
            auto b = GenerateMap(shape.columns, shape.rows, shape.cities, seed);
            // If the two starting maps differed, no later comparison would mean anything, so the
            // test stops here.
            ASSERT_EQ(DescribeMapState(*a), DescribeMapState(*b));
            const Outcome fastCity = RunOn(*a, [](CAreaCalculator& c, const char** e, ProgressLog* log) {
                return RunGrowthCityAreas(c, e, ProgressLog::Record, log);
            });
            const Outcome plainCity = RunOn(*b, [](CAreaCalculator& c, const char** e, ProgressLog* log) {
                return reference::RunCityAreasCommand(c, e, ProgressLog::Record, log);
            });
            ExpectSame(fastCity, plainCity);
            // Runs even when the city step failed, so that both versions are also compared on maps
            // they must refuse. A map difference from an earlier step carries on into this one, so
            // the first reported mismatch is the one to look at.
            const Outcome fastPlace = RunOn(*a, [](CAreaCalculator& c, const char** e, ProgressLog* log) {
                return c.PlaceVillages(e, ProgressLog::Record, log);
            });
            const Outcome plainPlace = RunOn(*b, [](CAreaCalculator& c, const char** e, ProgressLog* log) {
                return reference::PlaceVillages(c, e, ProgressLog::Record, log);
            });
            ExpectSame(fastPlace, plainPlace);
            placed += fastPlace.result;
            const Outcome fastAreas = RunOn(*a, [](CAreaCalculator& c, const char** e, ProgressLog* log) {
                return c.CalcVillageAreas(e, ProgressLog::Record, log);
            });
            const Outcome plainAreas = RunOn(*b, [](CAreaCalculator& c, const char** e, ProgressLog* log) {
                return reference::CalcVillageAreas(c, e, ProgressLog::Record, log);
            });
            ExpectSame(fastAreas, plainAreas);
            divided += fastAreas.result;
        }
    }
    // The maps must reach the later steps, not only fail early.
    EXPECT_GE(placed, 3);
    // Counts the successes among the 12 maps; two matching failures would otherwise satisfy the
    // comparison.
    EXPECT_GE(divided, 3);
}

}  // namespace
