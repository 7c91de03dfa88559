// The trade of cells cut off from their city: each detached cell goes to a
// neighbouring city in exchange for that city's cell nearest to its own.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "compute/AreaScores.h"
#include "compute/CityAreasScratch.h"
#include "compute/Improve.h"
#include "generate/Random.h"

namespace {

// A set of slots (CAreaNodes) as a bitmap with a summary bitmap over its
// words: the first k members in scan order come out without walking empty
// words.
class CIndexSet {
public:
    void Reset(size_t n) {
        bits.assign((n + 63) / 64, 0);
        summary.assign((bits.size() + 63) / 64, 0);
    }
    void Insert(int32_t i) {
        bits[i >> 6] |= uint64_t{1} << (i & 63);
        summary[i >> 12] |= uint64_t{1} << ((i >> 6) & 63);
    }
    void Erase(int32_t i) {
        uint64_t& w = bits[i >> 6];
        w &= ~(uint64_t{1} << (i & 63));
        if (!w) summary[i >> 12] &= ~(uint64_t{1} << ((i >> 6) & 63));
    }
    // Writes the first k members (at most) to out; returns how many.
    size_t First(size_t k, int32_t* out) const {
        size_t n = 0;
        if (k == 0) return 0;
        for (size_t s = 0; s < summary.size(); ++s) {
            for (uint64_t sw = summary[s]; sw; sw &= sw - 1) {
                const size_t word = s * 64 + static_cast<size_t>(__builtin_ctzll(sw));
                for (uint64_t w = bits[word]; w; w &= w - 1) {
                    out[n++] = static_cast<int32_t>(word * 64 + static_cast<size_t>(__builtin_ctzll(w)));
                    if (n == k) return n;
                }
            }
        }
        return n;
    }

private:
    std::vector<uint64_t> bits, summary;
};

// For two of the eight cells around a cell, given by their directions from
// it (as CConnectedMarks numbers its steps), the step from the first to the
// second, or -1 when they are not neighbours.
constexpr int kStepColumn[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int kStepRow[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr int StepBetween(int p, int q) {
    const int dc = kStepColumn[q] - kStepColumn[p], dr = kStepRow[q] - kStepRow[p];
    for (int k = 0; k < 8; ++k) {
        if (kStepColumn[k] == dc && kStepRow[k] == dr) return k;
    }
    return -1;
}
struct RingSteps {
    int8_t step[8][8];
    constexpr RingSteps() : step{} {
        for (int p = 0; p < 8; ++p)
            for (int q = 0; q < 8; ++q) step[p][q] = static_cast<int8_t>(StepBetween(p, q));
    }
    constexpr const int8_t* operator[](int p) const { return step[p]; }
};
constexpr RingSteps kRingStep;

// The marks of MarkConnectedCells, kept up to date city by city: a city's
// flood depends only on its own cells (and on which cells are passable), so
// after a trade only the two cities involved are flooded again. Cells come
// and go as storage indices; the scratch is kept by slot.
class CConnectedMarks {
public:
    explicit CConnectedMarks(CAreaCalculator& c) : calc(c), slot(c.nodes.Slots()) {}

    void BuildAll() {
        if (stamp.size() != calc.nodes.StoredCount()) stamp.assign(calc.nodes.StoredCount(), 0);
        unmarked.Reset(calc.nodes.StoredCount());
        for (int32_t index : PassableNodes(calc)) {
            AreaNode& node = calc.nodes[index];
            node.mark = node.component != calc.mainComponent ? 1 : 0;
        }
        for (size_t i = 1; i < calc.cityStates.size(); ++i) {
            if (!calc.cityStates[i].absent) Flood(static_cast<int>(i));
        }
        for (int32_t index : PassableNodes(calc)) {
            if (!calc.nodes[index].mark) unmarked.Insert(slot[index]);
        }
    }

    // Floods city c again after its cells changed (cells: its cells now;
    // lost: a cell that it gave away, refreshed with its new city).
    void Refresh(int c, const std::vector<int32_t>& cells, int32_t lost) {
        before.clear();
        for (int32_t index : cells) {
            AreaNode& node = calc.nodes[index];
            before.push_back(node.mark);
            if (node.component == calc.mainComponent) node.mark = 0;
        }
        if (c >= 1 && c < static_cast<int>(calc.cityStates.size()) && !calc.cityStates[c].absent)
            Flood(c);
        for (size_t k = 0; k < cells.size(); ++k) {
            if ((calc.nodes[cells[k]].mark != 0) != (before[k] != 0)) Update(cells[k]);
        }
        if (lost >= 0) Update(lost);
    }

    // Whether city c's flood stays connected without `cell` (a member that
    // c has just given away): the flooded cells of c around it must hang
    // together through each other, so that every path through it has a way
    // round it.
    bool RemovalKeepsFlood(int c, int32_t cell) {
        if (steps.size() != calc.nodes.StoredCount()) PrepareSteps();
        // The ring: the eight cells around `cell`, as bits by direction.
        uint8_t member = 0, direct = 0;  // direct: members that a step from cell reaches
        for (int k = 0; k < 8; ++k) {
            const AreaNode& node = calc.nodes[cell + offset[k]];
            if (node.city != c || !node.mark || node.component != calc.mainComponent) continue;
            member |= static_cast<uint8_t>(1u << k);
            if (steps[slot[cell]] & (1u << k)) direct |= static_cast<uint8_t>(1u << k);
        }
        if (!direct) return true;
        // Walk the members' steps among themselves from one direct one.
        const uint8_t first = static_cast<uint8_t>(direct & -direct);
        uint8_t seen = first, frontier = first;
        while (frontier) {
            const int p = __builtin_ctz(frontier);
            frontier &= static_cast<uint8_t>(frontier - 1);
            const uint8_t from = steps[slot[cell + offset[p]]];
            for (uint8_t rest = static_cast<uint8_t>(member & ~seen); rest; rest &= static_cast<uint8_t>(rest - 1)) {
                const int q = __builtin_ctz(rest);
                const int step = kRingStep[p][q];
                if (step >= 0 && (from & (1u << step))) {
                    seen |= static_cast<uint8_t>(1u << q);
                    frontier |= static_cast<uint8_t>(1u << q);
                }
            }
        }
        return (direct & ~seen) == 0;
    }

    // City c took the main-land cell `cell` and lost none of its flood: the
    // flood grows by what cell joins to it, if it touches it at all.
    void Expand(int c, int32_t cell) {
        if (steps.size() != calc.nodes.StoredCount()) PrepareSteps();
        AreaNode& start = calc.nodes[cell];
        start.mark = 0;
        bool touches = false;
        for (int k = 0; k < 8 && !touches; ++k) {
            if (!(steps[slot[cell]] & (1u << k))) continue;
            const AreaNode& n = calc.nodes[cell + offset[k]];
            touches = n.city == c && n.mark;
        }
        if (!touches) {
            Update(cell);
            return;
        }
        start.mark = 1;
        Update(cell);
        queue.clear();
        queue.push_back(cell);
        for (size_t head = 0; head < queue.size(); ++head) {
            const int32_t from = queue[head];
            for (int k = 0; k < 8; ++k) {
                if (!(steps[slot[from]] & (1u << k))) continue;
                const int32_t index = from + offset[k];
                AreaNode& node = calc.nodes[index];
                if (node.city != c || node.mark) continue;
                node.mark = 1;
                Update(index);
                queue.push_back(index);
            }
        }
    }

    void Update(int32_t index) {
        if (calc.nodes[index].mark) unmarked.Erase(slot[index]);
        else unmarked.Insert(slot[index]);
        touched.push_back(index);
    }

    CIndexSet unmarked;  // slots of the passable unmarked cells
    std::vector<int32_t> touched;  // cells whose mark may have changed; the caller empties it

private:
    // For each main-land cell, the steps of the flood that lead to another
    // main-land cell: side steps, and corner steps whose two flanking cells
    // are impassable. They depend on the land alone.
    void PrepareSteps() {
        const int rows = calc.rows;
        const int32_t offsets[8] = {-rows - 1, -rows, -rows + 1, -1, 1, rows - 1, rows, rows + 1};
        for (int k = 0; k < 8; ++k) offset[k] = offsets[k];
        steps.assign(calc.nodes.StoredCount(), 0);
        auto blocked = [&](int32_t i) { return calc.nodes[i].city < 0; };
        for (int32_t index : PassableNodes(calc)) {
            if (calc.nodes[index].component != calc.mainComponent) continue;
            uint8_t m = 0;
            for (int k = 0; k < 8; ++k) {
                const int32_t n = index + offsets[k];
                if (calc.nodes[n].city < 0 || calc.nodes[n].component != calc.mainComponent) continue;
                const int dc = k < 3 ? -1 : (k > 4 ? 1 : 0);
                const int dr = (k == 0 || k == 3 || k == 5) ? -1 : ((k == 2 || k == 4 || k == 7) ? 1 : 0);
                if (dc != 0 && dr != 0 && !(blocked(index + dr) && blocked(index + dc * rows))) continue;
                m |= static_cast<uint8_t>(1u << k);
            }
            steps[slot[index]] = m;
        }
    }

    void Flood(int c) {
        const ObjectState& s = calc.cityStates[c];
        if (!calc.InGrid(s.column, s.row)) return;
        if (steps.size() != calc.nodes.StoredCount()) PrepareSteps();
        if (++generation == 0) {
            std::fill(stamp.begin(), stamp.end(), 0);
            generation = 1;
        }
        const int32_t start = calc.NodeIndex(s.column, s.row);
        calc.nodes[start].mark = 1;
        stamp[slot[start]] = generation;
        queue.clear();
        queue.push_back(start);
        for (size_t head = 0; head < queue.size(); ++head) {
            const int32_t from = queue[head];
            const uint8_t m = steps[slot[from]];
            for (int k = 0; k < 8; ++k) {
                if (!(m & (1u << k))) continue;
                const int32_t index = from + offset[k];
                AreaNode& node = calc.nodes[index];
                if (node.city != c || stamp[slot[index]] == generation) continue;
                stamp[slot[index]] = generation;
                node.mark = 1;
                queue.push_back(index);
            }
        }
    }

    CAreaCalculator& calc;
    const int32_t* slot;
    std::vector<uint8_t> steps;  // by slot
    int32_t offset[8] = {};
    std::vector<uint8_t> before;
    std::vector<uint32_t> stamp;  // by slot
    uint32_t generation = 0;
    std::vector<int32_t> queue;
};

}  // namespace

int CCityAreaImprovement::RemoveIsolatedCells(ProgressCallback progress, void* userData) {
    constexpr int kMissing = area_scores::kIsolatedMissingDistance;
    const std::vector<int32_t>& passable = PassableNodes(calc);
    for (int32_t index : passable) calc.nodes[index].mark = 0;

    // Each city's cells. A trade only exchanges one cell of each of its two
    // cities for the other, so the cell that comes in takes the place of
    // the one that leaves (placeOf: a cell's place in its city's cells, by
    // slot).
    const int cities = static_cast<int>(calc.cityStates.size()) - 1;
    std::vector<std::vector<int32_t>> cityCells(static_cast<size_t>(std::max(cities, 0)) + 1);
    const int32_t* const slot = calc.nodes.Slots();
    std::vector<int32_t> placeOf(calc.nodes.StoredCount(), -1);
    for (int32_t index : passable) {
        const int c = calc.nodes[index].city;
        if (c < 1 || c > cities) continue;
        placeOf[slot[index]] = static_cast<int32_t>(cityCells[c].size());
        cityCells[c].push_back(index);
    }
    CConnectedMarks marks(calc);
    marks.BuildAll();

    // Dense copies of what the trades read most, kept in step with the nodes:
    // the owner of each marked passable cell (-1 for the others), each
    // cell's distance to its own city (-1 until asked for), whether it lies
    // on the main land; by slot.
    const size_t nodeCount = calc.nodes.StoredCount();
    std::vector<int16_t> markedOwner(nodeCount, -1);
    std::vector<int32_t> ownDistance(nodeCount, -1);
    std::vector<uint8_t> mainLand(nodeCount, 0);
    auto syncMark = [&](int32_t index) {
        const AreaNode& n = calc.nodes[index];
        markedOwner[slot[index]] = (n.city != -1 && n.mark) ? n.city : -1;
    };
    for (int32_t index : passable) {
        syncMark(index);
        mainLand[slot[index]] = calc.nodes[index].component == calc.mainComponent;
    }
    marks.touched.clear();
    std::vector<int32_t> ownCell(cityCells.size(), -1);
    for (int c = 1; c <= cities; ++c) {
        const ObjectState& cs = calc.cityStates[c];
        if (!cs.absent) ownCell[c] = calc.NodeIndex(cs.column, cs.row);
    }

    // For city B and a city `to`: the distance to `to` of each of B's cells
    // (aligned with cityCells[B]), and, while B has not traded since, B's
    // nearest cell to `to` that a trade may take (marked, on the main land,
    // not B's own cell). Among equal distances the first in scan order, that
    // is the lowest node index, wins.
    struct Nearest {
        int to = 0;
        bool valid = false;
        int best = 0;
        int32_t cell = -1;
        std::vector<int32_t> distance;
    };
    std::vector<std::vector<Nearest>> nearestOf(cityCells.size());
    // Scratch for placeCell: where the distance to each city goes, `spare`
    // for the cities that the cell's city has no distances for.
    int32_t spare = 0;
    std::vector<int32_t*> distanceSink(cityCells.size(), &spare);
    // Puts `index` into city c's cells at `place`, where the cell it was
    // traded for stood.
    auto placeCell = [&](int c, int32_t place, int32_t index) {
        cityCells[c][place] = index;
        placeOf[slot[index]] = place;
        std::vector<Nearest>& entries = nearestOf[c];
        if (entries.empty()) return;
        // One walk over the cell's list gives its distance to every city
        // that c keeps distances for.
        for (Nearest& e : entries) {
            e.distance[place] = kMissing;
            distanceSink[e.to] = &e.distance[place];
        }
        const CandidateList& list = calc.nodes[index].candidates;
        for (int k = list.count - 1; k >= 0; --k) {  // the first entry of a key wins
            const Candidate& entry = list.entries[k];
            if (entry.key >= 1 && entry.key <= cities) *distanceSink[entry.key] = entry.dist;
        }
        for (const Nearest& e : entries) distanceSink[e.to] = &spare;
    };
    auto nearest = [&](int owner, int o) -> const Nearest& {
        Nearest* found = nullptr;
        for (Nearest& e : nearestOf[owner]) {
            if (e.to == o) found = &e;
        }
        const std::vector<int32_t>& cells = cityCells[owner];
        if (!found) {
            nearestOf[owner].push_back({});
            found = &nearestOf[owner].back();
            found->to = o;
            found->distance.reserve(cells.size());
            for (int32_t index : cells)
                found->distance.push_back(static_cast<int32_t>(DistanceOr(calc, index, o, kMissing)));
        }
        if (!found->valid) {
            found->valid = true;
            found->best = kMissing;
            found->cell = -1;
            const int32_t own = ownCell[owner];
            const int32_t* distance = found->distance.data();
            for (size_t k = 0; k < cells.size(); ++k) {
                // The distance first: it rules out most cells without
                // looking at them.
                const int d = distance[k];
                if (d > found->best) continue;
                const int32_t index = cells[k];
                if (d == found->best && !(index < found->cell)) continue;
                if (markedOwner[slot[index]] != owner || !mainLand[slot[index]] || index == own) continue;
                found->best = d;
                found->cell = index;
            }
        }
        return *found;
    };

    int iteration = 0, swaps = 0;
    int changed[2] = {0, 0};
    int32_t lost[2] = {-1, -1};
    constexpr size_t kQueue = area_scores::kIsolatedRoom;
    int32_t queue[kQueue];
    for (;;) {
        ++iteration;
        if (changed[0] || changed[1]) {
            // City o gave away a cell outside its flood and took one: its
            // flood can only grow, from that cell. City B took a cell next to
            // its flood and gave one of its flood away; unless that cell held
            // its flood together, the flood only loses it and grows from a.
            if (changed[0] != changed[1]) {
                calc.nodes[lost[1]].mark = 0;  // not part of B's flood before
                if (marks.RemovalKeepsFlood(changed[1], lost[0])) {
                    marks.Expand(changed[1], lost[1]);
                } else {
                    marks.Refresh(changed[1], cityCells[changed[1]], lost[1]);
                }
                marks.Expand(changed[0], lost[0]);
            } else {
                marks.Refresh(changed[0], cityCells[changed[0]], lost[0]);
                marks.Refresh(changed[1], cityCells[changed[1]], lost[1]);
            }
            syncMark(lost[0]);
            syncMark(lost[1]);
            for (int32_t index : marks.touched) syncMark(index);
            marks.touched.clear();
        }
        const size_t count = marks.unmarked.First(kQueue, queue);
        if (count == 0) return 1;
        for (size_t k = 0; k < count; ++k) queue[k] = calc.nodes.CellOf(queue[k]);

        bool traded = false;
        size_t front = 0;
        while (!traded && front < count) {
            const int r = RandomRange(0, static_cast<int>(count - front) - 1);
            std::swap(queue[front], queue[front + r]);
            const int32_t a = queue[front++];
            const int o = calc.nodes[a].city;
            // Unowned cells have no distances and a city's own cell has 0:
            // neither can ever trade, so their search is skipped.
            if (o <= 0) continue;
            const int ca = a / calc.rows, ra = a % calc.rows;
            // The owners of the marked side neighbours, ascending as the
            // ordered set of (owner, column, row) gives them.
            int owners[4];
            int ownerCount = 0;
            // a is passable: the node steps lead to its passable side
            // neighbours, the others read slot 0, -1.
            const int32_t* const next = calc.nodes.StepsOf(slot[a]);
            for (int side : kSideSteps) {
                const int owner = markedOwner[next[side]];
                if (owner != -1) owners[ownerCount++] = owner;
            }
            // A cell without marked side neighbours has no city to trade
            // with either: it is passed over before its own distance is read.
            if (ownerCount == 0) continue;
            int d0 = ownDistance[slot[a]];
            if (d0 < 0) d0 = ownDistance[slot[a]] = static_cast<int>(DistanceOr(calc, a, o, kMissing));
            if (d0 == 0) continue;
            for (int p = 1; p < ownerCount; ++p)  // at most four: insertion sort
                for (int q = p; q > 0 && owners[q - 1] > owners[q]; --q) std::swap(owners[q - 1], owners[q]);
            // A repeated owner finds nothing new: the search keeps the
            // first of equal distances.
            ownerCount = static_cast<int>(std::unique(owners, owners + ownerCount) - owners);
            int best = kMissing;
            int32_t candidate = -1;
            int candidateCity = 0;
            for (int k = 0; k < ownerCount; ++k) {
                const int owner = owners[k];
                if (owner < 1 || owner > cities) continue;
                const Nearest& found = nearest(owner, o);
                if (found.best < best) {
                    best = found.best;
                    candidate = found.cell;
                    candidateCity = owner;
                }
            }
            if (best < kMissing && best < d0) {
                calc.nodes[a].city = static_cast<int16_t>(candidateCity);
                calc.nodes[a].mark = 1;
                calc.nodes[candidate].city = static_cast<int16_t>(o);
                calc.nodes[candidate].mark = 1;
                SetCellCity(candidateCity, ca, ra);
                SetCellCity(o, candidate / calc.rows, candidate % calc.rows);
                if (progress) progress(userData, iteration, swaps);
                const int32_t placeA = placeOf[slot[a]], placeCandidate = placeOf[slot[candidate]];
                placeCell(o, placeA, candidate);
                placeCell(candidateCity, placeCandidate, a);
                ownDistance[slot[a]] = ownDistance[slot[candidate]] = -1;
                // Both cities' cells and marks change: their nearest cells
                // are looked for again when next asked for.
                for (Nearest& e : nearestOf[o]) e.valid = false;
                for (Nearest& e : nearestOf[candidateCity]) e.valid = false;
                changed[0] = o;
                changed[1] = candidateCity;
                lost[0] = candidate;  // left candidateCity, refreshed with o
                lost[1] = a;
                traded = true;
            }
        }
        if (!traded) return 0;
        ++swaps;
        if (iteration > area_scores::kIsolatedRounds) return 0;
    }
}
