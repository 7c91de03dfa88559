// The game's rules for a playable map, and the smaller rule set for city
// areas alone. Both only read the map; every finding becomes report text.
#include "compute/Validity.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "compute/ConnectivityCheck.h"
#include "model/GameMap.h"

namespace {

// Appends one formatted line to the report, when there is one.
void Append(std::string* report, const char* format, ...) {
    // Without a report the checks still run in full and only the return value counts.
    if (!report) return;
    // One call can add at most 255 characters; longer output is cut.
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    *report += buffer;
}

// The result is handed to Append as the format itself, so these texts must not contain a percent
// sign.
const char* Verdict(int ok) { return ok ? "Check Ok.\r\n" : "Check Error.\r\n"; }

// Rule 1 reads the same in both checks.
int CityCountRule(std::string* report, int cityCount, int maxCities) {
    const int ok = cityCount == maxCities;
    Append(report, "Rule 1. Map must have %d cities.\r\n", maxCities);
    if (!ok) Append(report, "    Map has only %d cities.\r\n", cityCount);
    Append(report, Verdict(ok));
    return ok;
}

// An owner number from the grid, mapped to 0 when it names no table entry
// (only damaged data can hold such a number).
int Owner(int number, int maximum) { return (number > 0 && number <= maximum) ? number : 0; }

}  // namespace

