// The division of every city area among the city's central part and its
// villages: the city allocation's growth applied to one city's sub-areas,
// then border swaps between them.
//
// Only the cells of the city being computed are read back from their lists
// and nodes, so the per-city work runs over that city's cells: its spreads
// still cross any land but offer only to its cells, and stop once every one
// of them is settled.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/AreaScores.h"
#include "compute/CityAreasScratch.h"
#include "compute/OutOfMemory.h"
#include "model/EditorRules.h"

namespace {

const char* const kNotConnected = "Objects on map are not connected.";

// The pointer itself is stored, not a copy of the text, so the text has to outlive the call: a
// literal or a member string, not a local buffer.
void SetError(const char** error, const char* text) {
    if (error) *error = text;
}

// Per run: each city's cells in scan order and its villages in number order.
// A node's city does not change while village areas are computed.
struct CityIndex {
    std::vector<std::vector<int32_t>> cells;
    std::vector<std::vector<int>> villages;
    std::vector<int> mainCells;      // per city: its cells in the main component

    void Build(CAreaCalculator& calc) {
        const int cities = static_cast<int>(calc.cityStates.size()) - 1;
        // Slot 0 stays empty so that city numbers index the lists directly. With no cities the max
        // still leaves that one slot.
        cells.assign(static_cast<size_t>(std::max(cities, 0)) + 1, {});
        villages.assign(cells.size(), {});
        mainCells.assign(cells.size(), 0);
        for (int32_t index : PassableNodes(calc)) {
            const int c = calc.nodes[index].city;
            if (c >= 1 && c <= cities) {
                // PassableNodes sets the order of each list, and that order decides which cell is
                // tried first wherever the code below runs over a city's cells.
                cells[c].push_back(index);
                mainCells[c] += calc.nodes[index].component == calc.mainComponent;
            }
        }
        // villageCount and the state list may disagree in length; the smaller bound keeps the loop
        // inside the list.
        const int last = std::min<int>(calc.villageCount, static_cast<int>(calc.villageStates.size()) - 1);
        for (int v = 1; v <= last; ++v) {
            const int owner = calc.villageStates[v].ownerCity;
            if (owner >= 1 && owner <= cities) villages[owner].push_back(v);
        }
    }
};

// Works on one city at a time: CalcCity divides the cells, and Improve then swaps border cells of
// that finished division. The calculator and the index are held by reference and must outlive this
// object. Scratch arrays are shared by all cities, so each method that marks a city's cells clears
// those marks before it ends.
class CVillageWork {
public:
    CVillageWork(CAreaCalculator& c, const CityIndex& i) : calc(c), index(i) {}

    int FindRadius(int c, int* radius);
    int CalcCity(int c, int* radius);
    // Rounds of radius growth after which a city's search gives up (0: no
    // limit); only where a second method takes over the city.
    int roundBudget = 0;
    void Improve(int c, int radius);
    int Commit(int c, int all);

private:
    void EnsureScratch() {
        const size_t slots = calc.nodes.StoredCount();
        // The arrays are rebuilt only when the number of stored nodes differs, which also drops
        // any marks in them. Callers therefore run this before MarkCity, and the call inside
        // Search then changes nothing.
        if (inCity.size() == slots) return;
        inCity.assign(slots, 0);
        localOf.assign(slots, -1);
        reachedMark.assign(slots, 0);
        stamp.assign(slots, 0);
    }
    int32_t SlotOf(int32_t index) const { return calc.nodes.Slot(index); }
    bool IsVillageOf(int v, int c) const {
        return v >= 1 && v <= calc.villageCount && v < static_cast<int>(calc.villageStates.size()) &&
               calc.villageStates[v].ownerCity == c;
    }
    // Sub-area keys carry their kind in the sign: -c is the central part of city c, a positive key
    // is a village number, and 0 on a node means no sub-area. City 3's centre, for instance, is
    // key -3.
    const ObjectState& SubAreaObject(int s) const {
        return s < 0 ? calc.cityStates[-s] : calc.villageStates[s];
    }
    // Every sub-area of city c open again and empty.
    void ResetSubAreaStates(int c);
    void ResetCells(int c);
    void FixInCity(int c, int key);
    int AssignToSubArea(int c, int s, int32_t node);
    void SetCellSubArea(int s, int32_t node);
    void Spread(int c, int radius);
    // A search from start (a storage index) that offers key (unless 0) to c's cells within
    // maxDist and answers how many cells it reached; with full set it does
    // not stop early and stamps every cell it reached.
    int Search(int c, int32_t start, int maxDist, int key, int need, bool full);
    int MainCellsOf(int c) const;
    void MarkCity(int c);  // sets inCity for c's cells

