// The passable count of a map, kept current across SetCellCode calls
// without a pass over the whole map (shared by the land generators).
#pragma once

#include "model/GameMap.h"

namespace landgen {

// An edit through SetCellCode changes the class of cells at most three steps
// away (the sea widening of its last repair) and may close a pass one step
// further; counting a block one wider than that gives the change of the
// passable count without a pass over the whole map.
constexpr int kEditReach = 5;

inline int CountPassableAround(const CGameMap& map, int x, int y) {
    int n = 0;
    for (int cx = x - kEditReach; cx <= x + kEditReach; ++cx)
        for (int cy = y - kEditReach; cy <= y + kEditReach; ++cy)
            if (map.IsPassable(cx, cy)) ++n;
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
