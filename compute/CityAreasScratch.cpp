#include "compute/CityAreasScratch.h"

#include <algorithm>
#include <climits>

const std::vector<int32_t>& PassableNodes(CAreaCalculator& calc) {
    DominionScratch& s = DominionAccess::Of(calc);
    if (!s.passableReady) {
        s.passable.clear();
        const AreaNode* const stored = calc.nodes.Stored();
        for (int32_t slot = 1; slot < calc.SlotCount(); ++slot) {
            if (stored[slot].city != -1) s.passable.push_back(calc.nodes.CellOf(slot));
        }
        s.passableReady = true;
    }
    return s.passable;
}

namespace {

// What offering every city, in ascending order, at its straight-line distance
// leaves in an empty list: the 24 nearest by (distance, city number). A city
// whose squared distance is not below that of the list's last entry cannot
// enter a full list (the distance never falls as the squared one grows).
void BuildStraightLists(CAreaCalculator& calc, DominionScratch& s) {
    s.outside.clear();
    s.outsideLists.clear();
    const int lastCity = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    for (int32_t index : PassableNodes(calc)) {
        if (calc.nodes[index].component == calc.mainComponent) continue;
        const int column = index / calc.rows, row = index % calc.rows;
        CandidateList list;
        int64_t worst = INT64_MAX;
        for (int c = 1; c <= lastCity; ++c) {
            const ObjectState& city = calc.cityStates[c];
            if (city.absent) continue;
            const int64_t dc = column - city.column, dr = row - city.row;
            const int64_t sq = dc * dc + dr * dr;
            if (list.count == CandidateList::kCapacity && sq >= worst) continue;
            list.Offer(c, StraightLineDistance(column, row, city.column, city.row));
            if (list.count == CandidateList::kCapacity) {
                const ObjectState& last = calc.cityStates[list.entries[list.count - 1].key];
                const int64_t lc = column - last.column, lr = row - last.row;
                worst = lc * lc + lr * lr;
            }
        }
        s.outside.push_back(index);
        s.outsideLists.push_back(list);
    }
    s.straightMain = calc.mainComponent;
    s.straightCities = calc.cityCount;
    s.straightReady = true;
}

}  // namespace

namespace {

// Every city's spread to `radius`, in ascending city order, on lists that are
// all empty: the same lists as SpreadCity for each city, with less work. A
// list then holds the nearest cities by (distance, city number), all open.
// City c's search still settles every cell at its exact distance, but a cell
// whose list is full of cities nearer than c there (or as near: they have
// smaller numbers) neither takes c nor passes the search on. That loses no
// entry: those 24 cities are also at least as near as c, with smaller numbers,
// in every cell whose shortest path from c runs through that cell (their
// distances grow by at most the step that c's grows by, and they spread as far
// since the radius is the same), so c would be dropped there anyway. A cell
// reached only around such cells gets c at a distance no smaller than the
// true one and drops it for the same reason. Since each key enters a list
// once, in ascending order, an entry simply goes behind those not farther.
void SpreadCitiesInOrder(CAreaCalculator& calc, DominionScratch& s, int radius) {
    AreaNode* const stored = calc.nodes.Stored();
    const auto steps = calc.NodeSteps();
    // The lists are read in bucket order, scattered over the grid: fetch a
    // few cells ahead (the count and the last entry).
    const auto ahead = [stored](int32_t slot) {
        const CandidateList& list = stored[slot].candidates;
        __builtin_prefetch(&list);
        __builtin_prefetch(&list.entries[CandidateList::kCapacity - 1]);
    };
    const int lastCity = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    for (int c = 1; c <= lastCity; ++c) {
        const ObjectState& city = calc.cityStates[c];
        if (city.absent || !calc.InGrid(city.column, city.row)) continue;
        s.spreadSearch.Prepare(calc.SlotCount());
        s.spreadSearch.Start(calc.SlotAt(city.column, city.row), 0);
        s.spreadSearch.Run(
            radius, steps,
            [stored, c](int32_t slot, int32_t d) {
                return stored[slot].candidates.OfferNew(c, d) ? CBucketSearch::kExpand : CBucketSearch::kHold;
            },
            ahead);
    }
}

bool AllListsEmpty(CAreaCalculator& calc) {
    for (int32_t index : PassableNodes(calc)) {
        if (calc.nodes[index].candidates.count != 0) return false;
    }
    const int lastCity = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    for (int c = 1; c <= lastCity; ++c) {
        const ObjectState& city = calc.cityStates[c];
        if (city.absent || !calc.InGrid(city.column, city.row)) continue;
        if (calc.Node(city.column, city.row).candidates.count != 0) return false;
    }
    return true;
}

}  // namespace

