/*
 * Judges a requested map by 64-bit arithmetic alone, keeping no state between calls.
 */
#include "model/MapLimits.h"

const char* const kMapTooLargeMessage = "Map can't have more than 4096 columns or rows";

bool MapSizeFits(long long columns, long long rows, long long maxCities, long long maxVillages) {
    return columns >= 1 && columns <= kMaxMapSide && rows >= 1 && rows <= kMaxMapSide && maxCities >= 1 &&
           maxCities <= kMaxMapCities && maxVillages >= 1 && maxVillages <= kMaxMapVillages;
}

std::string CheckMapShape(long long columns, long long rows, long long cities, long long villages,
                          long long villPerCity, long long areaPerCity, long long areaPerVill) {
    if (villages != cities * villPerCity) return "Number of cities * VillPerCity != number of villages";
    // A side that would vanish counts as no room at all (two negative
    // extents must not multiply into a positive area).
    const long long width = columns - 2, height = rows - 2;
    const long long room = width > 0 && height > 0 ? width * height : 0;
    // A 10 by 10 grid has 8 * 8 = 64 cells of room. Two cities of area 10 with three villages of
    // area 7 need 2 * (10 + 21) = 62 and fit; an area of 8 needs 68 and fails.
    if (room < cities * (areaPerCity + villPerCity * areaPerVill))
        return "Map is too small for given number of cities and villages";
    if (!MapSizeFits(columns, rows, cities, villages)) return kMapTooLargeMessage;
    return std::string();
}
