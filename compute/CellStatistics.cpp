/*
 * Turns a map's cell census into display texts, each a count with its percentage.
 * ComputeCellStatistics has the map fill a census and passes it to FormatCellStatistics, which
 * picks each row's divisor and leaves the text to FormatCellShare.
 */
#include "compute/CellStatistics.h"

#include <cstdint>
#include <cstdio>

std::string FormatCellShare(int count, int divisor) {
    if (divisor == 0) divisor = 1;
    // In int, count * 10000 would overflow from 214749 cells on.
    const int64_t c = count, d = divisor;
    char buffer[64];
    // Both parts truncate: 2 of 3 gives 200 / 3 = 66 and 20000 / 3 % 100 = 66, so "2 (66.66%)";
    // shares can add up to less than 100.
    std::snprintf(buffer, sizeof buffer, "%d (%d.%02d%%)", count, static_cast<int>(c * 100 / d),
                  static_cast<int>((c * 10000 / d) % 100));
    return buffer;
}

CellStatistics FormatCellStatistics(const CellCensus& census) {
    const int total = census.total != 0 ? census.total : 1;
    // Without passable cells their rows fall back to the playable total, already held nonzero.
    const int passable = census.passable != 0 ? census.passable : total;
    CellStatistics s;
    // The whole is always 100%; the count is the true one, also 0 for a map
    // without playable cells (the divisor alone is held at 1).
    s.texts[kCellStatCells] = std::to_string(census.total) + " (100.00%)";
    s.texts[kCellStatPassable] = FormatCellShare(census.passable, total);
    s.texts[kCellStatLands] = FormatCellShare(census.land, passable);
    s.texts[kCellStatSeas] = FormatCellShare(census.sea, total);
    s.texts[kCellStatNoLands] = FormatCellShare(census.noLand, total);
    if (census.forest) s.texts[kCellStatForests] = FormatCellShare(census.forest, passable);
    if (census.desert) s.texts[kCellStatDeserts] = FormatCellShare(census.desert, passable);
    if (census.swamp) s.texts[kCellStatSwamps] = FormatCellShare(census.swamp, passable);
    if (census.mountains) s.texts[kCellStatMountains] = FormatCellShare(census.mountains, total);
    if (census.passes) s.texts[kCellStatPasses] = FormatCellShare(census.passes, passable);
    return s;
}

CellStatistics ComputeCellStatistics(const CGameMap& map) {
    CellCensus census;
    map.CountCellTypes(census);
    return FormatCellStatistics(census);
}

// The keys must stay in CellStatisticsRow order, since the row indexes them directly. A row out of
// range, kCellStatRows included, gives an empty string, not null.
const char* CellStatisticsKey(int row) {
    static const char* const keys[kCellStatRows] = {"cells",   "passable", "lands",
                                                    "seas",    "nolands",  "forests",
                                                    "deserts", "swamps",   "mountains",
                                                    "passes"};
    return (row >= 0 && row < kCellStatRows) ? keys[row] : "";
}