void SpreadAllCitiesFast(CAreaCalculator& calc, int radius) {
    DominionScratch& s = DominionAccess::Of(calc);
    if (AllListsEmpty(calc)) {
        SpreadCitiesInOrder(calc, s, radius);
    } else {
        for (int c = 1; c <= calc.cityCount; ++c) calc.SpreadCity(c, radius);
    }
    if (!s.straightReady || s.straightMain != calc.mainComponent ||
        s.straightCities != calc.cityCount) {
        BuildStraightLists(calc, s);
    }
    const int lastCity = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    for (size_t k = 0; k < s.outside.size(); ++k) {
        const int32_t index = s.outside[k];
        CandidateList& list = calc.nodes[index].candidates;
        if (list.count == 0) {
            list = s.outsideLists[k];
            continue;
        }
        // A path reached this cell too (only when the cities are not all on
        // the main land): offer in full, as the plain loop does.
        const int column = index / calc.rows, row = index % calc.rows;
        for (int c = 1; c <= lastCity; ++c) {
            const ObjectState& city = calc.cityStates[c];
            if (!city.absent)
                list.Offer(c, StraightLineDistance(column, row, city.column, city.row));
        }
    }
}

int FindCoverRadiusFast(CAreaCalculator& calc, int* mapRadius) {
    const int quota = calc.CityQuota();
    const int lastCity = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    constexpr int kLastRadius = 5000;
    CBucketSearch search;
    const AreaNode* const stored = calc.nodes.Stored();
    const int32_t slotCount = calc.SlotCount();
    const auto steps = calc.NodeSteps();

    // The radius every city needs for its quota: the largest quota-th
    // smallest distance. Searching whole buckets past the quota-th cell makes
    // the cells taken include the quota nearest ones.
    int citiesNeed = 0;
    std::vector<int32_t> found;
    for (int c = 1; c <= lastCity && citiesNeed <= kLastRadius; ++c) {
        const ObjectState& city = calc.cityStates[c];
        if (city.absent) continue;
        // Outside the grid: no start (Start ignores -1).
        const int32_t start = calc.InGrid(city.column, city.row) ? calc.SlotAt(city.column, city.row) : -1;
        found.clear();
        int lastBucket = INT_MAX;
        search.Prepare(slotCount);
        search.Start(start, 0);
        search.Run(kLastRadius, steps, [&](int32_t, int32_t d) {
            if (d / 100 > lastBucket) return false;
            found.push_back(d);
            if (static_cast<int>(found.size()) == quota) lastBucket = d / 100;
            return true;
        });
        if (static_cast<int>(found.size()) < quota || quota <= 0) {
            if (quota > 0) citiesNeed = INT_MAX;
            continue;
        }
        std::nth_element(found.begin(), found.begin() + (quota - 1), found.end());
        citiesNeed = std::max(citiesNeed, found[quota - 1]);
    }

    // The largest distance from a main-land cell to its nearest city.
    std::vector<int32_t> starts;
    for (int c = 1; c <= lastCity; ++c) {
        const ObjectState& city = calc.cityStates[c];
        if (!city.absent && calc.InGrid(city.column, city.row)) starts.push_back(calc.SlotAt(city.column, city.row));
    }
    int64_t mainCells = 0;
    for (int32_t index : PassableNodes(calc)) {
        if (calc.nodes[index].component == calc.mainComponent) ++mainCells;
    }
    int64_t reachedMain = 0;
    int farthest = 0;
    search.Prepare(slotCount);
    for (int32_t start : starts) search.Start(start, 0);
    search.Run(kLastRadius, steps,
               [&](int32_t slot, int32_t d) {
                   if (stored[slot].component == calc.mainComponent) {
                       ++reachedMain;
                       farthest = std::max(farthest, static_cast<int>(d));
                   }
                   return true;
               });
    const int landNeed = reachedMain == mainCells ? farthest : INT_MAX;

    for (int radius = 1000; radius < 5100; radius += 500) {
        if (citiesNeed <= radius && landNeed <= radius) {
            if (mapRadius) *mapRadius = farthest;
            return 1;
        }
    }
    if (mapRadius) *mapRadius = 0;
    return 0;
}
