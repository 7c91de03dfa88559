// The city allocation: a greedy growth from the candidate lists, with forced
// cells, restarts and a growing spread radius.
//
// The growth visits its queue of unassigned cells pass after pass. The queue
// only ever loses cells and keeps its cyclic order, so it is held as the scan
// order array plus a head position, and two minimum trees over that array
// find the next cell that a pass would act on (the open-candidate count for
// the certain pass, the score for the contested pass). Passes then cost what
// they assign, not the length of the queue, and the assignments come out in
// exactly the order of a pass that walks every cell.
//
// Within an attempt a list entry is fixed exactly when its city is full
// (every attempt starts with all flags clear, and a filled city is fixed in
// every list). So the fast run leaves the flags alone and reads "open" from
// the city states; each queued cell watches the first two open cities of its
// list, the only ones its score depends on, and a filled city refreshes its
// watchers alone. The flags are written once at the end.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/CityAreasScratch.h"

namespace {

const char* const kNotFull = "Map have not full number of cities.";
const char* const kNotConnected = "Cities on map are not connected.";
const char* const kNoRadius = "Can't calculate map radius";
const char* const kNoAreas = "Can't calculate city areas for this map";
const char* const kTooSmall = "Land is too small for this number of cities";
const char* const kInternal = "Error. Can't calculate city areas.";

void SetError(const char** error, const char* text) {
    if (error) *error = text;
}

// Minimum over an array with "first index in [lo, hi) whose value is <= t".
class CMinTree {
public:
    void Reset(int n) {
        size = 1;
        while (size < n) size <<= 1;
        t.assign(2 * static_cast<size_t>(size), INT32_MAX);
    }
    void Set(int i, int32_t v) {
        int k = i + size;
        t[k] = v;
        for (k >>= 1; k >= 1; k >>= 1) {
            const int32_t m = std::min(t[2 * k], t[2 * k + 1]);
            if (t[k] == m) break;  // the minima above stay as they are
            t[k] = m;
        }
    }
    // Leaves written without their minima; Rebuild then makes them all.
    void SetLeaf(int i, int32_t v) { t[i + size] = v; }
    void Rebuild() {
        for (int k = size - 1; k >= 1; --k) t[k] = std::min(t[2 * k], t[2 * k + 1]);
    }
    int32_t Min() const { return t[1]; }
    // From leaf lo, climb to the next subtree on the right until one holds
    // a value within the limit, then descend to its first such leaf: the
    // cost grows with the log of the distance to the answer, and the passes
    // ask for the next cell just after the last one.
    int FindFirst(int lo, int hi, int32_t limit) const {
        if (lo >= hi) return -1;
        int k = lo + size;
        while (t[k] > limit) {
            while (k & 1) {
                if (k == 1) return -1;
                k >>= 1;
            }
            ++k;
        }
        while (k < size) {
            k <<= 1;
            if (t[k] > limit) ++k;
        }
        const int i = k - size;
        return i < hi ? i : -1;
    }

private:
    int size = 1;
    std::vector<int32_t> t;
};

bool IsOwnCityCell(const CAreaCalculator& calc, int32_t index) {
    const int c = calc.nodes[index].city;
    if (c < 1 || c >= static_cast<int>(calc.cityStates.size())) return false;
    const ObjectState& s = calc.cityStates[c];
    return !s.absent && calc.NodeIndex(s.column, s.row) == index;
}

bool CityOpen(const CAreaCalculator& calc, int key) {
    return key < 1 || key >= static_cast<int>(calc.cityStates.size()) || calc.cityStates[key].open;
}

// The first two open entries of a list, open meaning "city not full".
struct OpenPair {
    int seen = 0;  // open entries found, at most 2
    int k1 = 0, d1 = 0, k2 = 0, d2 = 0;
};

OpenPair FirstTwoOpen(const CAreaCalculator& calc, const CandidateList& list) {
    OpenPair r;
    for (int e = 0; e < list.count && r.seen < 2; ++e) {
        const Candidate& c = list.entries[e];
        if (!CityOpen(calc, c.key)) continue;
        if (r.seen++ == 0) {
            r.k1 = c.key;
            r.d1 = c.dist;
        } else {
            r.k2 = c.key;
            r.d2 = c.dist;
        }
    }
    return r;
}

// AssignToCity without touching any list (the flags follow the states).
int AssignCityCell(CAreaCalculator& calc, int c, int column, int row) {
    AreaNode& node = calc.Node(column, row);
    node.city = static_cast<int16_t>(c);
    node.subArea = 0;
    ++calc.assignedCells;
    ObjectState& state = calc.cityStates[c];
    ++state.assigned;
    int filled = 0;
    if (state.assigned == calc.CityQuota()) {
        state.open = 0;
        --calc.openCities;
        filled = 1;
    }
    calc.map->SelectObject(calc.CellX(state.column), calc.CellY(state.row));
    calc.map->AssignCell(calc.CellX(column), calc.CellY(row));
    return filled;
}

// CommitMarked over lists whose flags all stand clear, reading "open" from
// the city states as the fixed flags would give it.
int CommitMarkedFast(CAreaCalculator& calc, int all) {
    const std::vector<int32_t>& passable = PassableNodes(calc);
    calc.assignedCells = calc.cityCount;  // every city holds its own cell
    int completed = 0;
    if (!all) {
        for (int32_t index : passable) {
            AreaNode& node = calc.nodes[index];
            if (!node.mark) continue;
            int c = node.city;
            if (c <= 0) return 0;
            if (completed && !calc.cityStates[c].open) {
                const OpenPair open = FirstTwoOpen(calc, node.candidates);
                if (open.seen == 0) return 0;
                c = open.k1;
                node.city = static_cast<int16_t>(c);
            }
            if (AssignCityCell(calc, c, index / calc.rows, index % calc.rows)) completed = 1;
        }
    }
    for (int32_t index : passable) {
        AreaNode& node = calc.nodes[index];
        if (!all && node.mark) continue;
        if (IsOwnCityCell(calc, index)) continue;
        node.mark = 0;
        node.subArea = 0;
        node.city = 0;
    }
    return 1;
}

// The flags that the plain run leaves: fixed exactly for the full cities.
void WriteFlags(CAreaCalculator& calc) {
    for (int32_t index : PassableNodes(calc)) {
        CandidateList& list = calc.nodes[index].candidates;
        list.openCount = list.count;
        for (int e = 0; e < list.count; ++e) {
            list.entries[e].fixed = CityOpen(calc, list.entries[e].key) ? 0 : 1;
            list.openCount -= list.entries[e].fixed;
        }
    }
}

// One attempt's growth over the queue Q.
class CCityGrowth {
public:
    CCityGrowth(CAreaCalculator& c, ProgressCallback p, void* u, int64_t total)
        : calc(c), progress(p), userData(u), totalCells(total) {}