    CAreaCalculator& calc;
    const CityIndex& index;
    // Starts at the number of villages per city plus one for the centre, and drops by one as each
    // sub-area reaches its size. CalcCity is finished when it is 0.
    int32_t openSubAreas = 0;  // of the city being computed
    // Scratch by slot (CAreaNodes); the search runs over the slots.
    CBucketSearch search;
    std::vector<uint8_t> inCity;     // for the current city's cells 1, or 2 in the main component
    std::vector<int32_t> localOf;    // -1, or a cell's number in its city's list
    std::vector<uint8_t> reachedMark;
    std::vector<uint32_t> stamp;
    uint32_t generation = 0;
    int64_t stamped = 0;
};

int CVillageWork::MainCellsOf(int c) const { return index.mainCells[c]; }

void CVillageWork::MarkCity(int c) {
    // Cells outside the main component get 1: they can take offers but do not count towards the
    // early stop, so a search does not wait for cells that lie apart.
    for (int32_t i : index.cells[c]) inCity[SlotOf(i)] = calc.nodes[i].component == calc.mainComponent ? 2 : 1;
}

int CVillageWork::Search(int c, int32_t start, int maxDist, int key, int need, bool full) {
    EnsureScratch();
    const int targets = MainCellsOf(c);
    int settledTargets = 0, reached = 0;
    AreaNode* const stored = calc.nodes.Stored();
    search.Prepare(calc.SlotCount());
    search.Start(SlotOf(start), 0);
    search.Run(maxDist, calc.NodeSteps(), [&](int32_t s, int32_t d) {
        // Counts every settled cell, whichever city it belongs to, so the answer measures the land
        // within reach of the start and not the city's share of it.
        ++reached;
        if (full && stamp[s] != generation) {
            stamp[s] = generation;
            ++stamped;
        }
        if (const uint8_t in = inCity[s]) {
            reachedMark[s] = 1;
            if (key != 0) stored[s].candidates.Offer(key, d);
            // Only cells marked 2 count, to match targets, which holds the city's cells in the
            // main component.
            settledTargets += in == 2;
        }
        // Without full, the search goes on while either goal is open. With need 20 and 30 target
        // cells, it continues past the 20th cell until all 30 are settled or maxDist ends it.
        // Spread passes need 0, so there the targets alone decide.
        return full || reached < need || settledTargets < targets;
    });
    return reached;
}

int CVillageWork::FindRadius(int c, int* radius) {
    const ObjectState& city = calc.cityStates[c];
    // Both radii start at the length of a path with as many diagonal steps as the part has cells.
    // The village and centre radii then grow separately, but only the village radius is handed
    // back.
    int rV = kStepDiagonal * calc.map->areaPerVill;
    int rC = kStepDiagonal * calc.map->areaPerCity;
    EnsureScratch();
    MarkCity(c);
    // Every exit goes through here, because marks left in inCity would make the next city's
    // searches treat these cells as their own.
    auto leave = [&](int answer) {
        for (int32_t i : index.cells[c]) {
            inCity[SlotOf(i)] = 0;
            reachedMark[SlotOf(i)] = 0;
        }
        return answer;
    };
    int64_t previous = -1;
    const int32_t cityCell = calc.NodeIndex(city.column, city.row);
    for (int rounds = 1;; ++rounds) {
        // With a budget of 5, five rounds run in full and the sixth gives up before searching.
        if (roundBudget > 0 && rounds > roundBudget) return leave(0);
        // The marks must describe this round alone, since the check for unreached cells below
        // relies on them.
        for (int32_t i : index.cells[c]) reachedMark[SlotOf(i)] = 0;
        // stage: 1 a village failed (failedAt), 2 the centre, 3 a cell unreached.
        int stage = 0, failedAt = -1;
        const std::vector<int>& villages = index.villages[c];
        for (size_t k = 0; k < villages.size() && !stage; ++k) {
            const ObjectState& v = calc.villageStates[villages[k]];
            if (v.absent ||
                Search(c, calc.NodeIndex(v.column, v.row), rV, 0, calc.map->areaPerVill, false) <
                    calc.map->areaPerVill) {
                stage = 1;
                failedAt = static_cast<int>(k);
            }
        }
        // The centre is tried only after all villages have passed, so a stage of 2 or 3 implies
        // that the villages have enough land at rV.
        if (!stage && Search(c, cityCell, rC, 0, calc.map->areaPerCity, false) < calc.map->areaPerCity)
            stage = 2;
        if (!stage) {
            // Each object may reach enough land while some city cell lies beyond all of them.
            // Cells outside the main component are exempt, as Spread gives them straight-line
            // offers instead.
            for (int32_t i : index.cells[c]) {
                if (calc.nodes[i].component == calc.mainComponent && !reachedMark[SlotOf(i)]) stage = 3;
            }
        }
        if (!stage) {
            *radius = rV;
            return leave(1);
        }
        // A round that reaches no cell beyond the previous round's would
        // repeat for ever: the city fails.
        if (++generation == 0) {
            // When the counter wraps to 0, old stamps could equal a new generation and hide newly
            // reached cells, so all are cleared and counting begins again at 1.
            std::fill(stamp.begin(), stamp.end(), 0);
            generation = 1;
        }
        stamped = 0;
        // Measures the spreads this round depended on: up to and including the failed village in
        // stage 1, otherwise all of them. If the third village failed, failedAt is 2 and three are
        // spread. The stamp makes a cell reached by several count once.
        const size_t spreadVillages = stage == 1 ? static_cast<size_t>(failedAt) + 1 : villages.size();
        for (size_t k = 0; k < spreadVillages; ++k) {
            const ObjectState& v = calc.villageStates[villages[k]];
            if (!v.absent) Search(c, calc.NodeIndex(v.column, v.row), rV, 0, 0, true);
        }
        if (stage >= 2) Search(c, cityCell, rC, 0, 0, true);
        if (stamped == previous) return leave(0);
        previous = stamped;
        // Only the radius that fell short grows, by 100. When a cell was left unreached both grow
        // by 200, since either a village or the centre could be the one to reach it.
        if (stage == 1) rV += 100;
        else if (stage == 2) rC += 100;
        else {
            rV += 200;
            rC += 200;
        }
    }
}

// Clears cells that are free or belong to this city's own parts. A cell that carries some other
// key keeps its candidates, mark and sub-area.
void CVillageWork::ResetCells(int c) {
    for (int32_t i : index.cells[c]) {
        AreaNode& node = calc.nodes[i];
        const int s = node.subArea;
        if (s == 0 || s == -c || IsVillageOf(s, c)) {
            node.candidates.Clear();
            node.mark = 0;
            node.subArea = 0;
        }
    }
}

void CVillageWork::FixInCity(int c, int key) {
    for (int32_t i : index.cells[c]) calc.nodes[i].candidates.Fix(key);
}

// Moves a cell without touching the assigned counts. Improve calls it in pairs that exchange one
// cell each way, so the sizes stay right. The object has to be selected before AssignCell, which
// names only the cell.
void CVillageWork::SetCellSubArea(int s, int32_t node) {
    const ObjectState& o = SubAreaObject(s);
    calc.map->SelectObject(calc.CellX(o.column), calc.CellY(o.row));
    calc.map->AssignCell(calc.CellX(node / calc.rows), calc.CellY(node % calc.rows));
    calc.nodes[node].subArea = static_cast<int16_t>(s);
}

// Answers 1 only on the call that brings the sub-area to its full size. That call closes it and
// fixes its key in all the city's candidate lists, so cells still waiting must be looked at again
// with fewer choices.
int CVillageWork::AssignToSubArea(int c, int s, int32_t node) {
    calc.nodes[node].subArea = static_cast<int16_t>(s);
    ObjectState& state = s < 0 ? calc.cityStates[-s] : calc.villageStates[s];
    ++state.assigned;
    int filled = 0;
    // An exact comparison, so the closing step runs once per fill and openSubAreas is not lowered
    // twice for the same sub-area.
    if (state.assigned == (s < 0 ? calc.map->areaPerCity : calc.map->areaPerVill)) {
        state.open = 0;
        --openSubAreas;
        FixInCity(c, s);
        filled = 1;
    }
    const ObjectState& o = SubAreaObject(s);
    calc.map->SelectObject(calc.CellX(o.column), calc.CellY(o.row));
    calc.map->AssignCell(calc.CellX(node / calc.rows), calc.CellY(node % calc.rows));
    return filled;
}

// Rebuilds the division from the cells marked so far. All candidates are reopened first, then
// marked cells are assigned again and unmarked ones are emptied. Callers reset the sub-area states
// beforehand, because the counts start from there. With all set, the marks are dropped too and no
// cell is assigned. Answers 0 when a marked cell has no open sub-area left.
int CVillageWork::Commit(int c, int all) {
    for (int32_t i : index.cells[c]) {
        CandidateList& list = calc.nodes[i].candidates;
        list.openCount = list.count;
        for (Candidate& e : list.entries) e.fixed = 0;
    }
    if (!all) {
        // The objects' own cells go first, so that a village or centre holds its own cell before
        // other marked cells can use up its size. Mark 17 says a cell is already counted; the scan
        // below turns it back to 1 instead of assigning it twice.
        for (int v : index.villages[c]) {
            const ObjectState& s = calc.villageStates[v];
            AreaNode& node = calc.Node(s.column, s.row);
            if (!node.mark) continue;
            AssignToSubArea(c, v, calc.NodeIndex(s.column, s.row));
            node.mark = 17;
        }
        const ObjectState& city = calc.cityStates[c];
        AreaNode& cityNode = calc.Node(city.column, city.row);
        if (cityNode.mark) {
            AssignToSubArea(c, -c, calc.NodeIndex(city.column, city.row));
            cityNode.mark = 17;
        }
    }
    int completed = 0;
    for (int32_t i : index.cells[c]) {
        AreaNode& node = calc.nodes[i];
        if (node.mark == 17) {
            node.mark = 1;
            continue;
        }
        if (!all && node.mark) {
            if (node.subArea == 0) continue;
            int s = node.subArea;
            const ObjectState& state = s < 0 ? calc.cityStates[-s] : calc.villageStates[s];
            // Until something has filled up in this scan, the stored choice is taken as it is.
            // Afterwards a cell whose sub-area has closed moves to its first open candidate, and
            // without one the whole commit fails.
            if (completed && !state.open) {
                if (node.candidates.openCount == 0) return 0;
                s = node.candidates.FirstOpen(0);
                node.subArea = static_cast<int16_t>(s);
            }
            if (AssignToSubArea(c, s, i)) completed = 1;
            continue;
        }
        node.mark = 0;
        node.subArea = 0;
    }
    return 1;
}

// Rebuilds the candidate lists of the city's cells: walking distances from each present village
// and from the centre, up to radius. Old lists are cleared first, so distances from a smaller
// radius do not linger.
void CVillageWork::Spread(int c, int radius) {
    EnsureScratch();
    for (int32_t i : index.cells[c]) calc.nodes[i].candidates.Clear();
    MarkCity(c);
    const ObjectState& city = calc.cityStates[c];
    for (int v : index.villages[c]) {
        const ObjectState& s = calc.villageStates[v];
        if (!s.absent) Search(c, calc.NodeIndex(s.column, s.row), radius, v, 0, false);
    }
    Search(c, calc.NodeIndex(city.column, city.row), radius, -c, 0, false);
    for (int32_t i : index.cells[c]) {
        AreaNode& node = calc.nodes[i];
        // Cells apart from the main component are offered to every part by straight-line distance,
        // whatever the radius, so they do not end up without a candidate.
        if (node.component == calc.mainComponent) continue;
        const int column = i / calc.rows, row = i % calc.rows;
        for (int v : index.villages[c]) {
            const ObjectState& s = calc.villageStates[v];
            if (!s.absent)
                node.candidates.Offer(v, StraightLineDistance(column, row, s.column, s.row));
        }
        node.candidates.Offer(-c, StraightLineDistance(column, row, city.column, city.row));
    }
    for (int32_t i : index.cells[c]) {
        inCity[SlotOf(i)] = 0;
        reachedMark[SlotOf(i)] = 0;
    }
}

// Gives the objects' cells and the cut-off cells a place first, then hands out the rest by score
// until every sub-area is full. A cell that runs out of choices is marked, and the division starts
// over with it placed early. If the marked cells cannot all be placed, the radius grows and
// everything is spread again.
int CVillageWork::CalcCity(int c, int* foundRadius) {
    if (c < 1 || c >= static_cast<int>(calc.cityStates.size()) || calc.cityStates[c].absent) return 0;
    const ObjectState& city = calc.cityStates[c];
    const int quota = calc.CityQuota();
    const std::vector<int32_t>& cells = index.cells[c];
    ResetSubAreaStates(c);
    ResetCells(c);
    int radius = 0;
    if (!FindRadius(c, &radius)) return 0;
    *foundRadius = radius;
    radius += area_scores::kRadiusStep;
    ResetCells(c);
    Spread(c, radius);

    std::vector<int32_t> stack;
    auto push = [&](int32_t i) {
        // The stack never holds more cells than the city's quota; further ones are dropped.
        if (static_cast<int>(stack.size()) < quota) stack.push_back(i);
    };
    // Seeds a fresh attempt. Used at the start and again after each new Spread, when the earlier
    // marks have been cleared and must not carry over.
    auto fill = [&]() {
        stack.clear();
        for (int v : index.villages[c]) {
            const ObjectState& s = calc.villageStates[v];
            push(calc.NodeIndex(s.column, s.row));
        }
        push(calc.NodeIndex(city.column, city.row));
        for (int32_t i : cells) {
            if (calc.nodes[i].component != calc.mainComponent) push(i);
        }
    };
    fill();
    // The 64-bit factor comes first so that the product of city count and quota is not computed in
    // int, where large maps could overflow.
    const int64_t limit = int64_t{141} * calc.cityCount * quota + area_scores::kRadiusSlack;
    bool restart = true;
    std::vector<int32_t> q;
    while (restart) {
        restart = false;
        int all = 1;
        if (!stack.empty()) {
            for (int32_t i : stack) {
                AreaNode& node = calc.nodes[i];
                // Marks stay set over restarts, so each new pass keeps the cells placed early
                // before and adds these. Only ResetCells, after a failed commit, starts the
                // collection anew.
                node.mark = 1;
                node.subArea = static_cast<int16_t>(node.candidates.FirstOpen(1));
            }
            stack.clear();
            all = 0;
        }
        ResetSubAreaStates(c);
        if (!Commit(c, all)) {
            // A wider spread can give cells more candidates, which is the way out when the marked
            // cells had none left. States, cells and lists are all rebuilt, as the old ones belong
            // to the smaller radius.
            radius += area_scores::kRadiusStep;
            if (radius > limit) return 0;
            ResetSubAreaStates(c);
            ResetCells(c);
            Spread(c, radius);
            fill();
            restart = true;
            continue;
        }
        q.clear();
        for (int32_t i : cells) {
            if (calc.nodes[i].mark == 0 && static_cast<int>(q.size()) < quota) q.push_back(i);
        }
        size_t head = 0;  // q[head..] is the queue; cells go back to its tail
        auto size = [&]() { return q.size() - head; };
        auto popFront = [&]() { return q[head++]; };
        int32_t threshold = area_scores::kFirstThreshold;
        for (;;) {
            if (openSubAreas == 0 || restart) break;
            // Sub-areas are still open but no cell is left to fill them, so the city fails.
            if (size() == 0) return 0;
            // Settles cells with a single open candidate. If that fills a sub-area, other cells
            // may have dropped to one choice, so the pass repeats until it fills nothing.
            for (;;) {
                const size_t n = size();
                bool filled = false;
                for (size_t t = 0; t < n; ++t) {
                    const int32_t i = popFront();
                    const CandidateList& list = calc.nodes[i].candidates;
                    if (list.openCount > 1) {
                        q.push_back(i);
                    } else if (list.openCount == 0) {
                        // The pass carries on after the first such cell, so that all the cells
                        // without a choice are collected for the same restart.
                        push(i);
                        restart = true;
                    } else if (AssignToSubArea(c, list.FirstOpen(0), i)) {
                        filled = true;
                    }
                }
                if (!filled || restart || openSubAreas == 0) break;
                if (size() == 0) return 0;
            }
            if (restart || openSubAreas == 0) continue;
            // Each cell here has at least two open candidates, because the last pass above filled
            // nothing and removed the rest. SecondOpen relies on that, so the loop is left as soon
            // as a sub-area fills.
            for (;;) {
                if (size() == 0) return 0;
                int32_t best = INT32_MAX;
                const size_t n = size();
                bool filled = false;
                for (size_t t = 0; t < n; ++t) {
                    const int32_t i = popFront();
                    const CandidateList& list = calc.nodes[i].candidates;
                    const int k1 = list.FirstOpen(0);
                    int d1 = 0, k2 = 0, d2 = 0;
                    list.Find(k1, &d1);
                    list.SecondOpen(&k2, &d2, 0);
                    const int v = calc.OwnedNeighboursSub(k1, i / calc.rows, i % calc.rows);
                    // A lower score is placed sooner. d1 is the distance to the first open choice
                    // and d2 to the second: a large d2 pulls the score down, so a cell whose
                    // alternative is far away is settled before its first choice fills up.
                    const int32_t score =
                        area_scores::kNearWeight * d1 - area_scores::kVillageNeighbourWeight * v - d2;
                    best = std::min(best, score);
                    if (score > threshold) {
                        q.push_back(i);
                        continue;
                    }
                    if (AssignToSubArea(c, k1, i)) {
                        filled = true;
                        break;
                    }
                }
                if (filled) break;
                // Reached when a full pass closed no sub-area. Rising from the larger of threshold
                // and best lets at least one waiting cell pass next time. With threshold 100 and
                // best 250 the new limit is 250 plus the step. The sum is made in 64 bits and
                // capped to fit.
                threshold = static_cast<int32_t>(std::min<int64_t>(
                    INT32_MAX, static_cast<int64_t>(std::max(threshold, best)) + area_scores::kThresholdStep));
            }
            // Compact the consumed front now and then.
            if (head > 4096) {
                // Cells put back at the tail make the vector grow with every pass. Erasing the
                // used front and setting head to 0 leaves size() and the order unchanged.
                q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(head));
                head = 0;
            }
        }
    }
    return 1;
}

