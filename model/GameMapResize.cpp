// Adding and deleting rows and columns, and changing the table sizes.
#include <algorithm>

#include "model/GameMap.h"
#include "model/GameMapInternal.h"
#include "model/MapLimits.h"

namespace {
constexpr int64_t kMaxSize = 32767;
}

int CGameMap::Resize(int newMaxCities, int newMaxVillages, int addLeft, int addRight, int addTop,
                     int addBottom) {
    // Only sizes that the map file can hold back: a resized map must open
    // again after its save.
    for (int add : {addLeft, addRight, addTop, addBottom})
        if (add < -kMaxSize || add > kMaxSize) return 0;
    const int64_t wide = int64_t{columns} + addLeft + addRight;
    const int64_t high = int64_t{rows} + addTop + addBottom;
    if (!MapSizeFits(wide, high, newMaxCities, newMaxVillages)) return 0;
    const int newColumns = static_cast<int>(wide), newRows = static_cast<int>(high);
    const int newLeft = left - addLeft, newRight = right + addRight;
    const int newTop = top + addTop, newBottom = bottom - addBottom;
    auto keeps = [&](int x, int y) {
        return newLeft < x && x < newRight && newBottom < y && y < newTop;
    };

    // Objects outside the new area go first, so that the compaction leaves
    // no gaps where they were.
    for (int i = 1; i < static_cast<int>(cities.size()); ++i)
        if (cities[i].number != 0 && !keeps(cities[i].x, cities[i].y))
            RemoveCity(cities[i].x, cities[i].y);
    for (int i = 1; i < static_cast<int>(villages.size()); ++i)
        if (villages[i].number != 0 && !keeps(villages[i].x, villages[i].y))
            RemoveVillage(villages[i].x, villages[i].y);
    Compact();

    if (newMaxVillages < villageCount) {
        const int last = villageCount;
        for (int i = newMaxVillages + 1; i <= last; ++i)
            RemoveVillage(villages[i].x, villages[i].y);
    }
    if (newMaxCities < cityCount) {
        const int last = cityCount;
        for (int i = newMaxCities + 1; i <= last; ++i) RemoveCity(cities[i].x, cities[i].y);
    }

    std::vector<CityRecord> newCities(newMaxCities + 1);
    std::vector<VillageRecord> newVillages(newMaxVillages + 1);
    std::copy_n(cities.begin() + 1, std::min(newMaxCities, maxCities), newCities.begin() + 1);
    std::copy_n(villages.begin() + 1, std::min(newMaxVillages, maxVillages),
                newVillages.begin() + 1);
    cities.swap(newCities);
    villages.swap(newVillages);
    cityCount = std::min(cityCount, newMaxCities);
    villageCount = std::min(villageCount, newMaxVillages);
    maxCities = newMaxCities;
    maxVillages = newMaxVillages;

    std::vector<std::vector<MapCell>> grid(newColumns, std::vector<MapCell>(newRows));
    for (int i = 1; i < columns - 1; ++i) {
        const int ni = i + addLeft;
        if (ni < 1 || ni > newColumns - 2) continue;
        for (int j = 1; j < rows - 1; ++j) {
            const int nj = j + addTop;
            if (nj >= 1 && nj <= newRows - 2) grid[ni][nj] = cells[i][j];
        }
    }
    cells.swap(grid);
    columns = newColumns;
    rows = newRows;
    left = newLeft;
    right = newRight;
    top = newTop;
    bottom = newBottom;

    // Centre on the origin again; only the numbering of the cells moves.
    const int gx = (right + left + 1) / 2;
    const int gy = (top + bottom + 1) / 2;
    if (gx != 0 || gy != 0) {
        left -= gx;
        right -= gx;
        top -= gy;
        bottom -= gy;
        for (int i = 1; i <= cityCount; ++i) {
            cities[i].x = static_cast<int16_t>(cities[i].x - gx);
            cities[i].y = static_cast<int16_t>(cities[i].y - gy);
        }
        for (int i = 1; i <= villageCount; ++i) {
            villages[i].x = static_cast<int16_t>(villages[i].x - gx);
            villages[i].y = static_cast<int16_t>(villages[i].y - gy);
        }
    }
    // Cleared once the bounds are final, so that it lands on the new ring.
    ClearSelection();
    passesUnchecked = 1;
    areaCountsValid = 0;
    return 1;
}