    // 1: the attempt ended (restart pending or every city full); 0: Q ran
    // empty while a city was open.
    int Run(std::vector<int32_t>& forced, int retries, bool& restart);

private:
    static constexpr int32_t kNone = INT32_MAX;

    void Build();
    void Refresh(int pos);
    void Remove(int pos);
    int Assign(int pos, int c);
    int CertainPass(std::vector<int32_t>& forced, bool& restart);
    int ContestedPass(int32_t threshold, bool& assignedAny);
    void Report() {
        if (!progress) return;
        const int64_t percent = totalCells ? calc.assignedCells * int64_t{100} / totalCells : 0;
        progress(userData, retries, static_cast<int>(percent));
    }

    CAreaCalculator& calc;
    ProgressCallback progress;
    void* userData;
    int64_t totalCells;
    int retries = 0;

    std::vector<int32_t> cell;      // Q in scan order
    std::vector<int32_t> firstKey;  // first open city of each queued cell
    std::vector<int32_t> secondKey; // second open city
    std::vector<int32_t> openSeen;  // open cities in its list, at most 2
    std::vector<int32_t> score;     // contested score
    std::vector<int32_t> posOf;     // node index -> position, -1 outside Q
    std::vector<std::vector<int32_t>> watchers;  // city -> positions watching it
    CMinTree openTree, scoreTree;
    bool building = false;
    int head = 0;
    int alive = 0;
};

void CCityGrowth::Build() {
    if (posOf.size() != calc.nodes.size()) posOf.assign(calc.nodes.size(), -1);
    for (int32_t index : cell) posOf[index] = -1;
    cell.clear();
    for (int32_t index : PassableNodes(calc)) {
        if (calc.nodes[index].mark == 0 && !IsOwnCityCell(calc, index)) cell.push_back(index);
    }
    const int n = static_cast<int>(cell.size());
    firstKey.assign(n, 0);
    secondKey.assign(n, 0);
    openSeen.assign(n, 0);
    score.assign(n, kNone);
    watchers.resize(calc.cityStates.size());
    for (auto& w : watchers) w.clear();
    openTree.Reset(n);
    scoreTree.Reset(n);
    building = true;
    for (int pos = 0; pos < n; ++pos) {
        posOf[cell[pos]] = pos;
        Refresh(pos);
    }
    building = false;
    openTree.Rebuild();
    scoreTree.Rebuild();
    head = 0;
    alive = n;
}

void CCityGrowth::Refresh(int pos) {
    const int32_t index = cell[pos];
    const OpenPair open = FirstTwoOpen(calc, calc.nodes[index].candidates);
    openSeen[pos] = open.seen;
    if (building) openTree.SetLeaf(pos, open.seen);
    else openTree.Set(pos, open.seen);
    if (open.k1 != firstKey[pos] && open.k1 > 0 && open.k1 < static_cast<int>(watchers.size()))
        watchers[open.k1].push_back(pos);
    if (open.k2 != secondKey[pos] && open.k2 > 0 && open.k2 < static_cast<int>(watchers.size()))
        watchers[open.k2].push_back(pos);
    firstKey[pos] = open.k1;
    secondKey[pos] = open.k2;
    if (open.seen < 2) {
        score[pos] = kNone;
    } else {
        const int v = calc.OwnedNeighbours(open.k1, index / calc.rows, index % calc.rows);
        score[pos] = 2 * open.d1 - 150 * v - open.d2;
    }
    if (building) scoreTree.SetLeaf(pos, score[pos]);
    else scoreTree.Set(pos, score[pos]);
}

void CCityGrowth::Remove(int pos) {
    openTree.Set(pos, kNone);
    scoreTree.Set(pos, kNone);
    posOf[cell[pos]] = -1;
    --alive;
}

// Assigns the queued cell at pos to c; updates the queued cells whose score
// this changes: side neighbours that count c's cells (one more each), and,
// when c fills up, the queued cells that watch c.
int CCityGrowth::Assign(int pos, int c) {
    const int32_t index = cell[pos];
    Remove(pos);
    const int filled = AssignCityCell(calc, c, index / calc.rows, index % calc.rows);
    const int32_t side[4] = {index - calc.rows, index + calc.rows, index - 1, index + 1};
    for (int32_t n : side) {
        if (n < 0 || n >= static_cast<int32_t>(posOf.size())) continue;
        const int p = posOf[n];
        if (p < 0 || firstKey[p] != c || score[p] == kNone) continue;
        score[p] -= 150;
        scoreTree.Set(p, score[p]);
    }
    if (filled && c < static_cast<int>(watchers.size())) {
        std::vector<int32_t> watching;
        watching.swap(watchers[c]);
        for (int32_t p : watching) {
            if (posOf[cell[p]] == p && (firstKey[p] == c || secondKey[p] == c)) Refresh(p);
        }
    }
    return filled;
}

int CCityGrowth::CertainPass(std::vector<int32_t>& forced, bool& restart) {
    int filled = 0;
    const int n = static_cast<int>(cell.size());
    const int ranges[2][2] = {{head, n}, {0, head}};
    for (const auto& range : ranges) {
        for (int from = range[0];;) {
            const int pos = openTree.FindFirst(from, range[1], 1);
            if (pos < 0) break;
            from = pos + 1;
            if (openSeen[pos] == 0) {
                forced.push_back(cell[pos]);
                Remove(pos);
                restart = true;
                continue;
            }
            Report();
            if (Assign(pos, firstKey[pos])) filled = 1;
        }
    }
    return filled;
}

int CCityGrowth::ContestedPass(int32_t threshold, bool& assignedAny) {
    assignedAny = false;
    const int n = static_cast<int>(cell.size());
    const int ranges[2][2] = {{head, n}, {0, head}};
    for (const auto& range : ranges) {
        for (int from = range[0];;) {
            const int pos = scoreTree.FindFirst(from, range[1], threshold);
            if (pos < 0) break;
            from = pos + 1;
            Report();
            assignedAny = true;
            if (Assign(pos, firstKey[pos])) {
                head = pos + 1 < n ? pos + 1 : 0;
                return 1;
            }
        }
    }
    return 0;
}

int CCityGrowth::Run(std::vector<int32_t>& forced, int retryCount, bool& restart) {
    retries = retryCount;
    Build();
    int32_t threshold = -9999;
    for (;;) {
        if (calc.openCities == 0 || restart) return 1;
        if (alive == 0) return 0;
        // Certain passes: cells with a single open candidate.
        for (;;) {
            const int filled = CertainPass(forced, restart);
            if (!filled || restart || calc.openCities == 0) break;
            if (alive == 0) return 0;
        }
        if (restart || calc.openCities == 0) continue;
        // Contested passes, each admitting cells up to the threshold.
        for (;;) {
            if (alive == 0) return 0;
            bool assignedAny = false;
            if (ContestedPass(threshold, assignedAny)) break;
            // The best score of a pass that assigned cells is at most the
            // threshold; one that assigned none saw every score unchanged.
            const int32_t best = assignedAny ? threshold : std::min<int32_t>(99999, scoreTree.Min());
            threshold = std::max(threshold, best) + 50;
        }
    }
}

int RunCityAreas(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                 void* userData) {
    CGameMap& map = *calc.map;
    ForgetImproveLists(calc);
    if (map.cityCount != map.maxCities) {
        SetError(error, kNotFull);
        return 0;
    }
    if (!calc.CheckConnected()) {
        SetError(error, kNotConnected);
        return 0;
    }
    const int64_t total = static_cast<int64_t>(map.villageCount) * map.areaPerVill +
                          static_cast<int64_t>(map.cityCount) * map.areaPerCity;
    const int quota = calc.CityQuota();
    const int64_t radiusLimit = int64_t{141} * quota + 150;

    calc.ResetCityStates();
    calc.ResetCells();
    int radius = 0;
    if (!FindCoverRadiusFast(calc, &radius)) {
        SetError(error, kNoRadius);
        return 0;
    }
    calc.ResetCells();
    SpreadAllCitiesFast(calc, radius, false);

    const std::vector<int32_t>& passable = PassableNodes(calc);
    std::vector<int32_t> stack;
    auto fillOutside = [&]() {
        stack.clear();
        for (int32_t index : passable) {
            if (calc.nodes[index].component != calc.mainComponent) stack.push_back(index);
        }
    };
    fillOutside();
    int retries = 0;
    bool restart = true;
    CCityGrowth growth(calc, progress, userData, total);
    while (restart) {
        restart = false;
        int all = 1;
        if (!stack.empty()) {
            ++retries;
            for (int32_t index : stack) {
                AreaNode& node = calc.nodes[index];
                node.mark = 1;
                node.city = static_cast<int16_t>(node.candidates.FirstOpen(1));
            }
            stack.clear();
            all = 0;
        }
        calc.ResetCityStates();
        if (!CommitMarkedFast(calc, all)) {
            radius += 200;
            if (radius > radiusLimit) {
                SetError(error, kNoAreas);
                return 0;
            }
            calc.ResetCityStates();
            calc.ResetCells();
            SpreadAllCitiesFast(calc, radius, false);
            ++retries;
            fillOutside();
            restart = true;
            continue;
        }
        if (!growth.Run(stack, retries, restart)) {
            SetError(error, kTooSmall);
            return 0;
        }
    }
    WriteFlags(calc);
    calc.finalRadius = radius;
    return 1;
}

}  // namespace

