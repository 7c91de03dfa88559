// The passable count of a map, kept current across SetCellCode calls
// without a pass over the whole map (shared by the land generators).
#pragma once

#include <algorithm>
#include <cstddef>

#include "model/GameMap.h"

namespace landgen {

// An edit through SetCellCode changes the class of cells at most three steps
// away (the sea widening of its last repair) and may close a pass one step
// further; counting a block one wider than that gives the change of the
// passable count without a pass over the whole map.
constexpr int kEditReach = 5;

// The block clipped to the playable area and read column by column: the
// count runs twice for every cell that the generators paint.
inline int CountPassableAround(const CGameMap& map, int x, int y) {
    const int x1 = std::max(x - kEditReach, map.left + 1), x2 = std::min(x + kEditReach, map.right - 1);
    const int y1 = std::max(y - kEditReach, map.bottom + 1), y2 = std::min(y + kEditReach, map.top - 1);
    int n = 0;
    for (int cx = x1; cx <= x2; ++cx) {
        const MapCell* column = map.cells[static_cast<size_t>(cx - map.left)].data();
        for (int row = map.top - y2; row <= map.top - y1; ++row) n += CGameMap::IsPassableCode(column[row].code);
    }
    return n;
}

class PassableCounter {
public:
    explicit PassableCounter(CGameMap& map) : map_(map), count_(map.CountPassable()) {}

    int SetCellCode(int x, int y, int code) {
        int before = CountPassableAround(map_, x, y);
        int result = map_.SetCellCode(x, y, code);
        count_ += CountPassableAround(map_, x, y) - before;
        return result;
    }
    int Count() const { return count_; }
    // Recounts the whole map; a loop asks this before it trusts a stop.
    int Recount() { return count_ = map_.CountPassable(); }

private:
    CGameMap& map_;
    int count_;
};

}  // namespace landgen