// Every rule is checked even after an earlier one has failed, so one run lists all findings. The
// connectivity rules come first, then a single pass over the grid fills the tallies from which the
// ownership rules are judged. Each rule has its own verdict, while result only ever goes from 1 to
// 0.
int CheckValidity(const CGameMap& map, std::string* report) {
    // Connectivity alone, in a few bytes per cell: the check needs no
    // candidate lists, and a large map could not afford them here.
    CConnectivityCheck calculator(map);
    int result = 1;

    Append(report, "Rule 0. All objects on map must be connected by land\r\n");
    if (!calculator.CheckConnected()) {
        Append(report, "Check Error.\r\n\r\n");
        result = 0;
    } else {
        Append(report, "Check Ok.\r\n\r\n");
    }

    Append(report,
           "Rule 0.2. All villages must be in connected city area,\r\n"
           "Rule 0.3. (optional) All cells must be in connected city area.\r\n");
    // Has to run before the two loops below, which ask for detached cells.
    calculator.MarkConnectedCells();
    // Kept apart from result, which rule 0 may already have cleared, so that this section prints
    // its own verdict.
    int connectedOk = 1;
    for (int i = 1; i <= map.maxVillages; ++i) {
        const VillageRecord& v = map.villages[i];
        // Unused table slots have number 0. A village without an owner has no city to be cut off
        // from and is left to rule 6.
        if (v.number == 0 || v.ownerCity == 0) continue;
        int column = 0, row = 0;
        map.CellIndex(v.x, v.y, &column, &row);
        if (calculator.IsDetachedCell(column, row)) {
            Append(report, "Village %d are isolated from city %d\r\n", v.number, v.ownerCity);
            connectedOk = 0;
            result = 0;
        }
    }
    // Visits only the cells strictly inside the map bounds; the outermost rows and columns are
    // left out.
    for (int x = map.left + 1; x < map.right; ++x) {
        for (int y = map.bottom + 1; y < map.top; ++y) {
            int column = 0, row = 0;
            map.CellIndex(x, y, &column, &row);
            if (!calculator.IsDetachedCell(column, row)) continue;
            const MapCell& cell = map.CellAt(x, y);
            const int village = Owner(cell.village, map.maxVillages);
            // Warns only about cells that belong to a city, directly or through a village that has
            // an owner. The test for village 0 comes first, so slot 0 of the table is not
            // consulted.
            if (cell.city == 0 && (village == 0 || map.villages[village].ownerCity == 0)) continue;
            // A detached cell is only a warning, as rule 0.3 is optional: neither connectedOk nor
            // result changes here.
            Append(report, "Warning: Cell (%d,%d) are isolated from city %d\r\n", x, y,
                   map.GetOwnerCity(x, y));
        }
    }
    Append(report, connectedOk ? "Check Ok.\r\n\r\n" : "Check Error.\r\n\r\n");

    // Slot 0 of the city tallies collects what has no valid owner; rules 6 and 7 read it. The
    // extra element makes room for it beside the numbers 1 to the maximum.
    std::vector<int> villagesOwned(static_cast<size_t>(map.maxCities) + 1, 0);
    std::vector<int> cellsOwned(static_cast<size_t>(map.maxCities) + 1, 0);
    std::vector<int> villageCells(static_cast<size_t>(map.maxVillages) + 1, 0);
    int illegalFound = 0, illegalX = 0, illegalY = 0;
    for (int x = map.left; x <= map.right; ++x) {
        for (int y = map.bottom; y <= map.top; ++y) {
            int mask = 0;
            // This scan includes the border cells, hence the IsInside test before the sea test.
            // Each hit overwrites the one before, so the report names the last illegal cell in
            // scan order: the largest x and, within it, the largest y.
            if (map.IsInside(x, y) && map.IsIllegalSea(x, y, &mask)) {
                illegalFound = 1;
                illegalX = x;
                illegalY = y;
            }
            // Sea and impassable ground need no owner and enter none of the tallies.
            if (!(map.IsGround(x, y) && map.IsPassable(x, y))) continue;
            const MapCell& cell = map.CellAt(x, y);
            // The order of the cases decides who gets the cell: a city's site counts for that
            // city, a village's site for that village, then the village number of the cell goes
            // before its city number. Each cell is counted for one owner only.
            if (map.IsCity(x, y)) {
                ++cellsOwned[map.FindCityAt(x, y)];
            } else if (map.IsVillage(x, y)) {
                const int v = map.FindVillageAt(x, y);
                ++villageCells[v];
                // The village is credited to its city here, at its site on the grid, so a village
                // that is in the table but not on the map adds nothing to rule 4.
                ++villagesOwned[Owner(map.villages[v].ownerCity, map.maxCities)];
            } else if (cell.village != 0) {
                ++villageCells[Owner(cell.village, map.maxVillages)];
            } else {
                // A plain cell with no city number lands in slot 0 and becomes an unclaimed cell
                // under rule 7.
                ++cellsOwned[Owner(cell.city, map.maxCities)];
            }
        }
    }
    if (illegalFound) {
        Append(report, "Illegal cell at (%d,%d).\r\n\r\n", illegalX, illegalY);
        result = 0;
    }

    int ok = 1;
    if (!CityCountRule(report, map.cityCount, map.maxCities)) result = 0;

    ok = 1;
    Append(report, "\r\nRule 2. Map must have %d villages.\r\n", map.maxVillages);
    if (map.villageCount != map.maxVillages) {
        Append(report, "    Map has only %d villages.\r\n", map.villageCount);
        ok = 0;
    }
    Append(report, Verdict(ok));
    if (!ok) result = 0;

    ok = 1;
    Append(report, "\r\nRule 3. Village must own %d cells.\r\n", map.areaPerVill);
    for (int i = 1; i <= map.maxVillages; ++i) {
        const VillageRecord& v = map.villages[i];
        // Missing villages are passed over, as rule 2 already reports them. The others must match
        // exactly: with 6 cells required, both 5 and 7 are errors.
        if (v.number == 0 || villageCells[i] == map.areaPerVill) continue;
        ok = 0;
        if (v.ownerCity != 0) {
            Append(report, "    Village %d (owner city %d) own %d cells.\r\n", i, v.ownerCity,
                   villageCells[i]);
        } else {
            Append(report, "    Village %d (no owner city) own %d cells.\r\n", i, villageCells[i]);
        }
    }
    Append(report, Verdict(ok));
    if (!ok) result = 0;

    ok = 1;
    Append(report, "\r\nRule 4. City must own %d villages.\r\n", map.villPerCity);
    for (int i = 1; i <= map.maxCities; ++i) {
        // Only cities present on the map are judged; a missing one is the business of rule 1.
        if (map.cities[i].number == 0 || villagesOwned[i] == map.villPerCity) continue;
        ok = 0;
        Append(report, "    City %d own %d villages.\r\n", i, villagesOwned[i]);
    }
    Append(report, Verdict(ok));
    if (!ok) result = 0;

    ok = 1;
    Append(report, "\r\nRule 5. City must own %d cells.\r\n", map.areaPerCity);
    for (int i = 1; i <= map.maxCities; ++i) {
        // cellsOwned holds only the cells a city owns directly. Cells of its villages were counted
        // in villageCells and do not help to meet this number.
        if (map.cities[i].number == 0 || cellsOwned[i] == map.areaPerCity) continue;
        ok = 0;
        Append(report, "    City %d own %d cells.\r\n", i, cellsOwned[i]);
    }
    Append(report, Verdict(ok));
    if (!ok) result = 0;

    ok = 1;
    Append(report, "\r\nRule 6. All villages must have owner city.\r\n");
    if (villagesOwned[0] != 0) {
        ok = 0;
        Append(report, "Map have %d unclaimed villages.\r\n", villagesOwned[0]);
        // The count above comes from the grid, whereas the names are looked up in the village
        // table.
        for (int i = 1; i <= map.maxVillages; ++i) {
            if (map.villages[i].number != 0 && map.villages[i].ownerCity == 0) {
                Append(report, "    Village %d has no owner.\r\n", i);
            }
        }
    }
    Append(report, Verdict(ok));
    if (!ok) result = 0;

    ok = 1;
    Append(report, "\r\nRule 7. All cells must have owner.\r\n");
    if (cellsOwned[0] != 0) {
        ok = 0;
        Append(report, "    Map have %d unclaimed cells.\r\n", cellsOwned[0]);
    }
    Append(report, Verdict(ok));
    if (!ok) result = 0;

    Append(report, result ? "\r\nMap Check Ok.\r\n" : "\r\nMap Check Error.\r\n");
    return result;
}

