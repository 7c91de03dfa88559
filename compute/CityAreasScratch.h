// Working data shared by the dominion computations of one calculator.
//
// The computations keep to one rule so that skipping work never changes a
// result: a node that is not passable always has an empty list, mark 0 and
// subArea 0 (construction leaves it so, and nothing offers to it or marks
// it), so the whole-grid loops can run over the passable cells alone, and
// all those nodes can be one shared node (CAreaNodes).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "compute/AreaCalculator.h"

struct DominionScratch {
    // Storage indices of the passable cells in scan order (column-major).
    bool passableReady = false;
    std::vector<int32_t> passable;

    // The lists that the straight-line offers of every city leave on an
    // empty list of each passable cell outside the main component.
    bool straightReady = false;
    int32_t straightMain = 0;
    int32_t straightCities = 0;
    std::vector<int32_t> outside;
    std::vector<CandidateList> outsideLists;

    // Scratch of the cities' spreads (SpreadAllCitiesFast): the search,
    // over the slots.
    CBucketSearch spreadSearch;
};

struct DominionAccess {
    static DominionScratch& Of(CAreaCalculator& calc) {
        if (!calc.dominion) calc.dominion = std::make_shared<DominionScratch>();
        return *calc.dominion;
    }
};

// Passable nodes in scan order.
const std::vector<int32_t>& PassableNodes(CAreaCalculator& calc);
// SpreadAllCities(radius) with the straight-line offers taken from a cache
// and, on lists that are all empty, city searches that stop where the city
// can enter no more lists.
void SpreadAllCitiesFast(CAreaCalculator& calc, int radius);
// FindCoverRadius with the same answer and radius, from one search per city
// that stops at the quota and one search from all cities together.
int FindCoverRadiusFast(CAreaCalculator& calc, int* mapRadius);
inline int64_t DistanceOr(const CAreaCalculator& calc, int32_t index, int key, int64_t missing) {
    int d = 0;
    return calc.nodes[index].candidates.Find(key, &d) ? d : missing;
}