// Needs the division that CalcCity left in subArea, and the radius it found. Cells are exchanged
// one for one between two parts, so every part keeps its size while distances shrink or the parts
// become more compact.
void CVillageWork::Improve(int c, int radius) {
    constexpr int64_t kMissing = area_scores::kMissingDistance;
    constexpr int kRoom = area_scores::kBorderRoom;
    const int quota = calc.CityQuota();
    // The radius is far larger than the one used for dividing, so that a cell's list can hold its
    // distance to parts it was not offered before.
    Spread(c, kStepDiagonal * quota);

    std::vector<int> order = index.villages[c];
    order.push_back(-c);
    const int parts = static_cast<int>(order.size());
    auto partOf = [&](int s) {
        for (int k = 0; k < parts; ++k)
            if (order[k] == s) return k;
        return -1;
    };

    // Dense copies for the city's cells (numbered in list order): every
    // part's distance from the cell's list, which the swaps leave alone, and
    // every part's count of owned side neighbours, which a swap changes only
    // around the two cells it moves and is kept up to date there. Both hold
    // exactly what Find and OwnedNeighboursSub answer.
    EnsureScratch();
    const std::vector<int32_t>& cells = index.cells[c];
    const int n = static_cast<int>(cells.size());
    std::vector<int32_t> columnOf(n), rowOf(n);
    std::vector<int64_t> distanceTo(static_cast<size_t>(n) * parts);
    std::vector<int32_t> owned(static_cast<size_t>(n) * parts);
    for (int u = 0; u < n; ++u) {
        const int32_t i = cells[u];
        localOf[SlotOf(i)] = u;
        columnOf[u] = i / calc.rows;
        rowOf[u] = i % calc.rows;
        const CandidateList& list = calc.nodes[i].candidates;
        for (int k = 0; k < parts; ++k) {
            int d = 0;
            distanceTo[static_cast<size_t>(u) * parts + k] = list.Find(order[k], &d) ? d : kMissing;
            owned[static_cast<size_t>(u) * parts + k] = calc.OwnedNeighboursSub(order[k], columnOf[u], rowOf[u]);
        }
    }
    // Cell u goes from part `from` to part `to`: its side neighbours among
    // the city's cells count it for `to` now.
    auto moved = [&](int u, int from, int to) {
        static const int sides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& o : sides) {
            const int nc = columnOf[u] + o[0], nr = rowOf[u] + o[1];
            if (!calc.InGrid(nc, nr)) continue;
            const int32_t v = localOf[calc.SlotAt(nc, nr)];
            if (v < 0) continue;
            // A neighbour loses one owned side for the old part and gains one for the new. The
            // moved cell's own counts stay, as they depend on its neighbours alone.
            --owned[static_cast<size_t>(v) * parts + from];
            ++owned[static_cast<size_t>(v) * parts + to];
        }
    };

    std::vector<std::vector<int32_t>> queues(parts);  // cells by local number
    std::vector<size_t> heads(parts);
    for (int iteration = 0, swapped = 1; swapped && iteration < area_scores::kImproveRounds; ++iteration) {
        swapped = 0;
        for (int k = 0; k < parts; ++k) {
            queues[k].clear();
            heads[k] = 0;
        }
        for (int u = 0; u < n; ++u) {
            const AreaNode& node = calc.nodes[cells[u]];
            if (node.component != calc.mainComponent || node.subArea == 0) continue;
            // A city or village cell must stay in its own part, so it is not offered for a swap.
            if (calc.map->IsObject(calc.CellX(columnOf[u]), calc.CellY(rowOf[u]))) continue;
            const int k = partOf(node.subArea);
            if (k < 0) continue;
            const int own = owned[static_cast<size_t>(u) * parts + k];
            const int64_t d = distanceTo[static_cast<size_t>(u) * parts + k];
            // With at most three owned sides the cell touches something else and lies on a border.
            // A fully enclosed cell qualifies only when it is far from its object.
            if ((own <= 3 || (own == 4 && d >= radius - area_scores::kVillageBorderBand)) &&
                queues[k].size() < kRoom)
                queues[k].push_back(u);
        }
        for (int ka = 0; ka < parts; ++ka) {
            for (int kb = ka + 1; kb < parts; ++kb) {
                std::vector<int32_t>& qa = queues[ka];
                std::vector<int32_t>& qb = queues[kb];
                size_t& ha = heads[ka];
                size_t& hb = heads[kb];
                if (qa.size() == ha || qb.size() == hb) continue;
                const int sa = order[ka], sb = order[kb];
                const size_t kCount = qa.size() - ha, mCount = qb.size() - hb;
                for (size_t t = 0; t < kCount; ++t) {
                    const int32_t a = qa[ha++];
                    const int64_t* da = &distanceTo[static_cast<size_t>(a) * parts];
                    const int32_t* na = &owned[static_cast<size_t>(a) * parts];
                    bool done = false;
                    // Nothing moves until a swap, which ends this loop.
                    for (size_t u = 0; u < mCount && qb.size() > hb; ++u) {
                        const int32_t b = qb[hb++];
                        const int64_t* db = &distanceTo[static_cast<size_t>(b) * parts];
                        const int32_t* nb = &owned[static_cast<size_t>(b) * parts];
                        // Neighbour counts and distances of both cells are summed, so one cell may
                        // lose if the other gains enough.
                        const int64_t beforeN = na[ka] + nb[kb];
                        const int64_t beforeD = da[ka] + db[kb];
                        int64_t afterN = nb[ka] + na[kb];
                        // If a and b are side neighbours, each was counted as an owned side for
                        // the other's new place, but both change part. With 2 owned sides each
                        // before and 2 counted after, the sums are 4 and 4, and the true value
                        // after is 2.
                        if (std::abs(columnOf[a] - columnOf[b]) + std::abs(rowOf[a] - rowOf[b]) == 1) afterN -= 2;
                        const int64_t afterD = da[kb] + db[ka];
                        if ((afterN > beforeN && afterD <= beforeD) || (afterN >= beforeN && afterD < beforeD) ||
                            (afterN >= beforeN - 1 && afterD < beforeD - area_scores::kVillageSwapGain) ||
                            (afterN >= beforeN + 2 && afterD < beforeD + area_scores::kVillageCrowdedSlack)) {
                            // Neither cell goes back to its queue, since each now belongs to the
                            // other part. They can be considered again in the next iteration, when
                            // the queues are rebuilt.
                            SetCellSubArea(sa, cells[b]);
                            SetCellSubArea(sb, cells[a]);
                            moved(b, kb, ka);
                            moved(a, ka, kb);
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
    // The numbers hold for this city's list only. Left behind, they would make moved() take these
    // cells for members of the next city.
    for (int32_t i : cells) localOf[SlotOf(i)] = -1;
}

void CVillageWork::ResetSubAreaStates(int c) {
    // Counts on the city having exactly villPerCity villages, which is why the number comes from
    // the map setting and not from the loop below.
    openSubAreas = calc.map->villPerCity + 1;
    const int last = std::min<int>(calc.villageCount, static_cast<int>(calc.villageStates.size()) - 1);
    for (int v = 1; v <= last; ++v) {
        if (calc.villageStates[v].ownerCity != c) continue;
        calc.villageStates[v].assigned = 0;
        calc.villageStates[v].open = 1;
    }
    if (c >= 1 && c < static_cast<int>(calc.cityStates.size())) {
        calc.cityStates[c].assigned = 0;
        calc.cityStates[c].open = 1;
    }
}

}  // namespace

int CAreaCalculator::CalcVillageAreas(const char** error, ProgressCallback progress, void* userData,
                                      VillageAreasFallback fallback) {
    return GuardMemory(error, kComputationOutOfMemoryMessage, [&]() -> int {
        if (!CheckConnected()) {
            SetError(error, kNotConnected);
            return 0;
        }
        for (int32_t index : PassableNodes(*this)) {
            nodes[index].candidates.Clear();
            nodes[index].subArea = 0;
        }
        CityIndex index;
        index.Build(*this);
        CVillageWork work(*this, index);
        if (fallback) work.roundBudget = kVillageRoundBudget;
        // The improvement asks each city's radius again; it is the one found here.
        std::vector<int> radii(static_cast<size_t>(std::max<int>(cityCount, 0)) + 1, 0);
        for (int i = 1; i <= cityCount; ++i) {
            if (!work.CalcCity(i, &radii[i])) {
                // The second method divides this city's area instead; the others
                // keep their own computation.
                if (fallback && fallback(*this, i)) {
                    // Marks the city as divided by the fallback, so the improvement below skips it
                    // and leaves that division as it is.
                    radii[i] = -1;
                    if (progress) progress(userData, 90 * i / cityCount, 0);
                    continue;
                }
                char text[80];
                std::snprintf(text, sizeof text, "Can't calculate village areas for city %d.", i);
                // Copied into the calculator because *error keeps a bare pointer, and the local
                // buffer is gone once this returns.
                errorText = text;
                SetError(error, errorText.c_str());
                return 0;
            }
            // Dividing the cities fills the first 90 percent: with 4 cities the second reports 45.
            // Nothing is reported during the improvement.
            if (progress) progress(userData, 90 * i / cityCount, 0);
        }
        for (int i = 1; i <= cityCount; ++i)
            if (radii[i] >= 0) work.Improve(i, radii[i]);
        return 1;
    });
}
