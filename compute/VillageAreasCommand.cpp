/*
 * Divides a city's cells among its centre and villages by growing all the parts at once, nearest
 * cell first, each up to its fixed size. DivideCityArea works out the whole division in local
 * arrays, and writes nodes and map only when every cell has a part. RunVillageAreasCommand passes
 * it to the main computation as the fallback, so it runs for just those cities where that
 * computation fails.
 */
#include "compute/VillageAreasCommand.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <tuple>
#include <vector>

#include "compute/CityAreasScratch.h"

int DivideCityArea(CAreaCalculator& calc, int c) {
    CGameMap& map = *calc.map;
    if (c < 1 || c >= static_cast<int>(calc.cityStates.size()) || calc.cityStates[c].absent) return 0;
    const int rows = calc.rows;
    // Parts: index 0 the centre, then the city's villages.
    std::vector<int> keys = {-c};
    std::vector<int32_t> origin = {calc.NodeIndex(calc.cityStates[c].column, calc.cityStates[c].row)};
    for (int v = 1; v < static_cast<int>(calc.villageStates.size()); ++v) {
        const ObjectState& s = calc.villageStates[v];
        if (s.absent || s.ownerCity != c) continue;
        keys.push_back(v);
        origin.push_back(calc.NodeIndex(s.column, s.row));
    }
    // The city's cells in scan order (an owner city is never on a cell
    // that is not passable).
    std::vector<int32_t> cells;
    for (int32_t node : PassableNodes(calc))
        if (calc.nodes[node].city == c) cells.push_back(node);
    const int parts = static_cast<int>(keys.size());
    // Each origin takes one cell of its part, hence the minus one. With areas of 10 and 5 and
    // three villages, the rooms are 9, 4, 4 and 4, and total is 4 + 21 = 25.
    std::vector<int> room(parts, map.areaPerVill - 1);
    room[0] = map.areaPerCity - 1;
    int total = parts;
    for (int p = 0; p < parts; ++p) total += room[p];
    if (static_cast<int>(cells.size()) != total) return 0;
    for (int p = 0; p < parts; ++p)
        if (calc.nodes[origin[p]].city != c) return 0;

    // By slot (CAreaNodes).
    std::vector<int32_t> partOf(calc.nodes.StoredCount(), -1);
    auto part = [&](int32_t node) -> int32_t& { return partOf[calc.nodes.Slot(node)]; };
    for (int p = 0; p < parts; ++p) part(origin[p]) = p;
    using Item = std::tuple<int32_t, int32_t, int32_t>;  // distance, cell, part
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    auto spread = [&](int32_t node, int p, int32_t d) {
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                if (!dc && !dr) continue;
                const int column = node / rows + dc, row = node % rows + dr;
                if (!calc.InGrid(column, row)) continue;
                const int32_t n = calc.NodeIndex(column, row);
                if (calc.nodes[n].city != c || part(n) >= 0) continue;
                heap.emplace(d + (dc && dr ? kStepDiagonal : kStepStraight), n, p);
            }
    };
    for (int p = 0; p < parts; ++p) spread(origin[p], p, 0);
    while (!heap.empty()) {
        auto [d, node, p] = heap.top();
        heap.pop();
        // A cell can be queued by several parts; the first entry popped wins and later ones are
        // dropped, as are entries of a part that is already full. Equal distances go by cell
        // number, then by part.
        if (part(node) >= 0 || room[p] <= 0) continue;
        part(node) = p;
        --room[p];
        spread(node, p, d);
    }
    // Cells apart from every growth: to the parts still short, nearest first.
    struct Offer {
        double dist;
        int32_t node;
        int p;
        bool operator<(const Offer& o) const {
            return dist != o.dist ? dist < o.dist : node != o.node ? node < o.node : p < o.p;
        }
    };
    std::vector<Offer> offers;
    for (int32_t node : cells) {
        if (part(node) >= 0) continue;
        for (int p = 0; p < parts; ++p) {
            if (room[p] <= 0) continue;
            const double dc = node / rows - origin[p] / rows, dr = node % rows - origin[p] % rows;
            offers.push_back({std::sqrt(dc * dc + dr * dr), node, p});
        }
    }
    std::sort(offers.begin(), offers.end());
    for (const Offer& o : offers) {
        // Both tests are repeated because earlier offers in this loop use up cells and room.
        if (part(o.node) >= 0 || room[o.p] <= 0) continue;
        part(o.node) = o.p;
        --room[o.p];
    }
    for (int32_t node : cells)
        if (part(node) < 0) return 0;

    // No node or map cell is written before this point, so each failure above leaves them as they
    // were. The selection is saved because assigning cells goes through SelectObject.
    const int selectedX = map.selectedX, selectedY = map.selectedY;
    for (int32_t node : cells) {
        const int x = calc.CellX(node / rows), y = calc.CellY(node % rows);
        const int p = part(node);
        calc.nodes[node].subArea = static_cast<int16_t>(keys[p]);
        // Object cells get their sub-area in the node but are not assigned on the map.
        if (map.IsObject(x, y)) continue;
        map.SelectObject(calc.CellX(origin[p] / rows), calc.CellY(origin[p] % rows));
        map.AssignCell(x, y);
    }
    map.selectedX = selectedX;
    map.selectedY = selectedY;
    return 1;
}

int RunVillageAreasCommand(CAreaCalculator& calc, const char** error, ProgressCallback progress, void* userData,
                           bool plain) {
    // Without a fallback, plain also removes the limit on radius rounds.
    return calc.CalcVillageAreas(error, progress, userData, plain ? nullptr : DivideCityArea);
}