void CAreaCalculator::ResetCityStates() {
    openCities = cityCount;
    for (int c = 1; c <= cityCount && c < static_cast<int>(cityStates.size()); ++c) {
        cityStates[c].assigned = 1;  // its own cell
        cityStates[c].open = 1;
    }
}

void CAreaCalculator::ResetCells() {
    ForgetImproveLists(*this);
    assignedCells = 0;
    for (int32_t index : PassableNodes(*this)) {
        AreaNode& node = nodes[index];
        node.candidates.Clear();
        node.mark = 0;
        node.subArea = 0;
        node.city = 0;
    }
    // A city's own cell always stays with its city.
    for (int c = 1; c <= cityCount && c < static_cast<int>(cityStates.size()); ++c) {
        const ObjectState& s = cityStates[c];
        if (s.absent || !InGrid(s.column, s.row)) continue;
        AreaNode& node = Node(s.column, s.row);
        if (node.city != -1) node.city = static_cast<int16_t>(c);
    }
}

void CAreaCalculator::FixEverywhere(int c) {
    for (int32_t index : PassableNodes(*this)) nodes[index].candidates.Fix(c);
}

int CAreaCalculator::AssignToCity(int c, int column, int row) {
    AreaNode& node = Node(column, row);
    node.city = static_cast<int16_t>(c);
    node.subArea = 0;
    ++assignedCells;
    ObjectState& state = cityStates[c];
    ++state.assigned;
    int filled = 0;
    if (state.assigned == CityQuota()) {
        state.open = 0;
        --openCities;
        FixEverywhere(c);
        filled = 1;
    }
    map->SelectObject(CellX(state.column), CellY(state.row));
    map->AssignCell(CellX(column), CellY(row));
    return filled;
}

