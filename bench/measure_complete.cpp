// How the complete map (New Map's "Complete map", `qvn2map new --complete`)
// fares on many seeds: for each size and seed one Markdown row with the time
// of every step, the step that failed and its message, the isolated-cell
// warnings of the final check, and the closest two new cities relative to
// the land per city. The last line gives the peak memory.
//
//   bench_measure_complete [--sizes 0,1,2] [--seeds N] [--first S]
//
// Sizes: 0 60 x 40 / 24 cities, 1 250 x 250 / 400, 2 1000 x 1000 / 1000,
// 3 120 x 120 / 100; the default seeds are 20, 10, 3 and 10.
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "generate/CompleteMap.h"
#include "generate/Random.h"
#include "model/GameMap.h"
#include "model/MapParams.h"

namespace {

// One map size to measure. Its place in kSizes is the number that --sizes takes, so reordering the
// table changes what the option means. seeds is the number of runs when --seeds is absent or 0.
struct Size {
    const char* label;
    int columns, rows, cities, seeds;
};
const Size kSizes[] = {
    {"60x40", 60, 40, 24, 20},
    {"250x250", 250, 250, 400, 10},
    {"1000x1000", 1000, 1000, 1000, 3},
    {"120x120", 120, 120, 100, 10},
};

using Clock = std::chrono::steady_clock;

// Stopwatch state shared by the OnStep calls of one run: step is the step now running, 0 for none,
// and last is when it began. ms is indexed by the step code itself, so the codes must lie between
// 1 and 7.
struct Timing {
    Clock::time_point last;
    int step = 0;
    double ms[8] = {};
};

// Charges the time since the previous call to the step that was running, then starts the new one.
// If land begins at 0 ms and cities at 12 ms, the second call adds 12 to land. A step entered
// twice adds up, and a call with step 0 stops the clock.
void OnStep(void* data, int step) {
    auto* t = static_cast<Timing*>(data);
    const auto now = Clock::now();
    if (t->step) t->ms[t->step] += std::chrono::duration<double, std::milli>(now - t->last).count();
    t->step = step;
    t->last = now;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after each hit, so overlapping matches count too.
    for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

// The smallest straight distance between two cities over the square root of
// the land per city.
double ClosestCities(const CGameMap& map) {
    std::vector<std::pair<int, int>> at;
    // City numbers start at 1, and numbers without a city on the map are left out.
    for (int i = 1; i <= map.maxCities; ++i) {
        int x, y;
        if (map.GetCityPos(i, &x, &y)) at.emplace_back(x, y);
    }
    double best = 1e18;
    for (size_t a = 0; a < at.size(); ++a)
        for (size_t b = a + 1; b < at.size(); ++b) {
            const double dx = at[a].first - at[b].first, dy = at[a].second - at[b].second;
            // Squared distances are compared, so that one square root at the end is enough.
            best = std::min(best, dx * dx + dy * dy);
        }
    // This must come before the division by the number of cities below. With fewer than two cities
    // there is no pair, and the column shows 0.
    if (at.size() < 2) return 0;
    // For example, 400 passable cells and 4 cities give 100 cells per city, whose root is 10, so a
    // closest pair 5 apart yields 0.5. This keeps maps of different sizes comparable.
    return std::sqrt(best) / std::sqrt(static_cast<double>(map.CountPassable()) / at.size());
}

const char* StepName(int step) {
    switch (step) {
        case kCompleteLand: return "land";
        case kCompleteCities: return "cities";
        case kCompleteCityAreas: return "City Areas";
        case kCompleteVillages: return "Place Villages";
        case kCompleteVillageAreas: return "Village Areas";
        case kCompleteCheck: return "check";
    }
    // Reached for a code that is no step, such as the 0 that failed starts with in main.
    return "-";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {0, 1, 2};
    int seeds = 0, first = 1;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
            sizes.clear();
            for (const char* p = argv[++i]; *p;) {
                // atoi stops at the comma and the loop below moves up to it, so "0,2" gives 0 and
                // then 2. Text that is no number reads as 0.
                sizes.push_back(std::atoi(p));
                while (*p && *p != ',') ++p;
                if (*p == ',') ++p;
            }
        } else if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) {
            seeds = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--first") && i + 1 < argc) {
            first = std::atoi(argv[++i]);
        }
    }
    for (int s : sizes) {
        // Numbers outside kSizes are skipped without a message.
        if (s < 0 || s > 3) continue;
        const Size& size = kSizes[s];
        std::printf("\n### %s, %d cities\n\n", size.label, size.cities);
        std::printf("| seed | result | total ms | land | cities | City Areas | Place Villages | Village Areas | check "
                    "| warnings | closest |\n|---|---|---|---|---|---|---|---|---|---|---|\n");
        int ok = 0, runs = 0;
        double worst = 0;
        // With --first 5 --seeds 3 the seeds are 5, 6 and 7.
        for (int seed = first; seed < first + (seeds ? seeds : size.seeds); ++seed) {
            auto map = NewMap(
                {.columns = size.columns, .rows = size.rows, .maxCities = size.cities, .maxVillages = 3 * size.cities});
            map->name = "Untitled";
            map->hasName = true;
            // Seeded anew for each map, before any step draws numbers, so that a row does not
            // depend on the rows before it.
            SeedRandom(static_cast<double>(seed));
            Timing timing;
            CompleteMapCallbacks callbacks;
            callbacks.step = OnStep;
            callbacks.stepData = &timing;
            std::string message, report;
            int failed = 0;
            const auto start = Clock::now();
            const int valid = CompleteMap(*map, callbacks, &message, &failed, &report);
            // Closes the step that was still running, the failing one included; without this call
            // its time would be missing from the row.
            OnStep(&timing, 0);
            const double total = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            ++runs;
            ok += valid;
            worst = std::max(worst, total);
            std::string result = valid ? "Map Check Ok." : std::string(StepName(failed)) + ": " + message;
            std::printf("| %d | %s | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %.0f | %d | %.2f |\n", seed,
                        result.c_str(), total, timing.ms[kCompleteLand], timing.ms[kCompleteCities],
                        timing.ms[kCompleteCityAreas], timing.ms[kCompleteVillages], timing.ms[kCompleteVillageAreas],
                        timing.ms[kCompleteCheck], Count(report, "Warning: Cell"), ClosestCities(*map));
            // Rows appear as they finish, even when the output goes to a file or a pipe.
            std::fflush(stdout);
        }
        std::printf("\n%d of %d valid; slowest %.0f ms\n", ok, runs, worst);
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is the peak of the whole process, so with several
    // sizes it reflects the most demanding one.
    std::printf("\npeak resident memory: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
