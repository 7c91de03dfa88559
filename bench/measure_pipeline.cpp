// How often each step of the dominion pipeline succeeds on generated maps,
// how many cells end detached, and which rules the final check fails.
//
//   bench_measure_pipeline COLUMNS ROWS CITIES MAPS [FIRST_SEED]
//
// One line per map, then a summary line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "compute/CityAreasCommand.h"
#include "compute/Validity.h"
#include "tests/compute/PipelineMaps.h"

namespace {

// Walks the inner cells only: with 60 columns the loop runs from 1 to 58, so the outermost ring is
// left out. The two calls on the calculator come first because the count reads their result.
int DetachedCells(CGameMap& map) {
    CAreaCalculator calc(&map);
    calc.CheckConnected();
    calc.MarkConnectedCells();
    int n = 0;
    for (int column = 1; column < calc.columns - 1; ++column)
        for (int row = 1; row < calc.rows - 1; ++row) n += calc.IsDetachedCell(column, row);
    return n;
}

// The rules whose verdict is "Check Error." in a validity report.
std::string FailedRules(const std::string& report) {
    // rule holds the number from the latest rule heading, so a verdict line further down can be
    // tied to the rule it belongs to.
    std::string failed, rule;
    size_t pos = 0;
    while (pos < report.size()) {
        size_t end = report.find("\r\n", pos);
        // A last line without a line break runs to the end of the report; pos then lands past the
        // end and the loop stops.
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(pos, end - pos);
        if (line.rfind("Rule 0.3", 0) == 0) {
            // the second line of the Rule 0.2 block
        } else if (line.rfind("Rule 0.2", 0) == 0) {
            // Set by hand because the general case below cuts at the first dot and would give just
            // "0". The Rule 0.3 line leaves this value alone, so an error after it counts as 0.2.
            rule = "0.2";
        } else if (line.rfind("Rule ", 0) == 0) {
            // The number starts at index 5, after "Rule ". For "Rule 7. x" the dot is at 6, so one
            // character, "7", is taken.
            rule = line.substr(5, line.find('.', 5) - 5);
        } else if (line.rfind("Illegal cell", 0) == 0) {
            failed += failed.empty() ? "sea" : ",sea";
        } else if (line == "Check Error.") {
            // Verdicts join in report order: errors under rules 2 and 5 give "2,5".
            failed += (failed.empty() ? "" : ",") + rule;
        }
        pos = end + 2;
    }
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s COLUMNS ROWS CITIES MAPS [FIRST_SEED]\n", argv[0]);
        return 2;
    }
    const int columns = std::atoi(argv[1]), rows = std::atoi(argv[2]), cities = std::atoi(argv[3]);
    const int maps = std::atoi(argv[4]);
    const int first = argc > 5 ? std::atoi(argv[5]) : 1;
    int okCity = 0, okPlace = 0, okAreas = 0, valid = 0;
    long detachedTotal = 0;
    std::map<std::string, int> failures;
    // MAPS 10 with FIRST_SEED 5 runs seeds 5 to 14.
    for (int seed = first; seed < first + maps; ++seed) {
        auto map = GenerateMap(columns, rows, cities, static_cast<uint32_t>(seed));
        const char* cityError = "";
        const char* placeError = "";
        const char* areasError = "";
        auto t0 = std::chrono::steady_clock::now();
        int city = 0, place = 0, areas = 0;
        {
            CAreaCalculator calc(map.get());
            // Seeding again fixes the random state at the start of the city step, whatever ran
            // before it, so a seed can be repeated.
            SeedRandom(seed);
            city = RunCityAreasCommand(calc, &cityError, nullptr, nullptr);
        }
        auto t1 = std::chrono::steady_clock::now();
        // A step runs only if the one before succeeded. A skipped step keeps result 0 and prints
        // no error text of its own.
        if (city) {
            CAreaCalculator calc(map.get());
            place = calc.PlaceVillages(&placeError, nullptr, nullptr);
        }
        auto t2 = std::chrono::steady_clock::now();
        if (place) {
            CAreaCalculator calc(map.get());
            areas = calc.CalcVillageAreas(&areasError, nullptr, nullptr);
        }
        auto t3 = std::chrono::steady_clock::now();
        std::string report;
        // The check and the detached count run outside the timed spans and on each map, including
        // those where a step failed, so detachedTotal covers unfinished maps too.
        const int ok = CheckValidity(*map, &report);
        const int detached = DetachedCells(*map);
        const std::string failed = ok ? "" : FailedRules(report);
        okCity += city;
        okPlace += place;
        okAreas += areas;
        valid += ok;
        detachedTotal += detached;
        // The key is the whole combination: a map failing 2 and 5 counts under "2,5", not under
        // either rule alone.
        if (!ok) ++failures[failed];
        auto secs = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
        std::printf("seed %d cities %d | city %d %.2fs %s | place %d %.3fs %s | areas %d %.3fs %s | "
                    "detached %d | %s %s\n",
                    seed, map->cityCount, city, secs(t0, t1), city ? "" : cityError, place,
                    secs(t1, t2), (city && !place) ? placeError : "", areas, secs(t2, t3),
                    (place && !areas) ? areasError : "", detached, ok ? "Map Check Ok." : "invalid:",
                    failed.c_str());
        // Shows each map's line at once, even when the output goes to a file.
        std::fflush(stdout);
    }
    std::printf("summary %dx%d %d cities, %d maps: city areas %d, place villages %d, village areas %d, "
                "Map Check Ok. %d, detached cells %ld\n",
                columns, rows, cities, maps, okCity, okPlace, okAreas, valid, detachedTotal);
    // The keys come in string order, so "10" is listed before "2".
    for (const auto& [rules, n] : failures) std::printf("failed rules %s: %d maps\n", rules.c_str(), n);
    return 0;
}
