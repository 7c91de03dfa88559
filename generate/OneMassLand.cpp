#include "generate/OneMassLand.h"

#include <queue>
#include <utility>

#include "generate/LandMass.h"
#include "generate/PassableCounter.h"
#include "model/GameMap.h"

using landgen::kEditReach;
using landgen::PassableCounter;

namespace {

// Each round keeps one mass and corrects the count; a round that ends with
// more than one mass (a repair widened the sea across a narrow neck) or the
// wrong count runs again from what it left.
const int kRounds = 8;

struct Cells {
    const CGameMap& map;
    int rows;
    int X(int32_t i) const { return map.left + i / rows; }
    int Y(int32_t i) const { return map.top - i % rows; }
    int32_t Index(int x, int y) const { return (x - map.left) * rows + (map.top - y); }
};

const int kSideStep[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};  // N, W, S, E

// Sea cells differ from every class but sea and No Land (cells off the
// playable area count as No Land).
bool DiffersFromSea(const CGameMap& map, int x, int y) {
    if (!map.IsInside(x, y)) return false;
    const int cls = TerrainClass(map.CodeAt(x, y));
    return cls != kNoLand && cls != kSea;
}

// A plain Land cell that can become sea alone: as sea it would have a shore
// tile (no more than two differing sides, and never two opposite ones), so
// no repair widens the sea around it; and its passable neighbours hang
// together without it, so the mass stays one.
bool RemovableAlone(const CGameMap& map, int x, int y) {
    if (map.CodeAt(x, y) != kLand) return false;
    bool differs[4];
    int count = 0;
    for (int s = 0; s < 4; ++s) {
        differs[s] = DiffersFromSea(map, x + kSideStep[s][0], y + kSideStep[s][1]);
        count += differs[s];
    }
    if (count > 2 || (differs[0] && differs[2]) || (differs[1] && differs[3])) return false;

    bool land[3][3];
    int total = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            land[dx + 1][dy + 1] = (dx || dy) && map.IsPassable(x + dx, y + dy);
            total += land[dx + 1][dy + 1];
        }
    if (total == 0) return false;
    // Flood the ring of neighbours from one of them through neighbours of
    // each other (the centre left out).
    bool seen[3][3] = {};
    int stack[9][2], top = 0, reached = 0;
    for (int a = 0; a < 3 && top == 0; ++a)
        for (int b = 0; b < 3 && top == 0; ++b)
            if (land[a][b]) {
                seen[a][b] = true;
                stack[top][0] = a;
                stack[top][1] = b;
                ++top;
            }
    while (top > 0) {
        --top;
        const int a = stack[top][0], b = stack[top][1];
        ++reached;
        for (int da = -1; da <= 1; ++da)
            for (int db = -1; db <= 1; ++db) {
                const int na = a + da, nb = b + db;
                if (na < 0 || nb < 0 || na > 2 || nb > 2 || seen[na][nb] || !land[na][nb]) continue;
                seen[na][nb] = true;
                stack[top][0] = na;
                stack[top][1] = nb;
                ++top;
            }
    }
    return reached == total;
}

// Turns every mass but the largest into sea; true when there was only one.
bool KeepLargestMass(CGameMap& map, PassableCounter& land, const Cells& cells) {
    LandMasses masses = FindLandMasses(map);
    if (masses.Count() <= 1) return true;
    for (int32_t i = 0; i < static_cast<int32_t>(masses.label.size()); ++i) {
        const int32_t mass = masses.label[static_cast<size_t>(i)];
        if (mass == 0 || mass == masses.largest) continue;
        const int x = cells.X(i), y = cells.Y(i);
        // An earlier repair may already have flooded it.
        if (map.IsPassable(x, y)) land.SetCellCode(x, y, kSea);
    }
    return false;
}

