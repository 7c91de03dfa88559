// The polish of the city areas: border swaps between neighbouring cities
// (the trade of cells cut off from their city is in Isolated.cpp).
#include "compute/Improve.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "compute/AreaScores.h"
#include "compute/CityAreasScratch.h"

namespace {

constexpr int kQueueRoom = area_scores::kBorderRoom;
constexpr int64_t kMissing = area_scores::kMissingDistance;

// A term of a border cell a of city c: d_k(a) - d_c(a) for another city k,
// with kMissing for a distance the list lacks. cell is a's place in its
// queue at the start of the pass (CBorderCell::id).
struct CTerm {
    int32_t cell;
    int64_t value;
};

struct CBorderCell {
    int32_t index;  // node index
    int32_t id;     // place in the queue when the pass gathered it
    int64_t own;    // d_c(cell) for its city c, kMissing when the list lacks c
};

// The border cells of one city in a pass, kept as a ring: the queue reads
// cells[start], cells[start + 1], .. and wraps round to cells[0]. Taking the
// front cell and putting it back at the end is then only a step of start,
// and a run of such moves one addition; a cell leaves the ring (a swap) by
// an erase, which is rare next to the moves.
struct CBorderRing {
    std::vector<CBorderCell> cells;
    int start = 0;

    int Size() const { return static_cast<int>(cells.size()); }
    void Clear() {
        cells.clear();
        start = 0;
    }
    // Room for kQueueRoom cells: later border cells of the pass stay out.
    void Push(int32_t index, int64_t own) {
        if (Size() < kQueueRoom) cells.push_back({index, Size(), own});
    }
    const CBorderCell& Front() const { return cells[start]; }
    // One front-to-back move.
    void Step() {
        if (++start == Size()) start = 0;
    }
    // As many moves as steps, given as steps % Size() (0 to Size() - 1).
    void Advance(int rest) {
        start += rest;
        if (start >= Size()) start -= Size();
    }
    // Takes the front cell out; the others keep their order.
    void EraseFront() {
        cells.erase(cells.begin() + start);
        if (start == Size()) start = 0;
    }
};

// Storage indices of two cells strictly inside the grid: side neighbours
// differ by rows (same row, next column) or by 1 within one column.
bool SideNeighbours(int32_t a, int32_t b, int rows) {
    const int32_t step = a > b ? a - b : b - a;
    if (step == rows) return true;
    return step == 1 && a / rows == b / rows;
}

// The rules of a swap by dn = after_n - before_n, given diff < 100:
// dn >= 2 any diff, dn = 1 diff <= 0, dn = 0 diff < 0, dn < 0 diff <= -110.
int64_t SwapLimit(int dn) {
    if (dn >= 2) return area_scores::kCityCrowdedSlack;
    if (dn == 1) return 1;
    if (dn == 0) return 0;
    return 1 - area_scores::kCitySwapGain;
}

// For one pass of ImproveCityAreas: which pairs of cities could swap at all,
// and the terms of the border cells that a swap can depend on.
//
// Every rule needs after_d < before_d + 100, that is
// (d_j(a) - d_i(a)) + (d_i(b) - d_j(b)) < 100 for a cell a of queue i and a
// cell b of queue j: the term of a for j and the term of b for i. With lower
// bounds of both over the queues, a pair whose bounds already miss cannot
// swap; such a pair leaves both queues in their order, so passing over it
// changes nothing. The queues only lose cells during the pass, so bounds
// taken at its start stay valid.
//
// queueLow[i], the lowest of all terms of queue i (a list runs by distance,
// so per cell its first entry of another city, or kMissing - d_i for a city
// it lacks), bounds every term that queue i offers. A term of a (queue i) for
// j of at least 100 - queueLow[j] therefore meets no b of queue j. Such
// terms are neither kept for the cells nor taken into the bounds:
// - were one the lowest for (i, j), Low(i, j) + Low(j, i) >= 100 with or
//   without it, so MaySwap gives the same;
// - a pair with no term left both ways passes MaySwap only on own[i] +
//   own[j] < 100, when EveryPartner(i) holds; so the partners that pass
//   MaySwap are those of the whole lists;
// - in a pair that passes MaySwap, queueLow[i] + queueLow[j] < 100. A
//   dropped term of a for j is read as StandIn(j) = 100 - queueLow[j], one
//   of b for i as StandIn(i); both are at most the true term, and a sum with
//   a stand-in is still >= 100, as the other half is at least queueLow of
//   its queue. So the sums below 100, the only ones the rules look at
//   further, are the same pairs (a, b) with the same sums.
// A walk of a list stops at the first entry whose term reaches
// 100 - globalLow, the lowest queueLow, as every later one does too.
class CPairBounds {
public:
    // The terms of the cells of queue i for city j, ordered by cell.
    struct Terms {
        const CTerm* first = nullptr;
        int count = 0;
    };

