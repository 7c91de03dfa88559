// Helpers shared by the CGameMap source files; not part of the interface.
#pragma once

#include "model/GameMap.h"

namespace gamemap {

// True when (x, y) is a stored cell (border ring included).
inline bool InGrid(const CGameMap& m, int x, int y) {
    return m.left <= x && x <= m.right && m.bottom <= y && y <= m.top &&
           x - m.left < static_cast<int>(m.cells.size()) &&
           m.top - y < static_cast<int>(m.cells[x - m.left].size());
}

inline bool CityInUse(const CGameMap& m, int i) {
    return i >= 1 && i <= m.maxCities && i < static_cast<int>(m.cities.size()) &&
           m.cities[i].number != 0;
}

inline bool VillageInUse(const CGameMap& m, int i) {
    return i >= 1 && i <= m.maxVillages && i < static_cast<int>(m.villages.size()) &&
           m.villages[i].number != 0;
}

// The city standing on (x, y): the cell's own link when it agrees with the
// table (the usual, constant-time case), else a table search.
int CityOnCell(const CGameMap& m, int x, int y);
int VillageOnCell(const CGameMap& m, int x, int y);

}  // namespace gamemap