// Raises the sea cells along the coast, highest first (the first in storage
// order on a tie), until the land is at least the required count.
void GrowCoast(CGameMap& map, PassableCounter& land, const Cells& cells, const std::vector<int32_t>& heights,
               int required) {
    const size_t n = static_cast<size_t>(map.columns) * map.rows;
    std::vector<char> inMass(n, 0), queued(n, 0);
    std::priority_queue<std::pair<int32_t, int32_t>> coast;  // (height, -index)
    auto offerAround = [&](int x, int y) {
        for (const auto& s : kSideStep) {
            const int nx = x + s[0], ny = y + s[1];
            if (!map.IsInside(nx, ny) || map.IsPassable(nx, ny)) continue;
            const int32_t i = cells.Index(nx, ny);
            if (queued[static_cast<size_t>(i)]) continue;
            queued[static_cast<size_t>(i)] = 1;
            coast.emplace(heights[static_cast<size_t>(i)], -i);
        }
    };
    for (int x = map.left + 1; x < map.right; ++x)
        for (int y = map.bottom + 1; y < map.top; ++y)
            if (map.IsPassable(x, y)) {
                inMass[static_cast<size_t>(cells.Index(x, y))] = 1;
                offerAround(x, y);
            }

    while (land.Count() < required && !coast.empty()) {
        const int32_t i = -coast.top().second;
        coast.pop();
        queued[static_cast<size_t>(i)] = 0;
        const int x = cells.X(i), y = cells.Y(i);
        if (map.IsPassable(x, y)) continue;
        bool onCoast = false;
        for (const auto& s : kSideStep) onCoast = onCoast || map.IsPassable(x + s[0], y + s[1]);
        if (!onCoast) continue;  // its land was washed away; a new neighbour offers it again
        land.SetCellCode(x, y, kLand);
        // The repair may have raised or flooded cells nearby: new land offers
        // its own coast, and flooded land is offered back where it borders land.
        for (int cx = x - kEditReach; cx <= x + kEditReach; ++cx)
            for (int cy = y - kEditReach; cy <= y + kEditReach; ++cy) {
                if (!map.IsInside(cx, cy)) continue;
                const size_t c = static_cast<size_t>(cells.Index(cx, cy));
                const bool passable = map.IsPassable(cx, cy);
                if (passable && !inMass[c]) {
                    inMass[c] = 1;
                    offerAround(cx, cy);
                } else if (!passable && inMass[c]) {
                    inMass[c] = 0;
                    bool bordersLand = false;
                    for (const auto& s : kSideStep) bordersLand = bordersLand || map.IsPassable(cx + s[0], cy + s[1]);
                    if (bordersLand && !queued[c]) {
                        queued[c] = 1;
                        coast.emplace(heights[c], -static_cast<int32_t>(c));
                    }
                }
            }
    }
}

// Takes back the land that the last raises gave beyond the count: each time
// the lowest plain Land cell that can become sea alone.
void TrimCoast(CGameMap& map, PassableCounter& land, const Cells& cells, const std::vector<int32_t>& heights,
               int required) {
    while (land.Count() > required) {
        int32_t best = -1;
        for (int x = map.left + 1; x < map.right; ++x)
            for (int y = map.bottom + 1; y < map.top; ++y) {
                if (!map.IsPassable(x, y)) continue;
                const int32_t i = cells.Index(x, y);
                if (best >= 0 && heights[static_cast<size_t>(i)] >= heights[static_cast<size_t>(best)]) continue;
                if (RemovableAlone(map, x, y)) best = i;
            }
        if (best < 0) return;
        land.SetCellCode(cells.X(best), cells.Y(best), kSea);
    }
}

}  // namespace

int GrowOneMass(CGameMap& map, const std::vector<int32_t>& heights) {
    if (map.columns < 3 || map.rows < 3) return 0;
    const int required = map.RequiredLandCells();
    const Cells cells{map, map.rows};
    PassableCounter land(map);
    if (land.Count() == 0 && required > 0) {
        // The flooding left nothing: the mass starts at the highest cell.
        int32_t best = -1;
        for (int x = map.left + 1; x < map.right; ++x)
            for (int y = map.bottom + 1; y < map.top; ++y) {
                const int32_t i = cells.Index(x, y);
                if (best < 0 || heights[static_cast<size_t>(i)] > heights[static_cast<size_t>(best)]) best = i;
            }
        land.SetCellCode(cells.X(best), cells.Y(best), kLand);
    }
    for (int round = 0; round < kRounds; ++round) {
        KeepLargestMass(map, land, cells);
        land.Recount();
        GrowCoast(map, land, cells, heights, required);
        TrimCoast(map, land, cells, heights, required);
        if (land.Recount() == required && FindLandMasses(map).Count() == 1) return 1;
    }
    return 0;
}
