// The balanced method of the City Areas command, for the maps where the
// growth method fails or leaves cells cut off from their city.
//
// 1. Assignment: a transportation problem. Every city supplies its quota
//    less its own cell, every passable cell takes at most one unit, and the
//    cost of a cell for a city is the path distance of the spreads (100 a
//    side step, 141 a diagonal one); a cell beyond the main land costs a
//    large constant plus the straight-line distance. The arcs are each
//    cell's nearest cities, then pricing rounds add the arcs that the
//    optimum's potentials show missing, until it is optimal over all cities.
//    Where many island cells lie far from most cities, a coarse problem with
//    the island cells in blocks prices the cities first, and each island
//    cell lists the cities that it sends there or makes cheapest.
//    A tiny tie-break (the squared straight-line distance) keeps areas from
//    interleaving where integer distances tie.
// 2. Connectivity repair: the optimum hangs together only through corners;
//    the validity check's steps (side, or corner between two impassable
//    cells) leave pieces cut off. Cut-off cells join a touching area, and the
//    one-cell imbalances travel along the cheapest chains of transfers
//    between touching areas; no city cell moves, and no cell whose removal
//    would split its area. A city that no chain reaches pushes through a
//    neighbour's neck; where that fails too, the areas are grown again from
//    the optimum's prices along the check's steps only, and what no growth
//    reaches (land behind a neck that the cities beyond cannot take) goes,
//    cut off, to the nearest cities still short. Last, a city left too
//    little Land for its villages takes pieces of the areas it touches (a
//    cell and what hangs on it alone), paid for with its cut-off cells.
// 3. Where the main land cannot hold every quota, every city first takes its
//    central part and its villages' cells there, so that no coastal city
//    fills up with island cells and has no room left for its villages.
//
// A computation reads the calculator's grid and connectivity and writes
// nothing until WriteToMap.
#pragma once

#include <cstdint>
#include <vector>

#include "compute/AreaCalculator.h"
#include "model/Progress.h"

struct BalancedAreasReport {
    int64_t optimumDistance = 0;  // the transportation optimum (no island constant)
    int pricingRounds = 0;
    int arcs = 0;
    int movedCells = 0;     // cells that the connectivity repair traded
    int detachedCells = 0;  // owned main-land cells still cut off from their city
};

class CBalancedCityAreas {
public:
    explicit CBalancedCityAreas(CAreaCalculator& calc) : calc(calc) {}

    // Island cells times cities past which, where the nearest cities cannot
    // carry the quotas, the island cells' cities come from a coarse problem
    // instead of ever longer lists (the same optimum, found faster on land
    // that is mostly islands). Tests lower it to take that way on small maps.
    int64_t coarseIslandArcs = 2000000;

    // 1 when every city got exactly its quota; otherwise 0 and one of the
    // City Areas messages in *error. progress(userData, step, percent) runs
    // after each pricing round and each repair round.
    int Compute(const char** error, ProgressCallback progress, void* userData);
    // The computed areas into the map (SelectObject and AssignCell, as the
    // growth writes them); the selection is kept.
    void WriteToMap();
    const BalancedAreasReport& Report() const { return report; }
    // The computed areas' distance sum, measured as TotalAreaDistance does
    // (a search per city: asked for, not computed with the areas).
    int64_t TotalDistance() const;

private:
    CAreaCalculator& calc;
    BalancedAreasReport report;
    std::vector<int32_t> landNode;  // passable cells, storage node index each
    std::vector<int32_t> owner;     // per passable cell: its city, 0 none
};

// The sum, over every owned passable cell, of the path distance from its
// owner city (the straight-line distance for a cell beyond the main land),
// in hundredths; the measure both methods are compared by. -1 when the map
// has no main land with its cities.
int64_t TotalAreaDistance(CGameMap& map);

// Owned cells that a fresh MarkConnectedCells leaves unmarked.
int CountDetachedCells(const CGameMap& map);