    // The vectors keep their room from pass to pass.
    void Build(const CAreaCalculator& calc, const std::vector<CBorderRing>& queues) {
        const int cities = static_cast<int>(queues.size()) - 1;
        own.assign(cities + 1, INT64_MAX);
        queueLow.assign(cities + 1, INT64_MAX);
        toward.resize(cities + 1);
        reverse.resize(cities + 1);
        partners.resize(cities + 1);
        for (int i = 0; i <= cities; ++i) {
            toward[i].clear();
            reverse[i].clear();
            partners[i].clear();
        }
        terms.clear();
        globalLow = INT64_MAX;
        for (int i = 1; i <= cities; ++i) {
            for (const CBorderCell& cell : queues[i].cells) {
                own[i] = std::min(own[i], kMissing - cell.own);
                const CandidateList& list = calc.nodes[cell.index].candidates;
                for (int t = 0; t < list.count; ++t) {
                    const int j = list.entries[t].key;
                    if (j == i || j < 1 || j > cities) continue;
                    queueLow[i] = std::min(queueLow[i], list.entries[t].dist - cell.own);
                    break;
                }
            }
            queueLow[i] = std::min(queueLow[i], own[i]);
            globalLow = std::min(globalLow, queueLow[i]);
        }
        if (globalLow == INT64_MAX) return;  // every queue is empty
        const int64_t walkEnd = 100 - globalLow;
        if (static_cast<int>(low.size()) != cities + 1) {
            low.assign(cities + 1, INT64_MAX);
            count.assign(cities + 1, 0);
        }
        for (int i = 1; i <= cities; ++i) {
            // The kept terms of queue i in cell order, then sorted by city
            // into `terms`, each city's run keeping the cell order.
            seen.clear();
            found.clear();
            for (const CBorderCell& cell : queues[i].cells) {
                const CandidateList& list = calc.nodes[cell.index].candidates;
                for (int t = 0; t < list.count; ++t) {
                    const int64_t value = list.entries[t].dist - cell.own;
                    if (value >= walkEnd) break;
                    const int j = list.entries[t].key;
                    if (j == i || j < 1 || j > cities || value >= 100 - queueLow[j]) continue;
                    found.push_back({j, {cell.id, value}});
                    if (count[j] == 0) seen.push_back(j);
                    ++count[j];
                    low[j] = std::min(low[j], value);
                }
            }
            std::sort(seen.begin(), seen.end());
            int32_t next = static_cast<int32_t>(terms.size());
            for (int j : seen) {
                toward[i].push_back({j, next, count[j], low[j]});
                reverse[j].push_back(i);
                next += count[j];
                count[j] = next - count[j];  // now where j's run goes on
                low[j] = INT64_MAX;
            }
            terms.resize(next);
            for (const auto& [j, term] : found) terms[count[j]++] = term;
            for (int j : seen) count[j] = 0;
        }
        for (int i = 1; i <= cities; ++i) {
            std::vector<int>& p = partners[i];
            for (const Toward& entry : toward[i]) p.push_back(entry.key);
            p.insert(p.end(), reverse[i].begin(), reverse[i].end());
            std::sort(p.begin(), p.end());
            p.erase(std::unique(p.begin(), p.end()), p.end());
        }
    }
    // Lower bound of d_j(a) - d_i(a) over queue i.
    int64_t Low(int i, int j) const {
        const Toward* entry = Find(i, j);
        return std::min(entry ? entry->low : INT64_MAX, own[i]);
    }
    bool MaySwap(int i, int j) const {
        const int64_t li = Low(i, j), lj = Low(j, i);
        if (li == INT64_MAX || lj == INT64_MAX) return false;  // an empty queue
        return li + lj < 100;
    }
    // Only these partners can pass unless own[i] is small (a cell whose list
    // lacks its own city), in which case every city is a partner.
    bool EveryPartner(int i) const {
        return own[i] != INT64_MAX && globalLow != INT64_MAX && own[i] + globalLow < 100;
    }
    const std::vector<int>& Partners(int i) const { return partners[i]; }
    // The kept terms of queue i for city j; within a pair that MaySwap
    // passes, a cell without one has StandIn(j) for it (see above).
    Terms TermsOf(int i, int j) const {
        const Toward* entry = Find(i, j);
        if (!entry) return {};
        return {terms.data() + entry->first, entry->count};
    }
    int64_t StandIn(int j) const { return 100 - queueLow[j]; }

private:
    struct Toward {
        int32_t key;
        int32_t first;  // its run in terms
        int32_t count;
        int64_t low;    // the lowest kept term of queue i for key
    };
    const Toward* Find(int i, int j) const {
        const std::vector<Toward>& e = toward[i];
        auto it = std::lower_bound(e.begin(), e.end(), j,
                                   [](const Toward& t, int key) { return t.key < key; });
        return (it != e.end() && it->key == j) ? &*it : nullptr;
    }

