// The polish of the city areas: border swaps between neighbouring cities
// (the trade of cells cut off from their city is in Isolated.cpp).
//
// Both passes read the lists of one spread (every city to 141 x N). That
// spread depends only on the land and the cities, and neither pass changes a
// list, so it is made once and kept while only these passes run.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/CityAreasScratch.h"

namespace {

constexpr int kQueueRoom = 100;

// A FIFO queue of node indices with room for kQueueRoom cells.
struct CellQueue {
    int32_t cells[kQueueRoom];
    int head = 0;
    int size = 0;
    void Clear() { head = size = 0; }
    bool Push(int32_t index) {
        if (size == kQueueRoom) return false;
        cells[(head + size) % kQueueRoom] = index;
        ++size;
        return true;
    }
    int32_t Pop() {
        const int32_t index = cells[head];
        head = (head + 1) % kQueueRoom;
        --size;
        return index;
    }
    int32_t At(int k) const { return cells[(head + k) % kQueueRoom]; }
};

bool SideNeighbours(const CAreaCalculator& calc, int32_t a, int32_t b) {
    const int ca = a / calc.rows, ra = a % calc.rows, cb = b / calc.rows, rb = b % calc.rows;
    return std::abs(ca - cb) + std::abs(ra - rb) == 1;
}

// For one pass of ImproveCityAreas: which pairs of cities could swap at all.
// Every rule needs after_d < before_d + 100, that is
// (d_j(a) - d_i(a)) + (d_i(b) - d_j(b)) < 100 for a cell a of queue i and a
// cell b of queue j. With lower bounds of both halves over the queues, a pair
// whose bounds already miss cannot swap; such a pair leaves both queues in
// their order, so passing over it changes nothing. The queues only lose cells
// during the pass, so bounds taken at its start stay valid.
class CPairBounds {
public:
    static constexpr int64_t kMissing = 99999999;

