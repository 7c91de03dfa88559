#include "compute/CityAreasScratch.h"

#include <algorithm>
#include <climits>

const std::vector<int32_t>& PassableNodes(CAreaCalculator& calc) {
    DominionScratch& s = DominionAccess::Of(calc);
    if (!s.passableReady) {
        s.passable.clear();
        const int32_t n = static_cast<int32_t>(calc.nodes.size());
        for (int32_t i = 0; i < n; ++i) {
            if (calc.nodes[i].city != -1) s.passable.push_back(i);
        }
        s.passableReady = true;
    }
    return s.passable;
}

void ForgetImproveLists(CAreaCalculator& calc) {
    DominionScratch& s = DominionAccess::Of(calc);
    s.improveListsReady = false;
    s.keyNodesReady = false;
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
    constexpr int32_t kUnreached = INT32_MAX;
    constexpr int32_t kSettled = -1;
    constexpr size_t kAhead = 8;
    const int32_t cellCount = calc.columns * calc.rows;
    if (static_cast<int32_t>(s.spreadDist.size()) != cellCount) s.spreadDist.assign(cellCount, kUnreached);
    int32_t* dist = s.spreadDist.data();
    AreaNode* nodes = calc.nodes.data();
    const int32_t rows = calc.rows;
    const int32_t offsets[8] = {-rows - 1, -rows, -rows + 1, -1, 1, rows - 1, rows, rows + 1};
    const int32_t costs[8] = {kStepDiagonal, kStepStraight, kStepDiagonal, kStepStraight,
                              kStepStraight, kStepDiagonal, kStepStraight, kStepDiagonal};
    std::vector<int32_t>& touched = s.spreadTouched;
    // The cells a search may step on, packed: the nodes lie far apart in
    // memory, and the searches look at every neighbour of every cell.
    s.spreadOpen.resize(cellCount);
    uint8_t* open = s.spreadOpen.data();
    for (int32_t i = 0; i < cellCount; ++i) open[i] = nodes[i].city != -1;
    const int lastCity = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    for (int c = 1; c <= lastCity; ++c) {
        const ObjectState& city = calc.cityStates[c];
        if (city.absent || !calc.InGrid(city.column, city.row)) continue;
        const int32_t start = calc.NodeIndex(city.column, city.row);
        touched.clear();
        for (auto& b : s.spreadBuckets) b.clear();
        dist[start] = 0;
        touched.push_back(start);
        s.spreadBuckets[0].push_back(start);
        size_t pending = 1;
        for (int current = 0; pending > 0; ++current) {
            std::vector<int32_t>& bucket = s.spreadBuckets[current % 3];
            for (size_t k = 0; k < bucket.size(); ++k) {
                // The lists are read in bucket order, scattered over the grid:
                // fetch a few cells ahead (the count and the last entry).
                if (k + kAhead < bucket.size()) {
                    const CandidateList& ahead = nodes[bucket[k + kAhead]].candidates;
                    __builtin_prefetch(&ahead);
                    __builtin_prefetch(&ahead.entries[CandidateList::kCapacity - 1]);
                }
                const int32_t index = bucket[k];
                const int32_t d = dist[index];
                // Settled already, or improved since it was queued.
                if (d == kSettled || d / 100 != current) continue;
                dist[index] = kSettled;
                CandidateList& list = nodes[index].candidates;
                Candidate* e = list.entries;
                int n = list.count;
                if (n == CandidateList::kCapacity) {
                    if (e[n - 1].dist <= d) continue;
                    n = CandidateList::kCapacity - 1;  // the last entry is dropped
                }
                int p = n;
                while (p > 0 && e[p - 1].dist > d) {
                    e[p] = e[p - 1];
                    --p;
                }
                e[p].fixed = 0;
                e[p].key = static_cast<int16_t>(c);
                e[p].dist = d;
                list.count = static_cast<int16_t>(n + 1);
                list.openCount = static_cast<int16_t>(n + 1);
                for (int o = 0; o < 8; ++o) {
                    const int32_t next = index + offsets[o];
                    if (next < 0 || next >= cellCount) continue;
                    if (!open[next]) continue;
                    const int32_t nd = d + costs[o];
                    if (nd > radius) continue;
                    int32_t& g = dist[next];
                    if (g <= nd) continue;  // kSettled included
                    if (g == kUnreached) touched.push_back(next);
                    g = nd;
                    s.spreadBuckets[(nd / 100) % 3].push_back(next);
                    ++pending;
                }
            }
            pending -= bucket.size();
            bucket.clear();
        }
        for (int32_t index : touched) dist[index] = kUnreached;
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

void SpreadAllCitiesFast(CAreaCalculator& calc, int radius, bool keepKeyNodes) {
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
    s.keyNodesReady = false;
    if (keepKeyNodes) {
        s.keyNodes.assign(static_cast<size_t>(std::max<int>(calc.cityCount, 0)) + 1, {});
        for (int32_t index : PassableNodes(calc)) {
            const CandidateList& list = calc.nodes[index].candidates;
            for (int e = 0; e < list.count; ++e) {
                const int key = list.entries[e].key;
                if (key >= 1 && key <= calc.cityCount) s.keyNodes[key].push_back({index, e});
            }
        }
        s.keyNodesReady = true;
    }
}

int FindCoverRadiusFast(CAreaCalculator& calc, int* mapRadius) {
    const int quota = calc.CityQuota();
    const int lastCity = std::min<int>(calc.cityCount, static_cast<int>(calc.cityStates.size()) - 1);
    constexpr int kLastRadius = 5000;
    CAreaSearch search;
    auto anywhere = [](int32_t) { return true; };

    // The radius every city needs for its quota: the largest quota-th
    // smallest distance. Searching whole buckets past the quota-th cell makes
    // the cells taken include the quota nearest ones.
    int citiesNeed = 0;
    std::vector<int32_t> found;
    for (int c = 1; c <= lastCity && citiesNeed <= kLastRadius; ++c) {
        const ObjectState& city = calc.cityStates[c];
        if (city.absent) continue;
        const int32_t start = calc.NodeIndex(city.column, city.row);
        found.clear();
        int lastBucket = INT_MAX;
        search.Run(calc, &start, 1, kLastRadius, anywhere, [&](int32_t, int32_t d) {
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
        if (!city.absent) starts.push_back(calc.NodeIndex(city.column, city.row));
    }
    int64_t mainCells = 0;
    for (int32_t index : PassableNodes(calc)) {
        if (calc.nodes[index].component == calc.mainComponent) ++mainCells;
    }
    int64_t reachedMain = 0;
    int farthest = 0;
    search.Run(calc, starts.data(), static_cast<int>(starts.size()), kLastRadius, anywhere,
               [&](int32_t index, int32_t d) {
                   if (calc.nodes[index].component == calc.mainComponent) {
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
