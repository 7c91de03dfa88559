// Village placement and village areas, step by step over the whole grid with
// the calculator's spreads and list operations.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "Reference.h"
#include "compute/AreaScores.h"

namespace reference {
namespace {

// Places three villages in each city's area, then divides that area between the villages and the
// city. Placement tries the trios of candidate cells and keeps the one that leaves the area's
// cells nearest to a village or the city. The division takes one city at a time: it searches a
// radius, spreads to fill the candidate lists, and hands out cells in rounds until each sub-area
// has its quota. Trades between sub-areas follow once all cities are done. A sub-area's key is its
// village number, or minus the city number for the city's own part.
struct Cell {
    int column, row;
};

void EveryNode(CAreaCalculator& calc, void (*f)(AreaNode&)) {
    for (AreaNode& n : calc.nodes) f(n);
}

}  // namespace

// Removes the present villages, returns their land to the cities and places new ones, city by
// city. Each city must own exactly its quota of cells, so the city areas have to be computed
// first.
int PlaceVillages(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                  void* userData) {
    CGameMap& map = *calc.map;
    // The search below picks exactly three sites, and the second test makes sure there is a
    // village number for each of them.
    if (map.villPerCity != 3 || map.maxVillages < 3 * calc.cityCount) {
        *error = "Can't place villages for this map";
        return 0;
    }
    for (int v = 1; v <= map.maxVillages; ++v) {
        const ObjectState& s = calc.villageStates[v];
        if (s.absent) continue;
        const int x = calc.CellX(s.column), y = calc.CellY(s.row);
        map.RemoveVillage(x, y);
        // The freed cell goes back to the city that owned the village; a village without an owner
        // leaves its cell unassigned here.
        if (s.ownerCity != 0) {
            const ObjectState& c = calc.cityStates[s.ownerCity];
            map.SelectObject(calc.CellX(c.column), calc.CellY(c.row));
            map.AssignCell(x, y);
        }
    }
    for (int column = 0; column < calc.columns; ++column) {
        for (int row = 0; row < calc.rows; ++row) {
            AreaNode& node = calc.Node(column, row);
            if (node.city == -1 || node.subArea == 0) continue;
            // The village states still hold the old owners at this point, which is how a
            // sub-area's land finds its city. They are overwritten only when the new villages are
            // placed.
            const int owner = calc.villageStates[node.subArea].ownerCity;
            node.city = owner;
            node.subArea = 0;
            if (owner != 0) {
                const ObjectState& c = calc.cityStates[owner];
                map.SelectObject(calc.CellX(c.column), calc.CellY(c.row));
                map.AssignCell(calc.CellX(column), calc.CellY(row));
            }
        }
    }
    calc.CheckConnected();
    calc.MarkConnectedCells();  // cells cut off from their city are no candidates
    const int n = calc.CityQuota();
    int nextVillage = 0;
    for (int i = 1; i <= calc.cityCount; ++i) {
        const ObjectState& city = calc.cityStates[i];
        std::vector<Cell> front, back;
        // With fewer than three candidates away from the city, the cells next
        // to it count too.
        for (bool nextToCity : {false, true}) {
            front.clear();
            back.clear();
            for (int column = 0; column < calc.columns; ++column) {
                for (int row = 0; row < calc.rows; ++row) {
                    const AreaNode& node = calc.Node(column, row);
                    if (node.city != i) continue;
                    // Apart means more than one step away in column or row. For a city at 10,10
                    // the cell 11,11 is not apart, while 12,10 is.
                    const bool apart = std::abs(column - city.column) > 1 || std::abs(row - city.row) > 1;
                    const bool own = column == city.column && row == city.row;
                    // The city's own cell is refused in both attempts. Cells that fail the test
                    // still go to the back list, because the area's total is checked against the
                    // quota.
                    const bool candidate =
                        node.component == calc.mainComponent && node.mark && (apart || (nextToCity && !own));
                    (candidate ? front : back).push_back({column, row});
                }
            }
            if (front.size() >= 3) break;
        }
        if (static_cast<int>(front.size() + back.size()) != n) {
            *error = "Invalid city area";
            return 0;
        }
        const int j = static_cast<int>(front.size());
        if (j < 3) {
            *error = "Invalid city area";
            return 0;
        }
        // The lists of the whole area are emptied, not only those of the candidates, since the
        // spreads can leave entries in the back cells too.
        std::vector<Cell> all = front;
        all.insert(all.end(), back.begin(), back.end());
        for (const Cell& c : all) calc.Node(c.column, c.row).candidates.Clear();
        // Key 4 stands for the city and keys 1 to 3 for the trial villages. The city's spread does
        // not depend on the trio, so it is done once and its entries stay through the whole
        // search.
        calc.SpreadInArea(city.column, city.row, 4, i);
        int best = INT_MAX, ba = -1, bb = -1, bc = -1;
        auto isLand = [&](const Cell& c) { return map.CodeAt(calc.CellX(c.column), calc.CellY(c.row)) == kLand; };
        for (int a = 0; a < j; ++a) {
            // The share of trios already tried is close to 1 minus the cube of u over j. With 10
            // candidates and a at 5 the report is 99 * 875 / 1000, cut to 86. The 64-bit values
            // keep the cubes times 99 from overflowing on large areas.
            const long long u = j - a, jj = j;
            if (progress)
                progress(userData, 99 * i / calc.cityCount,
                         static_cast<int>(99 * (jj * jj * jj - u * u * u) / (jj * jj * jj)));
            for (const Cell& c : all) calc.Node(c.column, c.row).candidates.RemoveKeys(1, 3);
            calc.SpreadInArea(front[a].column, front[a].row, 1, i);
            // Starting each index after the one before tries a trio once and not in its six
            // orders: 10 candidates give 120 trios.
            for (int b = a + 1; b < j; ++b) {
                // Only the keys of the sites about to change are removed, so the entries of the
                // city and the first village remain valid.
                for (const Cell& c : all) calc.Node(c.column, c.row).candidates.RemoveKeys(2, 3);
                calc.SpreadInArea(front[b].column, front[b].row, 2, i);
                for (int c3 = b + 1; c3 < j; ++c3) {
                    for (const Cell& c : all) calc.Node(c.column, c.row).candidates.RemoveKeys(3, 3);
                    calc.SpreadInArea(front[c3].column, front[c3].row, 3, i);
                    // A site must still carry the plain land code. A trio that fails is skipped
                    // before scoring, and its entries are removed by the next RemoveKeys.
                    if (!isLand(front[a]) || !isLand(front[b]) || !isLand(front[c3])) continue;
                    long long sum = 0;
                    int worst = 0;
                    for (int p = 0; p < j; ++p) {
                        int dmin = INT_MAX;
                        // A cell counts by its nearest centre, the city included. A centre that
                        // did not reach it counts with the fixed no-path distance.
                        for (int key : {4, 1, 2, 3}) {
                            int d = 0;
                            if (!calc.Node(front[p].column, front[p].row).candidates.Find(key, &d))
                                d = area_scores::kNoPathDistance;
                            dmin = std::min(dmin, d);
                        }
                        sum += dmin;
                        worst = std::max(worst, dmin);
                    }
                    // Adding half of the worst distance for each cell stops a low total from
                    // hiding one remote cell. Three cells at 100, 100 and 200 score 400 + 3 * 200
                    // / 2 = 700.
                    const long long score = sum + (static_cast<long long>(j) * worst) / 2;
                    // Only a lower score replaces the best, so the first trio wins a tie. It also
                    // means the value stored fits an int, as it is below the previous best.
                    if (score < best) {
                        best = static_cast<int>(score);
                        ba = a;
                        bb = b;
                        bc = c3;
                    }
                }
            }
        }
        // No trio stood on plain land throughout, so there is nothing to place.
        if (ba < 0) {
            *error = "Invalid city area";
            return 0;
        }
        for (int pick : {ba, bb, bc}) {
            const int x = calc.CellX(front[pick].column), y = calc.CellY(front[pick].row);
            // The repair of a neighbour's sea may have taken the cell: no
            // village can stand there, and the placement must not claim one.
            if (!map.SetCellCode(x, y, kVillage)) {
                *error = "Invalid city area";
                return 0;
            }
            map.SelectObject(calc.CellX(city.column), calc.CellY(city.row));
            map.AssignCell(x, y);
            // Numbers run on from city to city, three for each: city 2 gets villages 4, 5 and 6.
            ObjectState& s = calc.villageStates[++nextVillage];
            s.column = front[pick].column;
            s.row = front[pick].row;
            s.ownerCity = i;
            s.absent = 0;
        }
    }
    calc.villageCount = map.maxVillages;
    return 1;
}

namespace {

// The sub-areas of the city being computed that are not yet full; each city
// resets it before use.
int32_t openSubAreas = 0;

// The range test comes first because a sub-area key can be 0 or negative, which must not be used
// as an index into the village states.
bool VillageOf(const CAreaCalculator& calc, int v, int c) {
    return v > 0 && v <= calc.villageCount && calc.villageStates[v].ownerCity == c;
}

// Counts start at 0, unlike in the city allocation, because Commit assigns the village and city
// cells themselves. With 3 villages there are 4 open sub-areas, the city's own part included.
void ResetSubAreaStates(CAreaCalculator& calc, int c) {
    openSubAreas = calc.map->villPerCity + 1;
    for (int v = 1; v <= calc.villageCount; ++v) {
        if (calc.villageStates[v].ownerCity == c) {
            calc.villageStates[v].assigned = 0;
            calc.villageStates[v].open = 1;
        }
    }
    calc.cityStates[c].assigned = 0;
    calc.cityStates[c].open = 1;
}

// Clears unowned cells and those of this city, but leaves any cell whose sub-area belongs to
// another city.
void ResetSubAreaCells(CAreaCalculator& calc, int c) {
    for (AreaNode& node : calc.nodes) {
        if (node.city != 0 && node.city != c) continue;
        if (node.subArea == 0 || node.subArea == -c || VillageOf(calc, node.subArea, c)) {
            node.candidates.Clear();
            node.mark = 0;
            node.subArea = 0;
        }
    }
}

const ObjectState& Object(const CAreaCalculator& calc, int s) {
    return s < 0 ? calc.cityStates[-s] : calc.villageStates[s];
}

// The quota depends on the sign of the key: the city's own part and a village have different
// sizes. Returns 1 only when this cell fills the sub-area, which is then closed in the lists of
// the city's cells.
int AssignToSubArea(CAreaCalculator& calc, int c, int s, Cell cell) {
    calc.Node(cell.column, cell.row).subArea = s;
    ObjectState& state = s < 0 ? calc.cityStates[-s] : calc.villageStates[s];
    ++state.assigned;
    int filled = 0;
    if (state.assigned == (s < 0 ? calc.map->areaPerCity : calc.map->areaPerVill)) {
        state.open = 0;
        --openSubAreas;
        for (AreaNode& node : calc.nodes) {
            if (node.city == c) node.candidates.Fix(s);
        }
        filled = 1;
    }
    calc.map->SelectObject(calc.CellX(state.column), calc.CellY(state.row));
    calc.map->AssignCell(calc.CellX(cell.column), calc.CellY(cell.row));
    return filled;
}

// For trades only: the assigned counts are not touched, so each call must be matched by one that
// gives a cell back.
void SetCellSubArea(CAreaCalculator& calc, int s, Cell cell) {
    const ObjectState& o = Object(calc, s);
    calc.map->SelectObject(calc.CellX(o.column), calc.CellY(o.row));
    calc.map->AssignCell(calc.CellX(cell.column), calc.CellY(cell.row));
    calc.Node(cell.column, cell.row).subArea = s;
}

// Starts a round by assigning the kept cells and releasing the others; the caller must have reset
// the sub-area states. Returns 0 when a marked cell's sub-area is full and no other in its list is
// open, which makes the caller widen the radius.
int Commit(CAreaCalculator& calc, int c, int all) {
    for (int column = 1; column < calc.columns; ++column) {
        for (int row = 1; row < calc.rows; ++row) {
            AreaNode& node = calc.Node(column, row);
            if (node.city != 0 && node.city != c) continue;
            node.candidates.openCount = node.candidates.count;
            for (Candidate& e : node.candidates.entries) e.fixed = 0;
        }
    }
    if (!all) {
        // The centres go first, so that a village's cell is sure to be in its own sub-area
        // whatever the lists prefer.
        for (int v = 1; v <= calc.villageCount; ++v) {
            if (calc.villageStates[v].ownerCity != c) continue;
            const ObjectState& s = calc.villageStates[v];
            if (!calc.Node(s.column, s.row).mark) continue;
            AssignToSubArea(calc, c, v, {s.column, s.row});
            // The value 17 tells the sweep below that this cell has already been counted. The
            // sweep turns it back into an ordinary mark, so the next round treats the cell as
            // marked again.
            calc.Node(s.column, s.row).mark = 17;
        }
        const ObjectState& city = calc.cityStates[c];
        if (calc.Node(city.column, city.row).mark) {
            AssignToSubArea(calc, c, -c, {city.column, city.row});
            calc.Node(city.column, city.row).mark = 17;
        }
    }
    int completed = 0;
    for (int column = 1; column < calc.columns; ++column) {
        for (int row = 1; row < calc.rows; ++row) {
            AreaNode& node = calc.Node(column, row);
            if (node.city != 0 && node.city != c) continue;
            if (node.mark == 17) {
                node.mark = 1;
                continue;
            }
            if (!all && node.mark && node.subArea != 0) {
                int s = node.subArea;
                // A sub-area can only be full once completed is set by this sweep; the cell then
                // goes to an open one from its list.
                if (completed && Object(calc, s).open == 0) {
                    if (node.candidates.openCount == 0) return 0;
                    s = node.candidates.FirstOpen(0);
                    node.subArea = s;
                }
                if (AssignToSubArea(calc, c, s, {column, row})) completed = 1;
                continue;
            }
            // A marked cell without a sub-area stays marked, so it does not enter the queue.
            if (!all && node.mark) continue;
            node.mark = 0;
            node.subArea = 0;
        }
    }
    return 1;
}

// The radius search; a round that reaches no new cell fails the city.
int FindVillageRadius(CAreaCalculator& calc, int c, int* radius) {
    // With 5 cells to a village the first radius is 705. Villages and city have separate radii
    // because their quotas differ, but only the village radius is returned.
    int rV = 141 * calc.map->areaPerVill, rC = 141 * calc.map->areaPerCity;
    long long previous = -1;
    for (;;) {
        calc.ClearAllLists();
        // The stage names the first thing that failed: 1 for a village's spread, 2 for the city's,
        // 3 for a cell of the main component that nothing reached. A later check runs only if the
        // earlier ones passed.
        int stage = 0;
        for (int v = 1; v <= calc.villageCount && !stage; ++v) {
            if (calc.villageStates[v].ownerCity == c && !calc.SpreadVillage(v, rV)) stage = 1;
        }
        if (!stage) {
            const ObjectState& city = calc.cityStates[c];
            if (!calc.SpreadFrom(city.column, city.row, rC, -c, calc.map->areaPerCity)) stage = 2;
        }
        if (!stage) {
            for (int column = 0; column < calc.columns; ++column)
                for (int row = 0; row < calc.rows; ++row) {
                    const AreaNode& node = calc.Node(column, row);
                    if (node.city == c && node.component == calc.mainComponent && node.candidates.count == 0)
                        stage = 3;
                }
        }
        if (!stage) {
            *radius = rV;
            return 1;
        }
        // If a wider radius reaches no more cells than the round before, widening further is taken
        // to be useless. The starting value of -1 lets the first failed round through.
        long long reached = 0;
        for (const AreaNode& node : calc.nodes) reached += node.candidates.count > 0;
        if (reached == previous) return 0;
        previous = reached;
        // Only the radius that fell short grows; an unreached cell widens both, and by more. From
        // 705 a failed village spread leads to 805 and an unreached cell to 905.
        if (stage == 1) rV += 100;
        else if (stage == 2) rC += 100;
        else {
            rV += 200;
            rC += 200;
        }
    }
}

// Follows the same rounds as the city allocation, but within one city and with sub-areas as the
// takers. Returns 0 without a message; the caller words the error.
int CalcCity(CAreaCalculator& calc, int c) {
    const int n = calc.CityQuota();
    ResetSubAreaStates(calc, c);
    ResetSubAreaCells(calc, c);
    int radius = 0;
    if (!FindVillageRadius(calc, c, &radius)) return 0;
    radius += area_scores::kRadiusStep;
    // The radius search leaves its own entries in the lists, so they are cleared before the spread
    // that the allocation uses.
    ResetSubAreaCells(calc, c);
    calc.SpreadSubAreas(c, radius);
    std::vector<Cell> s;
    auto push = [&](Cell cell) {
        if (static_cast<int>(s.size()) < n) s.push_back(cell);
    };
    // Lists the cells to be marked at the start: the centres, which Commit must find marked to
    // count them, and the city's cells outside the main component.
    auto fill = [&]() {
        s.clear();
        for (int v = 1; v <= calc.villageCount; ++v) {
            if (calc.villageStates[v].ownerCity == c)
                push({calc.villageStates[v].column, calc.villageStates[v].row});
        }
        push({calc.cityStates[c].column, calc.cityStates[c].row});
        for (int column = 1; column < calc.columns; ++column)
            for (int row = 1; row < calc.rows; ++row) {
                const AreaNode& node = calc.Node(column, row);
                if (node.city == c && node.component != calc.mainComponent) push({column, row});
            }
    };
    fill();
    bool restart = true;
    while (restart) {
        restart = false;
        int all = 1;
        if (!s.empty()) {
            while (!s.empty()) {
                const Cell cell = s.back();
                s.pop_back();
                AreaNode& node = calc.Node(cell.column, cell.row);
                node.mark = 1;
                node.subArea = node.candidates.FirstOpen(1);
            }
            all = 0;
        }
        ResetSubAreaStates(calc, c);
        if (!Commit(calc, c, all)) {
            radius += area_scores::kRadiusStep;
            // The limit is worked out in 64 bits because it multiplies three numbers that grow
            // with the map. With 10 cities and a quota of 20 it is 28200 plus the slack.
            if (radius > 141LL * calc.cityCount * n + area_scores::kRadiusSlack) return 0;
            ResetSubAreaStates(calc, c);
            ResetSubAreaCells(calc, c);
            calc.SpreadSubAreas(c, radius);
            fill();
            restart = true;
            continue;
        }
        std::deque<Cell> q;
        for (int column = 1; column < calc.columns; ++column)
            for (int row = 1; row < calc.rows; ++row) {
                const AreaNode& node = calc.Node(column, row);
                // Marked cells have been dealt with by Commit, so the queue holds only what it
                // released.
                if (node.city == c && node.mark == 0 && static_cast<int>(q.size()) < n) q.push_back({column, row});
            }
        int threshold = area_scores::kFirstThreshold;
        for (;;) {
            if (openSubAreas == 0 || restart) break;
            if (q.empty()) return 0;
            for (;;) {
                const int count = static_cast<int>(q.size());
                bool filled = false;
                for (int t = 0; t < count; ++t) {
                    const Cell cell = q.front();
                    q.pop_front();
                    const CandidateList& list = calc.Node(cell.column, cell.row).candidates;
                    if (list.openCount > 1) q.push_back(cell);
                    else if (list.openCount == 0) {
                        // All its sub-areas are full. It is marked in the next round and so
                        // chooses before the queued cells do.
                        push(cell);
                        restart = true;
                    } else if (AssignToSubArea(calc, c, list.FirstOpen(0), cell)) {
                        filled = true;
                    }
                }
                // Another pass pays only if a sub-area filled, since that alone can reduce a cell
                // to one open candidate.
                if (!filled || restart || openSubAreas == 0) break;
                if (q.empty()) return 0;
            }
            if (restart || openSubAreas == 0) continue;
            // The cells left have two or more open candidates, so both choices read below exist.
            // The loop is left when a sub-area fills, because that may no longer hold afterwards.
            for (;;) {
                if (q.empty()) return 0;
                int best = INT_MAX;
                const int count = static_cast<int>(q.size());
                bool filled = false;
                for (int t = 0; t < count; ++t) {
                    const Cell cell = q.front();
                    q.pop_front();
                    const CandidateList& list = calc.Node(cell.column, cell.row).candidates;
                    const int k1 = list.FirstOpen(0);
                    int d1 = 0, k2 = 0, d2 = 0;
                    list.Find(k1, &d1);
                    list.SecondOpen(&k2, &d2, 0);
                    const int v = calc.OwnedNeighboursSub(k1, cell.column, cell.row);
                    const int score = area_scores::kNearWeight * d1 - area_scores::kVillageNeighbourWeight * v - d2;
                    best = std::min(best, score);
                    if (score > threshold) {
                        q.push_back(cell);
                        continue;
                    }
                    if (AssignToSubArea(calc, c, k1, cell)) {
                        filled = true;
                        break;
                    }
                }
                if (filled) break;
                // The threshold rises by at least one step, so each further pass admits more
                // cells. If no score was low enough, it jumps straight past the best one.
                threshold = std::max(threshold, best) + area_scores::kThresholdStep;
            }
        }
    }
    return 1;
}

// Trades border cells between the sub-areas of one city, which keeps their sizes. A city whose
// radius search fails is left as it is.
void Improve(CAreaCalculator& calc) {
    const long long missing = area_scores::kMissingDistance;
    for (int c = 1; c <= calc.cityCount; ++c) {
        int r = 0;
        if (!FindVillageRadius(calc, c, &r)) continue;
        calc.ClearInnerLists();
        // The lists are spread again with a wide radius, so that distances to the other sub-areas
        // are known for more cells than the allocation needed.
        calc.SpreadSubAreas(c, 141 * calc.CityQuota());
        std::vector<int> order;
        for (int v = 1; v <= calc.villageCount; ++v)
            if (calc.villageStates[v].ownerCity == c) order.push_back(v);
        // The order of this list fixes the order of the pairs: villages by number, then the city's
        // own part. Four sub-areas give six pairs.
        order.push_back(-c);
        auto dist = [&](Cell cell, int s) -> long long {
            int d = 0;
            return calc.Node(cell.column, cell.row).candidates.Find(s, &d) ? d : missing;
        };
        for (int iteration = 0, swapped = 1; swapped && iteration < area_scores::kImproveRounds; ++iteration) {
            swapped = 0;
            std::vector<std::deque<Cell>> queues(order.size());
            for (int column = 1; column < calc.columns; ++column)
                for (int row = 1; row < calc.rows; ++row) {
                    const AreaNode& node = calc.Node(column, row);
                    if (node.city != c || node.component != calc.mainComponent || node.subArea == 0) continue;
                    // Cells holding a village or a city never move, or a centre could end up in
                    // another's sub-area.
                    if (calc.map->IsObject(calc.CellX(column), calc.CellY(row))) continue;
                    const int s = node.subArea;
                    const auto it = std::find(order.begin(), order.end(), s);
                    if (it == order.end()) continue;
                    const int nb = calc.OwnedNeighboursSub(s, column, row);
                    const long long d = dist({column, row}, s);
                    auto& q = queues[it - order.begin()];
                    // A cell with few neighbours of its own sub-area lies on a border; with four
                    // it must also be nearly as far out as the radius just found.
                    if ((nb <= 3 || (nb == 4 && d >= r - area_scores::kVillageBorderBand)) &&
                        q.size() < area_scores::kBorderRoom)
                        q.push_back({column, row});
                }
            for (size_t ka = 0; ka < order.size(); ++ka)
                for (size_t kb = ka + 1; kb < order.size(); ++kb) {
                    auto& qa = queues[ka];
                    auto& qb = queues[kb];
                    if (qa.empty() || qb.empty()) continue;
                    const int sa = order[ka], sb = order[kb];
                    const int k = static_cast<int>(qa.size()), m = static_cast<int>(qb.size());
                    for (int t = 0; t < k; ++t) {
                        const Cell a = qa.front();
                        qa.pop_front();
                        bool done = false;
                        // As in the city pass, m is not lowered when trades shorten the queue, so
                        // a cell may come up twice, and the order left behind affects the next
                        // cell of qa.
                        for (int u = 0; u < m && !qb.empty(); ++u) {
                            const Cell b = qb.front();
                            qb.pop_front();
                            const long long beforeN = calc.OwnedNeighboursSub(sa, a.column, a.row) +
                                                      calc.OwnedNeighboursSub(sb, b.column, b.row);
                            const long long beforeD = dist(a, sa) + dist(b, sb);
                            long long afterN = calc.OwnedNeighboursSub(sa, b.column, b.row) +
                                               calc.OwnedNeighboursSub(sb, a.column, a.row);
                            // Adjacent cells count each other in afterN, but after the trade each
                            // belongs to the other side, so both counts are one too high.
                            if (std::abs(a.column - b.column) + std::abs(a.row - b.row) == 1) afterN -= 2;
                            const long long afterD = dist(a, sb) + dist(b, sa);
                            // The third rule differs from the city pass: one neighbour may be
                            // lost, but no more, if the distance falls by more than the gain. With
                            // 6 neighbours before, 5 can pass and 4 cannot.
                            if ((afterN > beforeN && afterD <= beforeD) || (afterN >= beforeN && afterD < beforeD) ||
                                (afterN >= beforeN - 1 && afterD < beforeD - area_scores::kVillageSwapGain) ||
                                (afterN >= beforeN + 2 && afterD < beforeD + area_scores::kVillageCrowdedSlack)) {
                                SetCellSubArea(calc, sa, b);
                                SetCellSubArea(calc, sb, a);
                                swapped = 1;
                                done = true;
                                break;
                            }
                            qb.push_back(b);
                        }
                        if (!done) qa.push_back(a);
                    }
                }
        }
    }
}

}  // namespace

// Needs placed villages with their owners set. A failure in one city ends the run, and the trades
// start only after all cities have been divided.
int CalcVillageAreas(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                     void* userData) {
    if (!calc.CheckConnected()) {
        *error = "Objects on map are not connected.";
        return 0;
    }
    EveryNode(calc, [](AreaNode& n) {
        n.candidates.Clear();
        n.subArea = 0;
    });
    // Static because the error pointer is read after the return; the text lasts until the next
    // failure writes over it.
    static std::string text;
    for (int i = 1; i <= calc.cityCount; ++i) {
        calc.ClearAllLists();
        if (!CalcCity(calc, i)) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "Can't calculate village areas for city %d.", i);
            text = buf;
            *error = text.c_str();
            return 0;
        }
        // The division takes the reports up to 90, and the trades that follow send none. With 4
        // cities the values are 22, 45, 67 and 90.
        if (progress) progress(userData, 90 * i / calc.cityCount, 0);
    }
    Improve(calc);
    return 1;
}

}  // namespace reference