    std::vector<int64_t> own;       // min over queue i of kMissing - d_i(a)
    std::vector<int64_t> queueLow;  // min over queue i of all its terms
    std::vector<std::vector<Toward>> toward;  // by key
    std::vector<std::vector<int>> partners;
    std::vector<std::vector<int>> reverse;
    std::vector<CTerm> terms;
    // Per city, while one queue is walked.
    std::vector<int64_t> low;
    std::vector<int32_t> count;
    std::vector<int> seen;
    std::vector<std::pair<int, CTerm>> found;
    int64_t globalLow = INT64_MAX;
};

}  // namespace

CCityAreaImprovement::CCityAreaImprovement(CAreaCalculator& calculator) : calc(calculator) {
    for (int32_t index : PassableNodes(calc)) calc.nodes[index].candidates.Clear();
    SpreadAllCitiesFast(calc, kStepDiagonal * calc.CityQuota());
}

void CCityAreaImprovement::SetCellCity(int c, int column, int row) {
    calc.Node(column, row).city = static_cast<int16_t>(c);
    if (c >= 1 && c < static_cast<int>(calc.cityStates.size())) {
        calc.map->SelectObject(calc.CellX(calc.cityStates[c].column), calc.CellY(calc.cityStates[c].row));
    }
    calc.map->AssignCell(calc.CellX(column), calc.CellY(row));
}

