// The cell type census as the Map Statistic dialog and `qvn2map stats cells`
// show it: ten value texts "count (percent%)", each share taken against the
// playable cells or against the passable ones.
#pragma once

#include <string>

#include "model/GameMap.h"

enum CellStatisticsRow {
    kCellStatCells,
    kCellStatPassable,
    kCellStatLands,
    kCellStatSeas,
    kCellStatNoLands,
    kCellStatForests,
    kCellStatDeserts,
    kCellStatSwamps,
    kCellStatMountains,
    kCellStatPasses,
    kCellStatRows
};

struct CellStatistics {
    // One text per row; an optional row (forests .. passes) whose count is 0
    // stays empty, and the dialog hides it.
    std::string texts[kCellStatRows];
};

// "%d (%d.%02d%%)" of count against divisor, in 64-bit arithmetic.
std::string FormatCellShare(int count, int divisor);

CellStatistics FormatCellStatistics(const CellCensus& census);
// Counts the map's playable cells and formats them.
CellStatistics ComputeCellStatistics(const CGameMap& map);

// The row's key for the command-line listing: "cells", "passable", "lands",
// "seas", "nolands", "forests", "deserts", "swamps", "mountains", "passes".
const char* CellStatisticsKey(int row);