// Judges the city areas as a whole: unlike in CheckValidity, the cells of a village count for the
// city that owns it, so it does not matter how the land is divided between a city and its
// villages.
int CheckCityAreas(const CGameMap& map, std::string* report, int citiesOnly) {
    std::vector<int> villagesOwned(static_cast<size_t>(map.maxCities) + 1, 0);
    std::vector<int> cellsControlled(static_cast<size_t>(map.maxCities) + 1, 0);
    for (int x = map.left; x <= map.right; ++x) {
        for (int y = map.bottom; y <= map.top; ++y) {
            if (!(map.IsGround(x, y) && map.IsPassable(x, y))) continue;
            const MapCell& cell = map.CellAt(x, y);
            if (map.IsCity(x, y)) {
                ++cellsControlled[map.FindCityAt(x, y)];
            } else if (map.IsVillage(x, y)) {
                const int owner = Owner(map.villages[map.FindVillageAt(x, y)].ownerCity, map.maxCities);
                ++villagesOwned[owner];
                // The village's own site is part of the area too, so it raises both tallies of the
                // owner.
                ++cellsControlled[owner];
            } else if (cell.village != 0) {
                const int v = Owner(cell.village, map.maxVillages);
                // Two steps lead from the cell to its city: the village number, then that
                // village's owner. Both are mapped to 0 when out of range, so neither can index
                // past its table.
                ++cellsControlled[Owner(map.villages[v].ownerCity, map.maxCities)];
            } else {
                ++cellsControlled[Owner(cell.city, map.maxCities)];
            }
        }
    }

    int result = CityCountRule(report, map.cityCount, map.maxCities);
    int ok = 1;

    ok = 1;
    // The full area of a city: with 6 cells per village, 2 villages and 9 cells of its own, 6 * 2
    // + 9 = 21.
    const int need = map.areaPerVill * map.villPerCity + map.areaPerCity;
    Append(report, "\r\nRule 2. City must own %d cells (directly and indirectly).\r\n", need);
    for (int i = 1; i <= map.maxCities; ++i) {
        // Too many cells is an error just like too few.
        if (map.cities[i].number == 0 || cellsControlled[i] == need) continue;
        Append(report, "    City %d control %d cells.\r\n", i, cellsControlled[i]);
        ok = 0;
    }
    Append(report, Verdict(ok));
    if (!ok) result = 0;

    // With citiesOnly set, the number of villages and unclaimed cells are neither reported nor
    // held against the map, and the result rests on rules 1 and 2 alone.
    if (!citiesOnly) {
        ok = 1;
        Append(report, "\r\nRule 3. City must own %d villages.\r\n", map.villPerCity);
        for (int i = 1; i <= map.maxCities; ++i) {
            if (map.cities[i].number == 0 || villagesOwned[i] == map.villPerCity) continue;
            Append(report, "    City %d own %d villages.\r\n", i, villagesOwned[i]);
            ok = 0;
        }
        Append(report, Verdict(ok));
        if (!ok) result = 0;

        ok = 1;
        Append(report, "\r\nRule 4. All cells must have owner.\r\n");
        // Slot 0 also holds the cells of villages that have no owner city, so here a cell is
        // claimed only when the chain ends at a city.
        if (cellsControlled[0] != 0) {
            Append(report, "    Map have %d unclaimed cells.\r\n", cellsControlled[0]);
            ok = 0;
        }
        Append(report, Verdict(ok));
        if (!ok) result = 0;
    }

    Append(report, result ? "\r\nMap Check Ok.\r\n" : "\r\nMap Check Error.\r\n");
    return result;
}
