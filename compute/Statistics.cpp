// City and village statistics: text reports on the mutual positions of the
// cities, and of the villages of each city, as path distances over land.
#include "compute/Statistics.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "compute/AreaCalculator.h"
#include "model/GameMap.h"

namespace {

// The spreads' "no value" distance; also what an empty minimum prints.
const int kNoDistance = 9999;

void Append(std::string& text, const char* format, ...) {
    // The buffer bounds one call to 255 characters and vsnprintf cuts what is longer, so the fixed
    // passages of the reports are added with += and only short lines with numbers come through
    // here.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
}

// A distance d reads "d / 100 . d % 100".
void AppendDistance(std::string& text, int64_t d) {
    // With d = 1405 this gives 14 and 5, printed as "14.05"; the %02 keeps the zero that would
    // otherwise turn it into "14.5".
    Append(text, "%lld.%02lld", static_cast<long long>(d / 100), static_cast<long long>(d % 100));
}

// An average of distances reads like the distance it truncates to.
void AppendAverageDistance(std::string& text, float a) { AppendDistance(text, static_cast<int64_t>(a)); }

// An empty set averages to 0 instead of dividing by zero.
float Average(float sum, int n) { return n > 0 ? sum / static_cast<float>(n) : 0.0f; }

// Smallest and largest of a set of values; an empty minimum reads as the
// spreads' "no value" (the maximum as 0).
struct Range {
    // INT64_MAX marks "nothing added yet". Min() turns it into kNoDistance, which prints as 99.99,
    // so callers must read the minimum through Min() and not from the field.
    int64_t min = INT64_MAX;
    int64_t max = 0;
    void Add(int64_t v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    int64_t Min() const { return min == INT64_MAX ? kNoDistance : min; }
};

}  // namespace

// Works in passes over the candidate lists at the city cells: one spread per city for the distance
// sums, then one joint spread of all cities for nearest cities and neighbours. Text is appended
// only after every pass has succeeded; several failures return 0 without leaving a message.
int CityStatistics(CAreaCalculator& calc, std::string* text) {
    if (!text) return 0;
    if (!calc.CheckConnected()) {
        *text = "Objects on map are not connected.";
        return 0;
    }
    // Cities are numbered from 1 and slot 0 is not a city, so the last usable index is size() - 1
    // even if cityCount says more.
    const int n = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    const int quota = calc.CityQuota();
    for (int i = 1; i <= n; ++i)
        if (calc.cityStates[i].absent) return 0;  // the numbering has gaps

    // The reports read nothing but the candidate lists, so clearing the lists
    // is all the reset they need (the allocation states play no part).
    calc.ClearAllLists();
    int mapRadius = 0;
    if (!calc.FindCoverRadius(&mapRadius)) {
        *text = "Can't calculate map radius";
        return 0;
    }
    // Returns the live list at the cell of city i, not a copy: what it holds changes with every
    // later spread or clear.
    auto cityList = [&](int i) -> const CandidateList& {
        return calc.Node(calc.cityStates[i].column, calc.cityStates[i].row).candidates;
    };

    // Sum of the path distances from each city to all the others.
    std::vector<int64_t> sum(n + 1, 0);
    int64_t maxSum = 0;
    for (int i = 1; i <= n; ++i) {
        // Clearing before each spread leaves only the entries of city i in the lists while its row
        // is summed.
        calc.ClearAllLists();
        // The reach grows with the number of cities because the farthest one must still be found.
        // The product is formed in 64 bits and capped before the cast, so a large map cannot
        // overflow the int.
        calc.SpreadCity(i, static_cast<int>(std::min<int64_t>(INT32_MAX, int64_t{kStepDiagonal} * n * quota)));
        for (int k = 1; k <= n; ++k) {
            int d = 0;
            // City k has to hold an entry for city i, its own (k == i) included. One city out of
            // reach fails the whole report, since a partial sum could not be compared with the
            // others.
            if (!cityList(k).Find(i, &d)) return 0;
            sum[i] += d;
        }
        maxSum = std::max(maxSum, sum[i]);
    }

    // Spread every city far enough that each city cell sees another city.
    calc.ClearAllLists();
    // The radius grows in steps of 100 and every try starts from cleared lists. A mapRadius of
    // 1200 gives tries at 2500, 2600, 2700 and so on.
    for (int radius = 2 * mapRadius + 100;; radius += 100) {
        // This cap is what ends the loop when cities stay alone. A map with a single city always
        // ends here, as its list never gets a second entry.
        if (radius > kStepDiagonal * quota) return 0;
        for (int i = 1; i <= n; ++i) calc.SpreadCity(i, radius);
        bool alone = false;
        // A city's own entry is in its list too, so a count of 1 means that no other city has
        // reached it.
        for (int i = 1; i <= n && !alone; ++i) alone = cityList(i).count <= 1;
        // Leaving here keeps the lists filled. The nearest, neighbour and output loops below all
        // read them, so nothing may clear or spread again before the report is written.
        if (!alone) break;
        calc.ClearAllLists();
    }

    std::vector<int> nearest(n + 1, kNoDistance);
    Range nearestRange;
    int64_t nearestSum = 0;
    for (int i = 1; i <= n; ++i) {
        // The list is sorted: the first non-zero distance is the nearest city.
        const CandidateList& list = cityList(i);
        for (int e = 0; e < list.count; ++e) {
            if (list.entries[e].dist != 0) {
                nearest[i] = list.entries[e].dist;
                break;
            }
        }
        nearestRange.Add(nearest[i]);
        nearestSum += nearest[i];
    }
    const int64_t minNearest = nearestRange.Min();
    const float avgNearest = Average(static_cast<float>(nearestSum), n);

    // Two cities are neighbours when they are closer than the largest nearest distance plus 5.00.
    // With a largest value of 1405 the limit is 1905: a city at 1904 counts, one at 1905 does not.
    // Each city's nearest one is therefore always below the limit.
    const int64_t nd = nearestRange.max + 500;
    std::vector<int> neighbours(n + 1, 0);
    // The minimum starts at n, which no count of other cities can reach, so the first city always
    // replaces it.
    int minNeighbours = n, maxNeighbours = 0, neighbourSum = 0;
    for (int i = 1; i <= n; ++i) {
        const CandidateList& list = cityList(i);
        for (int e = 0; e < list.count; ++e) {
            int d = list.entries[e].dist;
            if (d > 0 && d < nd) ++neighbours[i];
        }
        minNeighbours = std::min(minNeighbours, neighbours[i]);
        maxNeighbours = std::max(maxNeighbours, neighbours[i]);
        neighbourSum += neighbours[i];
    }
    const float avgNeighbours = Average(static_cast<float>(neighbourSum), n);
    // Supplies the two decimals: an average of 3.25 becomes 325, and 325 % 100 prints as 25 after
    // the whole part 3.
    const float avgNeighbours100 = avgNeighbours * 100.0f;

    std::string& t = *text;
    t += "City statistics\r\n\r\n";
    t += "Map Radius (maximal distance from land to city) ";
    AppendDistance(t, mapRadius);
    t += "\r\n\r\nDistance between nearest cities:\r\nMin: ";
    AppendDistance(t, minNearest);
    t += ", Max: ";
    AppendDistance(t, nearestRange.max);
    t += ", Average ";
    AppendAverageDistance(t, avgNearest);
    t += "\r\n\r\nNumber of neighbour cities (neighbour distance ";
    AppendDistance(t, nd);
    t += "):\r\n";
    Append(t, "Min: %d, Max: %d, Average %d.%02d\r\n", minNeighbours, maxNeighbours,
           static_cast<int>(avgNeighbours), static_cast<int>(avgNeighbours100) % 100);
    t += "\r\nMaximum sum of distances to other cities: ";
    AppendDistance(t, maxSum);
    t += "\r\n\r\n";
    for (int i = 1; i <= n; ++i) {
        Append(t, "City %d, sum of distances to other cities: ", i);
        AppendDistance(t, sum[i]);
        Append(t, "\r\nCity %d, number of neighbour cities %d.\r\n", i, neighbours[i]);
        const CandidateList& list = cityList(i);
        for (int e = 0; e < list.count; ++e) {
            int d = list.entries[e].dist;
            // Must stay the same test as in the counting loop above, or the lines listed would not
            // match the number printed for the city.
            if (d <= 0 || d >= nd) continue;
            Append(t, "    City %2d, dist ", list.entries[e].key);
            AppendDistance(t, d);
            // Compared with the minimum over all cities, so the mark shows up at every pair that
            // ties for it and not once per city.
            t += d == minNearest ? " (Min)\r\n" : "\r\n";
        }
    }
    return 1;
}

// Spreads one city's sub-areas at a time, stores that city's figures and merges them into map-wide
// ranges and sums. The text is written only after the last city, so a failure on the way leaves
// *text as it was.
int VillageStatistics(CAreaCalculator& calc, std::string* text) {
    if (!text) return 0;
    if (!calc.CheckConnected()) {
        *text = "Objects on map are not connected.";
        return 0;
    }

    const int n = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    const int lastVillage = std::min<int>(calc.villageCount, static_cast<int>(calc.villageStates.size()) - 1);
    const int perCity = calc.map->villPerCity;
    const int radius = kStepDiagonal * calc.CityQuota();

    struct CityFigures {
        std::vector<int> villages;  // ascending numbers
        std::vector<int> cv;        // city to each village
        int minCV = 0, maxCV = 0, path = 0;
        float avgCV = 0, avgVV = 0;
    };
    // The map-wide lines come first in the report but need every city, so the figures of each city
    // are kept until the output loop. Index 0 is unused.
    std::vector<CityFigures> figures(n + 1);
    Range cvRange, vvRange, pathRange;
    float cvSum = 0, vvSum = 0;
    int64_t pathSum = 0;

    for (int i = 1; i <= n; ++i) {
        CityFigures& f = figures[i];
        for (int v = 1; v <= lastVillage; ++v)
            if (!calc.villageStates[v].absent && calc.villageStates[v].ownerCity == i) f.villages.push_back(v);
        // The figures are averages over exactly villPerCity villages.
        if (static_cast<int>(f.villages.size()) != perCity || calc.cityStates[i].absent) return 0;

        calc.SpreadSubAreas(i, radius);  // starts from cleared lists

        Range cityCV;
        int64_t cvTotal = 0, vvTotal = 0;
        int64_t path = INT64_MAX;
        for (int v : f.villages) {
            const CandidateList& list = calc.Node(calc.villageStates[v].column, calc.villageStates[v].row).candidates;
            int cv = 0;
            // In these lists the city is stored under its negated number and villages under their
            // positive ones, so city 3 is looked up as -3.
            if (!list.Find(-i, &cv)) return 0;  // the village does not reach its city
            // The loop includes the village itself, whose own entry must be present as well.
            for (int sister : f.villages) {
                int d = 0;
                if (!list.Find(sister, &d)) return 0;  // nor this sister village
            }
            f.cv.push_back(cv);
            cityCV.Add(cv);
            cvTotal += cv;
            for (int e = 0; e < list.count; ++e) {
                const Candidate& c = list.entries[e];
                // Skips the city's entry, already taken as cv, and the village's own entry at
                // distance 0; what remains are the sister villages.
                if (c.key < 0 || c.dist == 0) continue;
                vvRange.Add(c.dist);
                vvTotal += c.dist;
                // The shortest march from the city to this village and on to a sister. With cv =
                // 300 and a sister at 450 it is 750; the minimum runs over every ordered pair, as
                // the first stop matters.
                path = std::min<int64_t>(path, static_cast<int64_t>(cv) + c.dist);
            }
        }
        f.minCV = static_cast<int>(cityCV.Min());
        f.maxCV = static_cast<int>(cityCV.max);
        f.avgCV = Average(static_cast<float>(cvTotal), perCity);
        f.avgVV = Average(static_cast<float>(vvTotal), perCity) * 0.5f;
        // With a single village there is no second one to march on to.
        f.path = path == INT64_MAX ? 0 : static_cast<int>(path);

        // The two extremes of a city are enough to widen the map-wide range; its other villages
        // lie between them.
        cvRange.Add(f.minCV);
        cvRange.Add(f.maxCV);
        pathRange.Add(f.path);
        // Every city has exactly perCity villages, so the average of these averages weighs each
        // village equally.
        cvSum += f.avgCV;
        vvSum += f.avgVV;
        pathSum += f.path;
    }

    const int64_t minCV = cvRange.Min();
    const int64_t maxCV = cvRange.max;
    std::string& t = *text;
    auto appendLine = [&](int64_t lo, int64_t hi, float avg) {
        t += "Min: ";
        AppendDistance(t, lo);
        t += ", Max: ";
        AppendDistance(t, hi);
        t += ", Average ";
        AppendAverageDistance(t, avg);
        t += "\r\n";
    };
    t += "Village statistics\r\n\r\n";
    t += "Distance between villages and central city:\r\n";
    appendLine(minCV, maxCV, Average(cvSum, n));
    t += "\r\nDistances between villages of one city:\r\n";
    // With one village per city no pair was added, and the line reads Min 99.99, Max 0.00.
    appendLine(vvRange.Min(), vvRange.max, Average(vvSum, n));
    t += "\r\nArmy path to visit 2 villages:\r\n";
    appendLine(pathRange.Min(), pathRange.max, Average(static_cast<float>(pathSum), n));
    for (int i = 1; i <= n; ++i) {
        const CityFigures& f = figures[i];
        Append(t, "\r\nCity %d.\r\n", i);
        t += "Distances to villages:\r\n";
        appendLine(f.minCV, f.maxCV, f.avgCV);
        t += "Average distance between villages:";
        AppendAverageDistance(t, f.avgVV);
        t += "\r\n\r\nArmy path to visit 2 villages:";
        AppendDistance(t, f.path);
        t += "\r\n\r\n";
        for (size_t k = 0; k < f.villages.size(); ++k) {
            Append(t, "    Village %2d, dist ", f.villages[k]);
            AppendDistance(t, f.cv[k]);
            // The marks refer to the extremes of the whole map, not of this city, so a city may
            // show neither. When both extremes are equal, (Min) wins.
            t += f.cv[k] == minCV ? " (Min)\r\n" : f.cv[k] == maxCV ? " (Max)\r\n" : "\r\n";
        }
    }
    return 1;
}

namespace {

// Shared frame of both commands. The report writes into a local string, and *shown is assigned
// once at the end, so the caller gets either the full report or the prefix with whatever was
// written before the failure.
int RunReport(CGameMap& map, std::string* shown, int (*report)(CAreaCalculator&, std::string*),
              const char* errorPrefix) {
    if (!shown) return 0;
    std::string text;
    int ok = 0;
    try {
        // Built inside the try so that an exception from the construction, such as running out of
        // memory on a large map, also ends as a failed report.
        CAreaCalculator calculator(&map);
        ok = report(calculator, &text);
    } catch (...) {
        ok = 0;
    }
    *shown = ok ? text : errorPrefix + text;
    return ok;
}

}  // namespace

int CityStatisticsReport(CGameMap& map, std::string* shown) {
    return RunReport(map, shown, &CityStatistics,
                     "Error in city statistics calculation\r\n");
}

int VillageStatisticsReport(CGameMap& map, std::string* shown) {
    return RunReport(map, shown, &VillageStatistics,
                     "Error in village statistics calculation\r\n");
}