int CAreaCalculator::CommitMarked(int all) {
    for (int32_t index : PassableNodes(*this)) {
        CandidateList& list = nodes[index].candidates;
        list.openCount = list.count;
        for (int e = 0; e < list.count; ++e) list.entries[e].fixed = 0;
    }
    assignedCells = cityCount;  // every city holds its own cell
    int completed = 0;
    if (!all) {
        for (int32_t index : PassableNodes(*this)) {
            AreaNode& node = nodes[index];
            if (!node.mark) continue;
            int c = node.city;
            if (c <= 0) return 0;
            if (completed && !cityStates[c].open) {
                if (node.candidates.openCount == 0) return 0;
                c = node.candidates.FirstOpen(0);
                node.city = static_cast<int16_t>(c);
                if (c == 0) return 0;
            }
            if (AssignToCity(c, index / rows, index % rows)) completed = 1;
        }
    }
    for (int32_t index : PassableNodes(*this)) {
        AreaNode& node = nodes[index];
        if (!all && node.mark) continue;
        if (IsOwnCityCell(*this, index)) continue;
        CandidateList& list = node.candidates;
        list.openCount = list.count;
        for (int e = 0; e < list.count; ++e) {
            list.entries[e].fixed = CityOpen(*this, list.entries[e].key) ? 0 : 1;
            list.openCount -= list.entries[e].fixed;
        }
        node.mark = 0;
        node.subArea = 0;
        node.city = 0;
    }
    return 1;
}

int CAreaCalculator::CalcCityAreas(const char** error, ProgressCallback progress, void* userData) {
    try {
        return RunCityAreas(*this, error, progress, userData);
    } catch (const std::bad_alloc&) {
        SetError(error, kInternal);
        return 0;
    } catch (...) {
        SetError(error, kInternal);
        return 0;
    }
}
