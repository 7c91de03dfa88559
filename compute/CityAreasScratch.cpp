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

void SpreadAllCitiesFast(CAreaCalculator& calc, int radius, bool keepKeyNodes) {
    DominionScratch& s = DominionAccess::Of(calc);
    for (int c = 1; c <= calc.cityCount; ++c) calc.SpreadCity(c, radius);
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
