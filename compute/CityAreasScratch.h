// Working data shared by the dominion computations of one calculator, and the
// search they use where a spread only needs to reach a few cells.
//
// The computations keep to one rule so that skipping work never changes a
// result: a node that is not passable always has an empty list, mark 0 and
// subArea 0 (construction leaves it so, and nothing offers to it or marks
// it), so the whole-grid loops can run over the passable cells alone.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "compute/AreaCalculator.h"

struct DominionScratch {
    // Passable nodes of the grid in scan order (column-major).
    bool passableReady = false;
    std::vector<int32_t> passable;

    // The lists that the straight-line offers of every city leave on an
    // empty list of each passable cell outside the main component.
    bool straightReady = false;
    int32_t straightMain = 0;
    int32_t straightCities = 0;
    std::vector<int32_t> outside;
    std::vector<CandidateList> outsideLists;

    // Every inner list holds exactly what clearing them and
    // SpreadAllCities(141 x N) gives (the improvement passes only read them).
    bool improveListsReady = false;

    // Where key c stands in the lists after the last SpreadAllCities: node
    // and entry. Valid while the lists change only in their fixed flags.
    struct KeySlot {
        int32_t index;
        int32_t slot;
    };
    bool keyNodesReady = false;
    std::vector<std::vector<KeySlot>> keyNodes;

    // Scratch of the cities' spreads (SpreadAllCitiesFast): distances, held
    // unreached between spreads, the cells touched, the bucket queue and the
    // passable cells.
    std::vector<int32_t> spreadDist;
    std::vector<int32_t> spreadTouched;
    std::vector<int32_t> spreadBuckets[3];
    std::vector<uint8_t> spreadOpen;  // 1: the node is passable
};

struct DominionAccess {
    static DominionScratch& Of(CAreaCalculator& calc) {
        if (!calc.dominion) calc.dominion = std::make_shared<DominionScratch>();
        return *calc.dominion;
    }
};

// Passable nodes in scan order.
const std::vector<int32_t>& PassableNodes(CAreaCalculator& calc);
// Lists changed by something other than the improvement passes' spread.
void ForgetImproveLists(CAreaCalculator& calc);
// SpreadAllCities(radius) with the straight-line offers taken from a cache
// and, on lists that are all empty, city searches that stop where the city
// can enter no more lists; when keepKeyNodes is set, also records which
// nodes took which city.
void SpreadAllCitiesFast(CAreaCalculator& calc, int radius, bool keepKeyNodes);
// FindCoverRadius with the same answer and radius, from one search per city
// that stops at the quota and one search from all cities together.
int FindCoverRadiusFast(CAreaCalculator& calc, int* mapRadius);
// The straight-line distance of the spreads between two storage positions.
inline int StraightLineDistance(int c1, int r1, int c2, int r2) {
    const double dc = c1 - c2, dr = r1 - r2;
    return static_cast<int>(100.0 * std::sqrt(dc * dc + dr * dr));
}

// An exact shortest-path search over passable cells with a three-bucket
// queue (bucket width 100, the cheapest step): a cell taken from its bucket
// can no longer improve, so it is settled there. Cells are settled bucket by
// bucket; the distances are those of the spreads.
class CAreaSearch {
public:
    // enter(index): may the search step onto this passable node;
    // settle(index, d): called once per reached cell (the starts with 0);
    // answers false to stop the search. Returns the number of cells settled.
    // With kEnterTestsPassable, enter(index) answers for every node in the
    // grid, passable or not, and the nodes themselves are not read.
    template <bool kEnterTestsPassable = false, class Enter, class Settle>
    int Run(const CAreaCalculator& calc, const int32_t* starts, int startCount, int maxDist,
            Enter enter, Settle settle);

private:
    std::vector<int32_t> dist;
    std::vector<uint8_t> done;
    std::vector<int32_t> touched;
    std::vector<int32_t> buckets[3];
};

template <bool kEnterTestsPassable, class Enter, class Settle>
int CAreaSearch::Run(const CAreaCalculator& calc, const int32_t* starts, int startCount,
                     int maxDist, Enter enter, Settle settle) {
    const int32_t cellCount = calc.columns * calc.rows;
    constexpr int32_t kFar = INT32_MAX;
    if (static_cast<int32_t>(dist.size()) != cellCount) {
        dist.assign(cellCount, kFar);
        done.assign(cellCount, 0);
    }
    const int32_t rows = calc.rows;
    const int32_t offsets[8] = {-rows - 1, -rows, -rows + 1, -1, 1, rows - 1, rows, rows + 1};
    const int32_t costs[8] = {kStepDiagonal, kStepStraight, kStepDiagonal, kStepStraight,
                              kStepStraight, kStepDiagonal, kStepStraight, kStepDiagonal};
    touched.clear();
    for (auto& b : buckets) b.clear();
    for (int i = 0; i < startCount; ++i) {
        const int32_t s = starts[i];
        if (s < 0 || s >= cellCount || dist[s] == 0) continue;
        dist[s] = 0;
        touched.push_back(s);
        buckets[0].push_back(s);
    }
    size_t pending = buckets[0].size();
    int settled = 0;
    bool stop = false;
    for (int current = 0; pending > 0 && !stop; ++current) {
        std::vector<int32_t>& bucket = buckets[current % 3];
        size_t k = 0;
        for (; k < bucket.size(); ++k) {
            const int32_t index = bucket[k];
            const int32_t d = dist[index];
            // Improved since it was queued, or queued twice in one bucket.
            if (d / 100 != current || done[index]) continue;
            done[index] = 1;
            ++settled;
            if (!settle(index, d)) {
                stop = true;
                break;
            }
            for (int o = 0; o < 8; ++o) {
                const int32_t next = index + offsets[o];
                if (next < 0 || next >= cellCount) continue;
                if (!kEnterTestsPassable && calc.nodes[next].city == -1) continue;
                if (!enter(next)) continue;
                const int32_t nd = d + costs[o];
                if (nd > maxDist) continue;
                int32_t& g = dist[next];
                if (g <= nd) continue;
                if (g == kFar) touched.push_back(next);
                g = nd;
                buckets[(nd / 100) % 3].push_back(next);
                ++pending;
            }
        }
        pending -= bucket.size();
        bucket.clear();
    }
    for (int32_t index : touched) {
        dist[index] = kFar;
        done[index] = 0;
    }
    return settled;
}

// The lists of the improvement passes (every city to 141 x N), made once and
// kept while only those passes run.
void PrepareImproveLists(CAreaCalculator& calc);

inline int64_t DistanceOr(const CAreaCalculator& calc, int32_t index, int key, int64_t missing) {
    int d = 0;
    return calc.nodes[index].candidates.Find(key, &d) ? d : missing;
}