    void Build(const CAreaCalculator& calc, const std::vector<CellQueue>& queues) {
        const int cities = static_cast<int>(queues.size()) - 1;
        own.assign(cities + 1, INT64_MAX);
        toward.assign(cities + 1, {});
        std::vector<std::vector<int>> reverse(cities + 1);
        globalLow = INT64_MAX;
        if (static_cast<int>(scratch.size()) != cities + 1) scratch.assign(cities + 1, INT64_MAX);
        std::vector<int> seen;
        for (int i = 1; i <= cities; ++i) {
            std::vector<std::pair<int, int64_t>>& e = toward[i];
            const CellQueue& q = queues[i];
            seen.clear();
            for (int k = 0; k < q.size; ++k) {
                const int32_t a = q.At(k);
                const int64_t di = DistanceOr(calc, a, i, kMissing);
                own[i] = std::min(own[i], kMissing - di);
                const CandidateList& list = calc.nodes[a].candidates;
                for (int t = 0; t < list.count; ++t) {
                    const int j = list.entries[t].key;
                    if (j == i || j < 1 || j > cities) continue;
                    if (scratch[j] == INT64_MAX) seen.push_back(j);
                    scratch[j] = std::min(scratch[j], list.entries[t].dist - di);
                }
            }
            std::sort(seen.begin(), seen.end());
            for (int j : seen) {
                e.push_back({j, scratch[j]});
                scratch[j] = INT64_MAX;
            }
            for (const auto& [j, value] : e) {
                reverse[j].push_back(i);
                globalLow = std::min(globalLow, value);
            }
            globalLow = std::min(globalLow, own[i]);
        }
        partners.assign(cities + 1, {});
        for (int i = 1; i <= cities; ++i) {
            std::vector<int>& p = partners[i];
            for (const auto& entry : toward[i]) p.push_back(entry.first);
            p.insert(p.end(), reverse[i].begin(), reverse[i].end());
            std::sort(p.begin(), p.end());
            p.erase(std::unique(p.begin(), p.end()), p.end());
        }
    }
    // Lower bound of d_j(a) - d_i(a) over queue i.
    int64_t Low(int i, int j) const {
        const auto& e = toward[i];
        auto it = std::lower_bound(e.begin(), e.end(), std::make_pair(j, INT64_MIN));
        const int64_t explicitLow = (it != e.end() && it->first == j) ? it->second : INT64_MAX;
        return std::min(explicitLow, own[i]);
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

private:
    std::vector<int64_t> own;  // min over queue i of kMissing - d_i(a)
    std::vector<int64_t> scratch;
    std::vector<std::vector<std::pair<int, int64_t>>> toward;
    std::vector<std::vector<int>> partners;
    int64_t globalLow = INT64_MAX;
};

}  // namespace

void PrepareImproveLists(CAreaCalculator& calc) {
    DominionScratch& s = DominionAccess::Of(calc);
    if (s.improveListsReady) return;
    for (int32_t index : PassableNodes(calc)) calc.nodes[index].candidates.Clear();
    SpreadAllCitiesFast(calc, kStepDiagonal * calc.CityQuota(), false);
    s.improveListsReady = true;
}

void CAreaCalculator::SetCellCity(int c, int column, int row) {
    Node(column, row).city = static_cast<int16_t>(c);
    if (c >= 1 && c < static_cast<int>(cityStates.size())) {
        map->SelectObject(CellX(cityStates[c].column), CellY(cityStates[c].row));
    }
    map->AssignCell(CellX(column), CellY(row));
}

int CAreaCalculator::ImproveCityAreas(ProgressCallback progress, void* userData) {
    constexpr int64_t kMissing = CPairBounds::kMissing;
    const int radius = finalRadius;
    const int cities = cityCount;
    PrepareImproveLists(*this);
    const std::vector<int32_t>& passable = PassableNodes(*this);

    std::vector<CellQueue> queues(static_cast<size_t>(std::max(cities, 0)) + 1);
    std::vector<int64_t> distI(nodes.size()), distJ(nodes.size());
    CPairBounds bounds;
    int iteration = 0, swaps = 0;
    bool swapped = true;
    // On real maps a few cells can rotate between two areas for ever.
    while (swapped && iteration < 100) {
        swapped = false;
        ++iteration;
        for (CellQueue& q : queues) q.Clear();
        for (int32_t index : passable) {
            const AreaNode& node = nodes[index];
            if (node.component != mainComponent || node.city <= 0 || node.city > cities) continue;
            const int column = index / rows, row = index % rows;
            if (map->IsCity(CellX(column), CellY(row))) continue;
            const int c = node.city;
            const int n = OwnedNeighbours(c, column, row);
            const int64_t d = DistanceOr(*this, index, c, kMissing);
            if (n <= 3 || (n == 4 && d >= radius - 200)) queues[c].Push(index);
        }
        bounds.Build(*this, queues);

        // Cells of the queues are playable, so their side neighbours lie in
        // the grid; a neighbour owned by c (c > 0) is passable.
        auto owned = [&](int c, int32_t index) {
            return (nodes[index - rows].city == c) + (nodes[index + rows].city == c) +
                   (nodes[index - 1].city == c) + (nodes[index + 1].city == c);
        };
        auto tryPair = [&](int i, int j) {
            CellQueue& qi = queues[i];
            CellQueue& qj = queues[j];
            if (qi.size == 0 || qj.size == 0) return;
            // The distances of queue j's cells to both cities, and the lowest
            // d_i(b) - d_j(b) over the queue as it stands now.
            int64_t lowB = INT64_MAX;
            for (int k = 0; k < qj.size; ++k) {
                const int32_t b = qj.At(k);
                distI[b] = DistanceOr(*this, b, i, kMissing);
                distJ[b] = DistanceOr(*this, b, j, kMissing);
                lowB = std::min(lowB, distI[b] - distJ[b]);
            }
            const int k = qi.size, m = qj.size;
            for (int t = 0; t < k; ++t) {
                const int32_t a = qi.Pop();
                const int64_t dia = DistanceOr(*this, a, i, kMissing);
                const int64_t dja = DistanceOr(*this, a, j, kMissing);
                // When no b of this queue can meet any rule with this a,
                // trying them all only rotates queue j.
                if (dja - dia + lowB < 100) {
                    // a's own counts stay as they are until it swaps.
                    const int aI = owned(i, a), aJ = owned(j, a);
                    bool done = false;
                    for (int u = 0; u < m && qj.size > 0; ++u) {
                        const int32_t b = qj.Pop();
                        const int64_t beforeD = dia + distJ[b];
                        const int64_t afterD = dja + distI[b];
                        // Every rule needs after_d < before_d + 100.
                        if (afterD >= beforeD + 100) {
                            qj.Push(b);
                            continue;
                        }
                        const int64_t beforeN = aI + owned(j, b);
                        int64_t afterN = owned(i, b) + aJ;
                        if (SideNeighbours(*this, a, b)) afterN -= 2;
                        const bool swap = (afterN > beforeN && afterD <= beforeD) ||
                                          (afterN >= beforeN && afterD < beforeD) ||
                                          (afterD <= beforeD - 110) ||
                                          (afterN >= beforeN + 2 && afterD < beforeD + 100);
                        if (swap) {
                            if (progress) progress(userData, iteration, swaps);
                            ++swaps;
                            SetCellCity(i, b / rows, b % rows);
                            SetCellCity(j, a / rows, a % rows);
                            swapped = true;
                            done = true;
                            break;
                        }
                        qj.Push(b);
                    }
                    if (!done) qi.Push(a);
                    continue;
                }
                // Trying every b would pop and push queue j m times.
                if (qj.size > 0) {
                    for (int u = m % qj.size; u > 0; --u) qj.Push(qj.Pop());
                }
                qi.Push(a);
            }
        };

        for (int i = 1; i <= cities; ++i) {
            if (queues[i].size == 0) continue;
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
