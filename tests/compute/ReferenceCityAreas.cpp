// The city allocation and its improvement passes, step by step over the
// whole grid, with every queue walked cell by cell.
#include <algorithm>
#include <climits>
#include <deque>
#include <set>
#include <tuple>
#include <vector>

#include "Reference.h"
#include "compute/AreaScores.h"
#include "generate/Random.h"

namespace reference {
namespace {

// Divides the map among the cities until each owns its quota of cells, then tidies the borders and
// trades away cut-off cells. The allocation spreads the cities to fill the candidate lists, queues
// the unowned cells and gives away first those with one open candidate, then those with a low
// score. A city that fills is closed in the lists, which settles more cells in the next pass. A
// cell left with no open candidate is marked, and the round starts over with the marked cells
// served first. The later passes only trade cells, and the border pass needs the radius that the
// allocation stores.
struct Cell {
    int column, row;
};

// The allocation's running counts; each run resets them before use.
struct {
    // Cities still below their quota. Zero ends the allocation even if unowned cells remain in the
    // queue.
    int32_t openCities = 0;
    int32_t assignedCells = 0;
} counts;

int Quota(const CAreaCalculator& calc) { return calc.CityQuota(); }

// Goes by the city states, not by the map's codes; an absent city does not make its recorded cell
// a city cell.
bool IsCityCell(const CAreaCalculator& calc, int column, int row) {
    for (int c = 1; c <= calc.cityCount; ++c) {
        const ObjectState& s = calc.cityStates[c];
        if (!s.absent && s.column == column && s.row == row) return true;
    }
    return false;
}

// The count starts at 1 because the city's own cell is part of the quota: with a quota of 20 a
// city closes after 19 more cells.
void ResetCityStates(CAreaCalculator& calc) {
    counts.openCities = calc.cityCount;
    for (int c = 1; c <= calc.cityCount; ++c) {
        calc.cityStates[c].assigned = 1;
        calc.cityStates[c].open = 1;
    }
}

// Cells with city -1 keep that value and take no part in the allocation; the others fall back to
// 0, unowned. The cities get their own cells back in a second walk, since the first has just wiped
// them.
void ResetCells(CAreaCalculator& calc) {
    counts.assignedCells = 0;
    for (int column = 0; column < calc.columns; ++column) {
        for (int row = 0; row < calc.rows; ++row) {
            AreaNode& node = calc.Node(column, row);
            node.candidates.Clear();
            node.mark = 0;
            node.subArea = 0;
            if (node.city != -1) node.city = 0;
        }
    }
    for (int c = 1; c <= calc.cityCount; ++c) {
        const ObjectState& s = calc.cityStates[c];
        if (calc.Node(s.column, s.row).city != -1) calc.Node(s.column, s.row).city = c;
    }
}

void FixEverywhere(CAreaCalculator& calc, int c) {
    for (AreaNode& node : calc.nodes) {
        if (node.city != -1) node.candidates.Fix(c);
    }
}

// Records the cell in the node, the counts and the map, and returns 1 only when this cell fills
// the quota. Callers need that 1 to know that candidate lists all over the grid have just changed.
int AssignToCity(CAreaCalculator& calc, int c, int column, int row) {
    AreaNode& node = calc.Node(column, row);
    node.city = c;
    node.subArea = 0;
    ++counts.assignedCells;
    ObjectState& s = calc.cityStates[c];
    ++s.assigned;
    int filled = 0;
    // The test is for equality, so a full city must not be given another cell. Callers take the
    // city from the open candidates or look at its open flag first.
    if (s.assigned == Quota(calc)) {
        s.open = 0;
        --counts.openCities;
        FixEverywhere(calc, c);
        filled = 1;
    }
    // AssignCell names only the cell, so the receiving city has to be selected before it.
    calc.map->SelectObject(calc.CellX(s.column), calc.CellY(s.row));
    calc.map->AssignCell(calc.CellX(column), calc.CellY(row));
    return filled;
}

// Assigns the marked cells again with all candidates open and only the city cells counted, then
// releases the rest. The caller must have reset the city states just before. A return of 0 means
// that a marked cell found no city with room, and the caller answers by widening the radius.
int CommitMarked(CAreaCalculator& calc, int all) {
    for (int column = 1; column < calc.columns; ++column) {
        for (int row = 1; row < calc.rows; ++row) {
            AreaNode& node = calc.Node(column, row);
            if (node.city == -1) continue;
            node.candidates.openCount = node.candidates.count;
            for (Candidate& e : node.candidates.entries) e.fixed = 0;
        }
    }
    counts.assignedCells = calc.cityCount;
    int completed = 0;
    if (!all) {
        for (int column = 1; column < calc.columns; ++column) {
            for (int row = 1; row < calc.rows; ++row) {
                AreaNode& node = calc.Node(column, row);
                if (node.city == -1 || !node.mark) continue;
                int c = node.city;
                if (c <= 0) return 0;
                // All cities were open when the sweep began, so a wanted city can be closed only
                // after one has filled here. The cell then takes an open city from its list
                // instead.
                if (completed && calc.cityStates[c].open == 0) {
                    if (node.candidates.openCount == 0) return 0;
                    c = node.candidates.FirstOpen(0);
                    node.city = c;
                    if (c == 0) return 0;
                }
                if (AssignToCity(calc, c, column, row)) completed = 1;
            }
        }
    }
    for (int column = 1; column < calc.columns; ++column) {
        for (int row = 1; row < calc.rows; ++row) {
            AreaNode& node = calc.Node(column, row);
            if (node.city == -1) continue;
            if (!all && node.mark) continue;
            if (IsCityCell(calc, column, row)) continue;
            CandidateList& list = node.candidates;
            list.openCount = list.count;
            for (int e = 0; e < list.count; ++e) {
                // The flag follows the city's present state, so openCount ends as the number of
                // candidates with room: a list of 4 with one full city gets 3.
                list.entries[e].fixed = calc.cityStates[list.entries[e].key].open == 0;
                if (list.entries[e].fixed) --list.openCount;
            }
            node.mark = 0;
            node.subArea = 0;
            node.city = 0;
        }
    }
    return 1;
}

// Cells in a component other than the main one are marked before the queue is built, so they are
// assigned ahead of the others. The walk starts at 1, so column 0 and row 0 are never collected.
void FillOutside(CAreaCalculator& calc, std::vector<Cell>& s) {
    s.clear();
    for (int column = 1; column < calc.columns; ++column) {
        for (int row = 1; row < calc.rows; ++row) {
            const AreaNode& node = calc.Node(column, row);
            if (node.city != -1 && node.component != calc.mainComponent) s.push_back({column, row});
        }
    }
}

}  // namespace

// Returns 1 with each city at its quota, or 0 with the error pointing to a string literal, which
// stays valid for the caller. A restart either marks more cells or widens the radius, and the
// radius limit ends a search that cannot succeed.
int CalcCityAreas(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                  void* userData) {
    CGameMap& map = *calc.map;
    auto fail = [&](const char* text) {
        *error = text;
        return 0;
    };
    if (map.cityCount != map.maxCities) return fail("Map have not full number of cities.");
    if (!calc.CheckConnected()) return fail("Cities on map are not connected.");
    const int total = map.villageCount * map.areaPerVill + map.cityCount * map.areaPerCity;
    ResetCityStates(calc);
    ResetCells(calc);
    int radius = 0;
    if (!calc.FindCoverRadius(&radius)) return fail("Can't calculate map radius");
    // The radius search works on the same lists, so they are emptied before the real spread.
    ResetCells(calc);
    calc.SpreadAllCities(radius);
    std::vector<Cell> s;
    FillOutside(calc, s);
    int retries = 0;
    bool restart = true;
    while (restart) {
        restart = false;
        int all = 1;
        if (!s.empty()) {
            ++retries;
            // The marks last until ResetCells clears them, so the group served first grows with
            // each restart. The city chosen here is only a first wish, which CommitMarked may
            // change.
            while (!s.empty()) {
                const Cell cell = s.back();
                s.pop_back();
                AreaNode& node = calc.Node(cell.column, cell.row);
                node.mark = 1;
                node.city = node.candidates.FirstOpen(1);
            }
            all = 0;
        }
        ResetCityStates(calc);
        if (!CommitMarked(calc, all)) {
            radius += area_scores::kRadiusStep;
            // With a quota of 20 the search gives up once the radius passes 2820 plus the slack.
            if (radius > 141 * Quota(calc) + area_scores::kRadiusSlack)
                return fail("Can't calculate city areas for this map");
            // This drops the marks as well; after widening, only the cells outside the main
            // component are collected again.
            ResetCityStates(calc);
            ResetCells(calc);
            calc.SpreadAllCities(radius);
            ++retries;
            FillOutside(calc, s);
            restart = true;
            continue;
        }
        std::deque<Cell> q;
        for (int column = 1; column < calc.columns; ++column) {
            for (int row = 1; row < calc.rows; ++row) {
                const AreaNode& node = calc.Node(column, row);
                if (node.city != -1 && node.mark == 0 && !IsCityCell(calc, column, row))
                    q.push_back({column, row});
            }
        }
        int threshold = area_scores::kFirstThreshold;
        auto report = [&]() {
            // Sent before the assignment it belongs to, so the percentage covers the cells
            // assigned until then: 50 of 200 gives 25.
            if (progress) progress(userData, retries, counts.assignedCells * 100 / total);
        };
        for (;;) {
            if (counts.openCities == 0 || restart) break;
            if (q.empty()) return fail("Land is too small for this number of cities");
            for (;;) {
                // The size is taken before the walk, so a cell put back at the end waits for the
                // next pass.
                const int n = static_cast<int>(q.size());
                bool filled = false;
                for (int t = 0; t < n; ++t) {
                    const Cell cell = q.front();
                    q.pop_front();
                    CandidateList& list = calc.Node(cell.column, cell.row).candidates;
                    if (list.openCount > 1) {
                        q.push_back(cell);
                    } else if (list.openCount == 0) {
                        // Its last open city filled before its turn came. The pass still runs to
                        // its end, so that other such cells are collected for the same restart.
                        s.push_back(cell);
                        restart = true;
                    } else {
                        report();
                        if (AssignToCity(calc, list.FirstOpen(0), cell.column, cell.row)) filled = true;
                    }
                }
                // Without a newly filled city no list has changed, and another pass would settle
                // nothing more.
                if (!filled || restart) break;
                if (counts.openCities == 0) break;
                if (q.empty()) return fail("Land is too small for this number of cities");
            }
            if (restart || counts.openCities == 0) continue;
            // Each queued cell now has at least two open candidates, because the last pass kept
            // only those and filled no city. Leaving this loop as soon as a city fills preserves
            // that for the second choice read below.
            for (;;) {
                if (q.empty()) return fail("Land is too small for this number of cities");
                int best = area_scores::kNoScore;
                const int n = static_cast<int>(q.size());
                bool filled = false;
                for (int t = 0; t < n; ++t) {
                    const Cell cell = q.front();
                    q.pop_front();
                    const CandidateList& list = calc.Node(cell.column, cell.row).candidates;
                    const int k1 = list.FirstOpen(0);
                    int d1 = 0, k2 = 0, d2 = 0;
                    list.Find(k1, &d1);
                    list.SecondOpen(&k2, &d2, 0);
                    const int v = calc.OwnedNeighbours(k1, cell.column, cell.row);
                    // The lowest scores go first. Distance to the first choice raises the score;
                    // neighbours that city already owns and a farther second choice lower it.
                    const int score = area_scores::kNearWeight * d1 - area_scores::kCityNeighbourWeight * v - d2;
                    best = std::min(best, score);
                    if (score > threshold) {
                        q.push_back(cell);
                        continue;
                    }
                    report();
                    if (AssignToCity(calc, k1, cell.column, cell.row)) {
                        filled = true;
                        break;
                    }
                }
                if (filled) break;
                // When even the best score lies above the threshold, the next threshold starts
                // from that score and skips passes that could assign nothing. A threshold of 10
                // and a best score of 50 give 50 plus the step.
                threshold = std::max(threshold, best) + area_scores::kThresholdStep;
            }
        }
    }
    calc.finalRadius = radius;
    return 1;
}

namespace {

int DistanceOr(const CAreaCalculator& calc, Cell c, int key, int missing) {
    int d = 0;
    return calc.Node(c.column, c.row).candidates.Find(key, &d) ? d : missing;
}

// Leaves the assigned counts alone, because callers make two calls that trade one cell for
// another.
void SetCellCity(CAreaCalculator& calc, int c, Cell cell) {
    calc.Node(cell.column, cell.row).city = c;
    const ObjectState& s = calc.cityStates[c];
    calc.map->SelectObject(calc.CellX(s.column), calc.CellY(s.row));
    calc.map->AssignCell(calc.CellX(cell.column), calc.CellY(cell.row));
}

}  // namespace

// Each trade gives both cities one cell and takes one, so the areas keep their sizes. It needs the
// owners and finalRadius left by CalcCityAreas, and stops after a round without a trade or at the
// round limit.
int ImproveCityAreas(CAreaCalculator& calc, ProgressCallback progress, void* userData) {
    const int missing = area_scores::kMissingDistance;
    const int radius = calc.finalRadius;
    calc.ClearInnerLists();
    calc.SpreadAllCities(141 * Quota(calc));
    int iteration = 0, swaps = 0;
    bool swapped = true;
    while (swapped && iteration < area_scores::kImproveRounds) {
        swapped = false;
        ++iteration;
        std::vector<std::deque<Cell>> queues(calc.cityCount + 1);
        for (int column = 1; column < calc.columns; ++column) {
            for (int row = 1; row < calc.rows; ++row) {
                const AreaNode& node = calc.Node(column, row);
                if (node.city <= 0 || node.component != calc.mainComponent) continue;
                if (calc.map->IsCity(calc.CellX(column), calc.CellY(row))) continue;
                const int c = node.city;
                const int n = calc.OwnedNeighbours(c, column, row);
                const int d = DistanceOr(calc, {column, row}, c, missing);
                // Up to three own neighbours make a border cell; with four it must also lie near
                // the final radius or beyond it. Cells that find the queue full are left out of
                // this round.
                if ((n <= 3 || (n == 4 && d >= radius - area_scores::kCityBorderBand)) &&
                    queues[c].size() < area_scores::kBorderRoom)
                    queues[c].push_back({column, row});
            }
        }
        for (int i = 1; i <= calc.cityCount; ++i) {
            for (int j = i + 1; j <= calc.cityCount; ++j) {
                std::deque<Cell>& qi = queues[i];
                std::deque<Cell>& qj = queues[j];
                if (qi.empty() || qj.empty()) continue;
                const int k = static_cast<int>(qi.size()), m = static_cast<int>(qj.size());
                for (int t = 0; t < k; ++t) {
                    const Cell a = qi.front();
                    qi.pop_front();
                    bool done = false;
                    // The limit m stays as first counted although trades shorten qj, so a cell can
                    // be tried twice. With m at 5 and cells 1, 2, 3 left, the walk tries 1, 2, 3,
                    // 1, 2 and leaves 3 in front for the next cell of qi. That order decides later
                    // trades.
                    for (int u = 0; u < m && !qj.empty(); ++u) {
                        const Cell b = qj.front();
                        qj.pop_front();
                        const int beforeN = calc.OwnedNeighbours(i, a.column, a.row) +
                                            calc.OwnedNeighbours(j, b.column, b.row);
                        const int beforeD = DistanceOr(calc, a, i, missing) + DistanceOr(calc, b, j, missing);
                        int afterN = calc.OwnedNeighbours(i, b.column, b.row) +
                                     calc.OwnedNeighbours(j, a.column, a.row);
                        // For side-by-side cells the counts still see a as a neighbour owned by i
                        // and b as one owned by j. The trade itself ends both, so 2 comes off.
                        if (std::abs(a.column - b.column) + std::abs(a.row - b.row) == 1) afterN -= 2;
                        const int afterD = DistanceOr(calc, a, j, missing) + DistanceOr(calc, b, i, missing);
                        // From 6 neighbours and distance 300, a trade to 7 and 300 passes the
                        // first rule and one to 6 and 290 the second. The third accepts a large
                        // enough gain in distance whatever the neighbours, and the fourth accepts
                        // a limited loss for two more neighbours.
                        if ((afterN > beforeN && afterD <= beforeD) || (afterN >= beforeN && afterD < beforeD) ||
                            afterD <= beforeD - area_scores::kCitySwapGain ||
                            (afterN >= beforeN + 2 && afterD < beforeD + area_scores::kCityCrowdedSlack)) {
                            if (progress) progress(userData, iteration, swaps);
                            ++swaps;
                            SetCellCity(calc, i, b);
                            SetCellCity(calc, j, a);
                            swapped = true;
                            // Neither cell returns to a queue, so a cell changes owner at most
                            // once in a round.
                            done = true;
                            break;
                        }
                        qj.push_back(b);
                    }
                    if (!done) qi.push_back(a);
                }
            }
        }
    }
    return 1;
}

// Returns 1 once no unmarked cell is left, and 0 when no trade is possible or the rounds run out.
// Each trade hands a cut-off cell to an adjoining owner, and its old owner receives a cell closer
// to its city.
int RemoveIsolatedCells(CAreaCalculator& calc, ProgressCallback progress, void* userData) {
    const int missing = area_scores::kIsolatedMissingDistance;
    for (int column = 1; column < calc.columns; ++column) {
        for (int row = 1; row < calc.rows; ++row) {
            calc.Node(column, row).candidates.Clear();
            calc.Node(column, row).mark = 0;
        }
    }
    calc.SpreadAllCities(141 * Quota(calc));
    calc.MarkConnectedCells();
    int iteration = 0, swaps = 0;
    for (;;) {
        ++iteration;
        // A trade can change which cells hang together, so the marks are built again before the
        // next search.
        calc.MarkConnectedCells();
        std::deque<Cell> q;
        for (int column = 1; column < calc.columns && q.size() < area_scores::kIsolatedRoom; ++column) {
            for (int row = 1; row < calc.rows && q.size() < area_scores::kIsolatedRoom; ++row) {
                const AreaNode& node = calc.Node(column, row);
                if (node.city != -1 && !node.mark) q.push_back({column, row});
            }
        }
        if (q.empty()) return 1;
        bool traded = false;
        while (!traded && !q.empty()) {
            // One draw is made for each cell taken, before its neighbours are looked at, so the
            // sequence of draws depends on the queue's size and order.
            const int r = RandomRange(0, static_cast<int>(q.size()) - 1);
            std::swap(q[0], q[r]);
            const Cell a = q.front();
            q.pop_front();
            const int o = calc.Node(a.column, a.row).city;
            // The set sorts by city, column and row, and this order decides ties, since only a
            // smaller distance replaces the best.
            std::set<std::tuple<int, int, int>> owners;
            const int side[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& sd : side) {
                const int nc = a.column + sd[0], nr = a.row + sd[1];
                if (!calc.InGrid(nc, nr)) continue;
                const AreaNode& n = calc.Node(nc, nr);
                if (n.city != -1 && n.mark) owners.insert({n.city, nc, nr});
            }
            if (owners.empty()) continue;
            const int d0 = DistanceOr(calc, a, o, missing);
            int best = missing;
            Cell candidate{-1, -1};
            int candidateCity = 0;
            for (const auto& [owner, oc, orow] : owners) {
                for (int column = 1; column < calc.columns; ++column) {
                    for (int row = 1; row < calc.rows; ++row) {
                        const AreaNode& n = calc.Node(column, row);
                        if (n.city != owner || !n.mark || n.component != calc.mainComponent) continue;
                        if (owner > 0 && calc.cityStates[owner].column == column &&
                            calc.cityStates[owner].row == row)
                            continue;
                        const int d = DistanceOr(calc, {column, row}, o, missing);
                        if (d < best) {
                            best = d;
                            candidate = {column, row};
                            candidateCity = owner;
                        }
                    }
                }
            }
            // The cell received must be closer to the city than the one given up: with d0 at 500
            // and distances of 320 and 450 on offer, the one at 320 is taken.
            if (best < missing && d0 != 0 && best < d0) {
                calc.Node(a.column, a.row).city = candidateCity;
                calc.Node(a.column, a.row).mark = 1;
                calc.Node(candidate.column, candidate.row).city = o;
                calc.Node(candidate.column, candidate.row).mark = 1;
                SetCellCity(calc, candidateCity, a);
                SetCellCity(calc, o, candidate);
                if (progress) progress(userData, iteration, swaps);
                traded = true;
            }
        }
        if (!traded) return 0;
        ++swaps;
        if (iteration > area_scores::kIsolatedRounds) return 0;
    }
}

int RunCityAreasCommand(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                        void* userData) {
    const int ok = CalcCityAreas(calc, error, progress, userData);
    if (!ok) return 0;
    // Improvement runs at most 11 times and the removal at most 10, so when the limit is reached
    // an improvement pass comes last. Cells still cut off then do not change the result.
    for (int i = 0;;) {
        ImproveCityAreas(calc, progress, userData);
        if (++i > 10) break;
        if (RemoveIsolatedCells(calc, progress, userData)) break;
    }
    return ok;
}

}  // namespace reference
