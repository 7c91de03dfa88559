// The City Areas command's polish of an allocation: border swaps between
// neighbouring cities (Improve.cpp) and the trade of cells cut off from
// their city (Isolated.cpp).
//
// Both passes read the lists of one spread (every city to 141 x N). That
// spread depends only on the land and the cities, and neither pass changes a
// list, so the object makes it once, when it is built, and the passes read
// it for as long as the object lives. Nothing else may run on the
// calculator meanwhile; a new round of passes is a new object.
#pragma once

#include "compute/AreaCalculator.h"
#include "model/Progress.h"

class CCityAreaImprovement {
public:
    // After a successful allocation on calc (CCityAreaAllocation, which
    // sets finalRadius).
    explicit CCityAreaImprovement(CAreaCalculator& calc);
    CCityAreaImprovement(const CCityAreaImprovement&) = delete;
    CCityAreaImprovement& operator=(const CCityAreaImprovement&) = delete;

    // One pass over the map of swaps that bring cells nearer their city.
    int ImproveCityAreas(ProgressCallback progress, void* userData);
    // Trades cells cut off from their city; 1 when none is left.
    int RemoveIsolatedCells(ProgressCallback progress, void* userData);

private:
    void SetCellCity(int c, int column, int row);

    CAreaCalculator& calc;
};