int CCityAreaImprovement::ImproveCityAreas(ProgressCallback progress, void* userData) {
    const int radius = calc.finalRadius;
    const int cities = calc.cityCount;
    const std::vector<int32_t>& passable = PassableNodes(calc);

    // While the passes run, node cities change only by the swaps below
    // (the progress callback only reports), and a swap trades two cells
    // between cities 1..cities. So `owner`, a compact copy of the node
    // cities by slot that the swaps keep in step, answers the neighbour
    // counts, and the cells that a pass considers at all (main land, an owner
    // city, not a city's own cell) are the same in every pass and are listed
    // once.
    const int32_t* const slot = calc.nodes.Slots();
    const AreaNode* const stored = calc.nodes.Stored();
    const size_t slotCount = calc.nodes.StoredCount();
    std::vector<int16_t> owner(slotCount);
    for (size_t s = 0; s < slotCount; ++s) owner[s] = stored[s].city;
    // Passable cells lie strictly inside the grid, so a passable cell has
    // its four side neighbours in the grid; one owned by c (c > 0) is
    // passable, as OwnedNeighbours requires. The node steps lead to the
    // passable ones; the others read slot 0, owner -1.
    auto owned = [&](int c, int32_t index) {
        const int32_t* next = calc.nodes.StepsOf(slot[index]);
        return (owner[next[kSideSteps[0]]] == c) + (owner[next[kSideSteps[1]]] == c) +
               (owner[next[kSideSteps[2]]] == c) + (owner[next[kSideSteps[3]]] == c);
    };
    // Of a considered cell, by slot: OwnedNeighbours of its own city, and
    // its distance to that city. The lists stay as they are, so both change
    // only at a swap, for the two cells (the distance) and around them (the
    // count).
    std::vector<int8_t> sameCount(slotCount);
    std::vector<int64_t> ownDistance(slotCount);
    std::vector<int32_t> considered;
    for (int32_t index : passable) {
        const int32_t s = slot[index];
        const AreaNode& node = stored[s];
        if (node.component != calc.mainComponent || node.city <= 0 || node.city > cities) continue;
        if (calc.map->IsCity(calc.CellX(index / calc.rows), calc.CellY(index % calc.rows))) continue;
        considered.push_back(index);
        sameCount[s] = static_cast<int8_t>(owned(node.city, index));
        ownDistance[s] = DistanceOr(calc, index, node.city, kMissing);
    }
    auto recount = [&](int32_t index) {
        const int32_t s = slot[index];
        if (owner[s] > 0) sameCount[s] = static_cast<int8_t>(owned(owner[s], index));
    };
    auto afterSwap = [&](int32_t cell) {
        const int32_t s = slot[cell];
        ownDistance[s] = DistanceOr(calc, cell, owner[s], kMissing);
        recount(cell);
        recount(cell - calc.rows);
        recount(cell + calc.rows);
        recount(cell - 1);
        recount(cell + 1);
    };

    std::vector<CBorderRing> queues(static_cast<size_t>(std::max(cities, 0)) + 1);
    // Of the cells of queue j in one tryPair, in the ring's storage order:
    // delta = d_i(b) - d_j(b) or its stand-in, and, where delta is a kept
    // term, gain = owned(i, b) - owned(j, b).
    std::vector<int64_t> delta;
    std::vector<int> gain;
    // By the cell ids of a pass: the terms of queue i's cells for j, and
    // where queue j's cells stand in the ring (-1: no longer in it).
    std::vector<int64_t> towardOf(kQueueRoom);
    std::vector<int> slotOf(kQueueRoom);
    CPairBounds bounds;
    int iteration = 0, swaps = 0;
    bool swapped = true;
    // On real maps a few cells can rotate between two areas for ever.
    while (swapped && iteration < area_scores::kImproveRounds) {
        swapped = false;
        ++iteration;
        for (CBorderRing& q : queues) q.Clear();
        for (int32_t index : considered) {
            const int32_t s = slot[index];
            const int n = sameCount[s];
            const int64_t d = ownDistance[s];
            if (n <= 3 || (n == 4 && d >= radius - area_scores::kCityBorderBand))
                queues[owner[s]].Push(index, d);
        }
        bounds.Build(calc, queues);

        // Trying the cells a of queue i, each against the cells b of queue
        // j, with a and b swapping when
        //   diff = after_d - before_d = (d_j(a) - d_i(a)) + (d_i(b) - d_j(b)),
        //   dn = after_n - before_n
        //      = (owned(i, b) - owned(j, b)) + (owned(j, a) - owned(i, a)) - 2 x side
        // meet a rule: (dn > 0, diff <= 0), (dn >= 0, diff < 0), diff <= -110,
        // (dn >= 2, diff < 100). Under diff < 100 that is diff < SwapLimit(dn).
        auto tryPair = [&](int i, int j) {
            CBorderRing& qi = queues[i];
            CBorderRing& qj = queues[j];
            if (qi.Size() == 0 || qj.Size() == 0) return;
            const int k = qi.Size(), m = qj.Size();
            // The terms of queue i's cells for j, by cell id.
            const int64_t standInJ = bounds.StandIn(j);
            for (const CBorderCell& a : qi.cells) towardOf[a.id] = standInJ;
            const CPairBounds::Terms termsI = bounds.TermsOf(i, j);
            for (int t = 0; t < termsI.count; ++t) towardOf[termsI.first[t].cell] = termsI.first[t].value;
            // Those of queue j's cells for i, in the ring's storage order;
            // gain only where a term was kept, as no other b can swap.
            const int64_t standInI = bounds.StandIn(i);
            delta.assign(m, standInI);
            gain.resize(m);
            // Cells that swapped earlier in the pass still have their terms.
            std::fill(slotOf.begin(), slotOf.end(), -1);
            for (int p = 0; p < m; ++p) slotOf[qj.cells[p].id] = p;
            const CPairBounds::Terms termsJ = bounds.TermsOf(j, i);
            for (int t = 0; t < termsJ.count; ++t) {
                const int p = slotOf[termsJ.first[t].cell];
                if (p < 0) continue;
                delta[p] = termsJ.first[t].value;
                gain[p] = owned(i, qj.cells[p].index) - sameCount[slot[qj.cells[p].index]];
            }
            // The lowest delta over the queue; it stays a lower bound while
            // the queue loses cells.
            const int64_t lowB = *std::min_element(delta.begin(), delta.end());
            int rest = 0;  // m % qj.Size(), 0 for an empty queue
            for (int t = 0; t < k; ++t) {
                const int32_t a = qi.Front().index;
                const int64_t toward = towardOf[qi.Front().id];
                // When no b of this queue can meet any rule with this a,
                // trying them all only moves queue j m times.
                const int size = qj.Size();
                if (toward + lowB >= 100 || size == 0) {
                    qj.Advance(rest);
                    qi.Step();
                    continue;
                }
                // a's own counts stay as they are until it swaps.
                const int aGain = owned(j, a) - sameCount[slot[a]];
                // Trying b after b moves each one that does not swap to the
                // back of queue j; no counts change until a swap, so a pass
                // round the whole queue decides it, and without a swap the m
                // tries leave queue j moved m times. The first b that swaps,
                // at p places from the front, leaves those p moved.
                auto swapsWith = [&](int slot) {
                    const int64_t diff = toward + delta[slot];
                    if (diff >= 100) return false;
                    int dn = gain[slot] + aGain;
                    if (SideNeighbours(a, qj.cells[slot].index, calc.rows)) dn -= 2;
                    return diff < SwapLimit(dn);
                };
                int found = -1;
                for (int slot = qj.start; slot < size && found < 0; ++slot) {
                    if (swapsWith(slot)) found = slot;
                }
                for (int slot = 0; slot < qj.start && found < 0; ++slot) {
                    if (swapsWith(slot)) found = slot;
                }
                if (found < 0) {
                    qj.Advance(rest);
                    qi.Step();
                    continue;
                }
                const int32_t b = qj.cells[found].index;
                if (progress) progress(userData, iteration, swaps);
                ++swaps;
                SetCellCity(i, b / calc.rows, b % calc.rows);
                SetCellCity(j, a / calc.rows, a % calc.rows);
                owner[slot[b]] = static_cast<int16_t>(i);
                owner[slot[a]] = static_cast<int16_t>(j);
                afterSwap(a);
                afterSwap(b);
                swapped = true;
                qi.EraseFront();
                qj.start = found;
                qj.EraseFront();
                delta.erase(delta.begin() + found);
                gain.erase(gain.begin() + found);
                rest = qj.Size() > 0 ? m % qj.Size() : 0;
                // The swap changed the counts of the cells beside a and b.
                for (int p = 0; p < qj.Size(); ++p) {
                    if (delta[p] >= standInI) continue;
                    gain[p] = owned(i, qj.cells[p].index) - sameCount[slot[qj.cells[p].index]];
                }
            }
        };

        for (int i = 1; i <= cities; ++i) {
            if (queues[i].Size() == 0) continue;
            if (bounds.EveryPartner(i)) {
                for (int j = i + 1; j <= cities; ++j) {
                    if (bounds.MaySwap(i, j)) tryPair(i, j);
                }
                continue;
            }
            for (int j : bounds.Partners(i)) {
                if (j > i && bounds.MaySwap(i, j)) tryPair(i, j);
            }
        }
    }
    return 1;
}
