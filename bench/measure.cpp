// How the dominion commands fare on many generated maps: for each size and
// seed, whether each command succeeds (and its message otherwise), how many
// owned cells are cut off from their city, and what the validity check says
// at the end. Prints Markdown tables; the last line gives the peak memory.
//
//   bench_measure [--seeds N] [--first S] [--sizes 0,1,2] [--families 0,1,2,3] [--trace]
//                 [--save DIR]
//
// --save writes each map as the commands find it to DIR/SIZE-FAMILY-SEED.qvn2,
// to look at it in the editor or run one command on it with qvn2map.
//
// Sizes index bench::kSizes, families bench::kFamilies.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchMaps.h"
#include "compute/BalancedAreas.h"
#include "compute/Validity.h"
#include "files/MapFile.h"

namespace {

struct StepResult {
    // Also set to 1 for a command that was refused, so that the table shows the reason instead of
    // "-".
    int ran = 0;
    int ok = 0;
    double ms = 0;
    // Holds the failure text, but with ok set it may hold a note such as "laid out", which Cell
    // prints in place of "ok".
    std::string error;
};

struct SeedResult {
    int seed = 0;
    bench::MapInfo info;
    StepResult cityAreas, placeVillages, villageAreas, check;
    double allocationMs = 0;  // the City Areas command up to its first pass
    int passes = 0;           // improvement and isolated-cell passes run
    int retries = 0;          // the allocation's last reported retry count
    // -1 means not counted yet; Measure fills in both counts even when a command failed.
    int detachedAfterCityAreas = -1;
    int detachedAtEnd = -1;
    std::string failedRules;  // "" when the check passed
    CityAreasOutcome outcome;
    // Stays 0 when no ratio could be formed, and PrintRow then shows "-".
    double distanceRatio = 0;  // the final areas' total distance / the transportation optimum
    std::vector<std::string> messages;
};

// --trace: the long computations tell their progress on standard error
// every ten seconds.
bool g_trace = false;
std::string g_saveDir;  // --save: where the maps go, "" for nowhere

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename Step>
void Run(StepResult* r, CGameMap& map, Step step) {
    r->ran = 1;
    const auto start = std::chrono::steady_clock::now();
    r->ok = step(map, &r->error);
    r->ms = MsSince(start);
}

// The labels of the report's sections that end in "Check Error.", and the
// illegal sea line, which belongs to no rule.
std::string FailedRules(const std::string& report) {
    // Walks the report line by line, keeping the number of the rule whose section is open until
    // its "Check Error." or "Check Ok." line closes it. A section headed "Rule 3.2. ..." that ends
    // in "Check Error." adds "3.2"; several failures are joined as "3.2, 4".
    std::string failed, label;
    bool open = false;
    size_t pos = 0;
    auto add = [&](const std::string& what) { failed += (failed.empty() ? "" : ", ") + what; };
    while (pos < report.size()) {
        size_t end = report.find("\r\n", pos);
        // A last line without a line break runs to the end of the text; pos then passes
        // report.size() and the loop stops.
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(pos, end - pos);
        pos = end + 2;
        // While a section is open, another line starting with "Rule " is taken as its text and
        // does not replace the label.
        if (line.rfind("Rule ", 0) == 0 && !open) {
            size_t i = 5;
            while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.')) ++i;
            // The scan takes digits and dots after "Rule ", so "Rule 3.2. Text" first yields
            // "3.2."; the loop below drops the closing dot.
            label = line.substr(5, i - 5);
            while (!label.empty() && label.back() == '.') label.pop_back();
            open = true;
        } else if (line == "Check Error." || line == "Check Ok.") {
            // An error line with no rule number before it still has to show up as a failure, hence
            // "?".
            if (line == "Check Error.") add(label.empty() ? "?" : label);
            open = false;
            label.clear();
        } else if (line.rfind("Illegal cell at", 0) == 0) {
            add("illegal sea");
        }
    }
    return failed;
}

// The enabling rules of the editor's menu: a command the editor would not
// offer for this map is not run.
int PlaceVillagesAvailable(const CGameMap& map) { return CheckCityAreas(map, nullptr, 1) == 1; }
int VillageAreasAvailable(const CGameMap& map) { return CheckCityAreas(map, nullptr, 0) == 1; }

// Takes one map through the whole command sequence, each step changing the same map and running
// only if the one before succeeded. The detached counts and the validity check run in any case, so
// a failed run still reports the state it ended in.
SeedResult Measure(int family, const bench::MapSize& size, int seed) {
    SeedResult r;
    r.seed = seed;
    bench::CollectingSink sink;
    // The sink is a local object, so the previous one must be put back before this function
    // returns; otherwise the core would keep a dangling pointer.
    IMessageSink* previous = SetMessageSink(&sink);
    auto map = bench::MakeFamilyMap(family, size, seed, &r.info);
    // Saved before any command touches the map, so the file holds the input of the run and not its
    // result.
    if (!g_saveDir.empty()) {
        const std::string path = g_saveDir + "/" + size.label + "-" + bench::kFamilies[family] + "-" +
                                 std::to_string(seed) + ".qvn2";
        // A failed write is only reported; the measurement goes on.
        if (!SaveToFile(*map, path, 0)) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    }

    // No time is recorded here, so the ms column shows "-" while the step still counts as a
    // success and lets Place Villages follow.
    if (family == bench::kTiledFamily) {
        // Laid out with the map: nothing to run.
        r.cityAreas.ran = 1;
        r.cityAreas.ok = 1;
        r.cityAreas.error = "laid out";
    } else if (map->cityCount == map->maxCities) {
        // The command tells before each pass; the first call ends the
        // allocation.
        struct Clock {
            std::chrono::steady_clock::time_point start;
            SeedResult* r;
            double lastTrace = 0;
        } clock{std::chrono::steady_clock::now(), &r};
        // The callbacks capture nothing so that they can be passed as plain function pointers;
        // what they need travels through the void pointer to clock, which outlives the command
        // call.
        auto onPhase = [](void* data, int) {
            auto* c = static_cast<Clock*>(data);
            // The counter is tested before it is raised: the first call sees 0 and stores the time
            // so far, later calls only count. Three calls leave passes at 3 and allocationMs at
            // the time of the first.
            if (c->r->passes++ == 0) c->r->allocationMs = MsSince(c->start);
        };
        // Until the first pass, the progress reports give the allocation's
        // retries (restarts with a larger radius, cells beyond the main land).
        auto onProgress = [](void* data, int first, int second) {
            auto* c = static_cast<Clock*>(data);
            // Each report overwrites the last, so the value kept is the one reported most recently
            // before the first pass.
            if (c->r->passes == 0) c->r->retries = first;
            if (!g_trace) return;
            const double ms = MsSince(c->start);
            // Both times are milliseconds since the command began, and lastTrace starts at 0, so
            // nothing is printed in the first ten seconds.
            if (ms - c->lastTrace < 10000) return;
            c->lastTrace = ms;
            if (c->r->passes == 0)
                std::fprintf(stderr, "  %.0f s: allocation, %d retries, %d%% of the cells assigned\n", ms / 1000,
                             first, second);
            else
                std::fprintf(stderr, "  %.0f s: pass %d (%d, %d)\n", ms / 1000, c->r->passes, first, second);
        };
        Run(&r.cityAreas, *map, [&](CGameMap& m, std::string* error) {
            CAreaCalculator calc(&m);
            const char* text = nullptr;
            // Restarted after the calculator has been built, so allocationMs leaves out its
            // construction, whereas the step's own time in Run includes it.
            clock.start = std::chrono::steady_clock::now();
            const int ok = RunCityAreasCommand(calc, &text, onProgress, &clock, onPhase, &clock,
                                               CityAreasMethod::kAuto, &r.outcome);
            if (!ok) *error = text ? text : "(no message)";
            return ok;
        });
        // Without a single pass there was no call to mark the end of the allocation, so the whole
        // command's time stands for it.
        if (r.passes == 0) r.allocationMs = r.cityAreas.ms;
    } else {
        r.cityAreas.ran = 1;
        r.cityAreas.error = "not available (cities missing)";
    }
    // Counted outside Run, so the counting does not add to a step's time.
    r.detachedAfterCityAreas = bench::CountDetached(*map);
    // The test for a positive optimum also guards the division. A total distance of 1050 against
    // an optimum of 1000 gives 1.05. It has to be taken here, before the later commands work on
    // the map.
    if (r.cityAreas.ok && r.outcome.optimumDistance > 0)
        r.distanceRatio = static_cast<double>(TotalAreaDistance(*map)) / r.outcome.optimumDistance;
    if (r.cityAreas.ok) {
        if (PlaceVillagesAvailable(*map)) {
            Run(&r.placeVillages, *map, bench::RunPlaceVillages);
        } else {
            // Marked as run but not ok: the row then reads FAIL with this reason, and the Village
            // Areas step below is skipped and shows "-".
            r.placeVillages.ran = 1;
            r.placeVillages.error = "not available (city areas check fails)";
        }
    }
    if (r.placeVillages.ok) {
        if (VillageAreasAvailable(*map)) {
            Run(&r.villageAreas, *map, bench::RunVillageAreas);
        } else {
            r.villageAreas.ran = 1;
            r.villageAreas.error = "not available (city areas check fails)";
        }
    }
    r.detachedAtEnd = bench::CountDetached(*map);
    std::string report;
    // The report text goes to the captured string; the step's error stays empty, since the failed
    // rules have a column of their own.
    Run(&r.check, *map, [&report](CGameMap& m, std::string*) { return CheckValidity(m, &report); });
    // The line breaks on both sides make this match a whole line of the report, not a part of one.
    if (report.find("\r\nMap Check Ok.\r\n") == std::string::npos) r.failedRules = FailedRules(report);
    // The check counts as passed only if CheckValidity returned nonzero and no failed rule was
    // listed.
    r.check.ok = r.check.ok && r.failedRules.empty();

    SetMessageSink(previous);
    r.messages = sink.messages;
    return r;
}

// Line breaks and bars in a failure text would end the Markdown row or split its cell, so they
// become spaces: "a|b" is printed as "FAIL: a b".
std::string Cell(const StepResult& s) {
    if (!s.ran) return "-";
    if (s.ok) return s.error.empty() ? "ok" : s.error;
    std::string text = s.error;
    for (char& c : text)
        if (c == '\r' || c == '\n' || c == '|') c = ' ';
    return "FAIL: " + text;
}

std::string Ms(const StepResult& s) {
    // A refused or laid-out step has ran set but no time, so zero is shown as "-" too.
    if (!s.ran || s.ms == 0) return "-";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", s.ms);
    return buffer;
}

// The columns here and in PrintRow's format string must stay the same in number and order; a
// change to one needs the same change in the other.
void PrintHeader(int family, const bench::MapSize& size) {
    std::printf("\n### %s, %d cities, %d villages, %s land\n\n", size.label, size.cities, size.villages,
                bench::kFamilies[family]);
    std::printf("| seed | land gen | passable | main mass | cities (crowded) | City Areas | method | distance / optimum | ms | alloc ms | retries | passes | detached "
                "| Place Villages | ms | Village Areas | ms | detached at end | check | failed rules | "
                "check ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
}

void PrintRow(const SeedResult& r) {
    char ratio[32] = "-";
    if (r.distanceRatio > 0) std::snprintf(ratio, sizeof ratio, "%.4f", r.distanceRatio);
    // Appends to what the buffer already holds, giving for example "1.0523 (growth 1.1200)". The
    // size passed is the room left after that text, so a longer result is cut off instead of
    // overrunning the buffer.
    if (r.outcome.growthDistance > 0 && r.outcome.optimumDistance > 0)
        std::snprintf(ratio + std::strlen(ratio), sizeof ratio - std::strlen(ratio), " (growth %.4f)",
                      static_cast<double>(r.outcome.growthDistance) / r.outcome.optimumDistance);
    const char* method = !r.cityAreas.ok ? "-" : r.outcome.balancedKept ? "balanced" : "growth";
    // The strings returned by Cell and Ms are temporaries that live until this whole call ends, so
    // their c_str() pointers stay valid while printf reads them.
    std::printf("| %d | %s %.0f ms | %d | %d | %d (%d) | %s | %s | %s | %s | %.1f | %d | %d | %d | %s | %s | %s | %s | %d | %s | %s | %s |\n",
                r.seed, r.info.generated ? "ok" : "FAIL", r.info.generateMs, r.info.passable, r.info.mainLand,
                r.info.citiesPlaced, r.info.fallbackCities, Cell(r.cityAreas).c_str(), method, ratio, Ms(r.cityAreas).c_str(),
                r.allocationMs, r.retries, r.passes, r.detachedAfterCityAreas, Cell(r.placeVillages).c_str(), Ms(r.placeVillages).c_str(),
                Cell(r.villageAreas).c_str(), Ms(r.villageAreas).c_str(), r.detachedAtEnd,
                r.check.ok ? "Map Check Ok." : "Map Check Error.", r.failedRules.empty() ? "-" : r.failedRules.c_str(),
                Ms(r.check).c_str());
    // Flushed row by row, so that finished seeds can be read during a long run even when the
    // output goes to a file.
    std::fflush(stdout);
}

struct Summary {
    // Points into bench::kSizes, which lasts for the whole program, so copies of a Summary stay
    // valid.
    const bench::MapSize* size = nullptr;
    int family = 0;
    int runs = 0;
    // Both arrays are indexed in the order City Areas, Place Villages, Village Areas, check, as
    // set by the steps array in Add and expected by the summary's headings.
    int ok[4] = {};
    double ms[4] = {};  // sums over the successful runs
    int detachedRuns = 0;
};

void Add(Summary* s, const SeedResult& r) {
    ++s->runs;
    const StepResult* steps[4] = {&r.cityAreas, &r.placeVillages, &r.villageAreas, &r.check};
    for (int i = 0; i < 4; ++i) {
        if (steps[i]->ok) {
            ++s->ok[i];
            s->ms[i] += steps[i]->ms;
        }
    }
    // Counts a run once even if cells were detached at both points; the test for more than 0
    // leaves out the -1 of an uncounted value.
    if (r.detachedAfterCityAreas > 0 || r.detachedAtEnd > 0) ++s->detachedRuns;
}

void PrintSummaries(const std::vector<Summary>& all) {
    std::printf("\n### Summary (successes out of runs; mean ms over the successful runs)\n\n");
    std::printf("| size | land | runs | City Areas | Place Villages | Village Areas | Map Check Ok. | runs with detached "
                "cells |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const Summary& s : all) {
        std::printf("| %s | %s | %d |", s.size->label, bench::kFamilies[s.family], s.runs);
        for (int i = 0; i < 4; ++i) {
            // With no success there is no mean, and the division would be by zero. Four successes
            // that took 50 ms together print as "4 (12.5 ms)".
            if (s.ok[i])
                std::printf(" %d (%.1f ms) |", s.ok[i], s.ms[i] / s.ok[i]);
            else
                std::printf(" 0 |");
        }
        std::printf(" %d |\n", s.detachedRuns);
    }
}

// "0,2" -> {0, 2}; every entry must lie in 0..count-1.
bool ParseList(const char* p, int count, std::vector<int>* out) {
    while (*p) {
        // atoi stops at the comma and gives 0 for an entry without digits, so "x,2" is read as {0,
        // 2}. The loop below then moves on to the next comma; a comma at the very end adds
        // nothing.
        const int k = std::atoi(p);
        if (k < 0 || k >= count) {
            std::fprintf(stderr, "index %d outside 0..%d\n", k, count - 1);
            return false;
        }
        // Entries are appended in the order given and duplicates are kept, so "1,1" measures that
        // size or family twice.
        out->push_back(k);
        while (*p && *p != ',') ++p;
        if (*p == ',') ++p;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int seeds = 20, first = 1;
    std::vector<int> sizes, families;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value matches only if another argument follows; given last, it
        // falls through to the usage text and exit code 2.
        if (!std::strcmp(argv[i], "--seeds") && i + 1 < argc) {
            seeds = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--first") && i + 1 < argc) {
            first = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--sizes") && i + 1 < argc) {
            if (!ParseList(argv[++i], bench::kSizeCount, &sizes)) return 2;
        } else if (!std::strcmp(argv[i], "--save") && i + 1 < argc) {
            g_saveDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--trace")) {
            g_trace = true;
        } else if (!std::strcmp(argv[i], "--families") && i + 1 < argc) {
            if (!ParseList(argv[++i], bench::kFamilyCount, &families)) return 2;
        } else {
            std::fprintf(stderr, "usage: %s [--seeds N] [--first S] [--sizes 0,1,2] [--families 0,1,2,3] [--trace] [--save DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    // The defaults are filled in only after parsing, so a list on the command line replaces the
    // full set instead of adding to it.
    if (sizes.empty())
        for (int k = 0; k < bench::kSizeCount; ++k) sizes.push_back(k);
    if (families.empty())
        for (int f = 0; f < bench::kFamilyCount; ++f) families.push_back(f);

    std::vector<Summary> summaries;
    for (int k : sizes) for (int family : families) {
        const bench::MapSize& size = bench::kSizes[k];
        Summary summary;
        summary.size = &size;
        summary.family = family;
        PrintHeader(family, size);
        std::vector<std::string> notes;
        // Runs seeds first to first + seeds - 1: "--seeds 5 --first 10" measures 10 to 14. A count
        // of 0 leaves an empty table.
        for (int seed = first; seed < first + seeds; ++seed) {
            // Progress goes to standard error, so that standard output holds nothing but the
            // Markdown report.
            std::fprintf(stderr, "%s %s seed %d ...\n", size.label, bench::kFamilies[family], seed);
            const SeedResult r = Measure(family, size, seed);
            PrintRow(r);
            Add(&summary, r);
            // Held back until the table is finished, because a line of text between two rows would
            // break it.
            for (const std::string& m : r.messages) notes.push_back("seed " + std::to_string(seed) + ": " + m);
        }
        if (!notes.empty()) {
            std::printf("\nMessages shown during the runs:\n\n");
            for (const std::string& n : notes) std::printf("- %s\n", n.c_str());
        }
        summaries.push_back(summary);
    }
    PrintSummaries(summaries);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 prints as 200.0 MB. It is the peak of the
    // whole process over all sizes and families, not of a single run.
    std::printf("\nPeak resident memory: %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
