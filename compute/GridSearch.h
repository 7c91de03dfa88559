// The grid rules that every dominion computation shares: the cost of a step,
// the straight-line distance, the step rule of the connectivity floods, and
// the one shortest-path search that every spread and distance table drives.
//
// Positions are storage indices, column * rows + row (CGameMap::CellIndex);
// distances are in hundredths of a cell step.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// Distance cost of one step.
constexpr int kStepStraight = 100;
constexpr int kStepDiagonal = 141;

// The straight-line distance between two storage positions, the one that
// reaches the cells no path from an object reaches.
inline int StraightLineDistance(int c1, int r1, int c2, int r2) {
    const double dc = c1 - c2, dr = r1 - r2;
    return static_cast<int>(100.0 * std::sqrt(dc * dc + dr * dr));
}

// The step rule of the floods that tell a city's connected cells: a side
// step always, a corner step (dc and dr both set) only when both cells that
// flank it are impassable, so that two areas touching at a corner past open
// land do not count as one. flankBlocked(dc, dr) answers for the cell at
// that offset from the step's origin.
template <class FlankBlocked>
inline bool FloodStepOpen(int dc, int dr, FlankBlocked flankBlocked) {
    return dc == 0 || dr == 0 || (flankBlocked(dc, 0) && flankBlocked(0, dr));
}

// The eight steps of a grid of `rows` rows and `cellCount` cells, in the
// order the searches take them: (-1,-1), (-1,0), (-1,1), (0,-1), (0,1),
// (1,-1), (1,0), (1,1). steps(node, relax) calls relax(next, cost) for every
// neighbour inside the index range that enter(next) lets in. The order
// decides which of the cells at equal bucket distance a search settles
// first, so every search keeps it.
//
// Namespace scope, so that no call builds the table anew on the stack.
inline constexpr int32_t kGridStepCosts[8] = {kStepDiagonal, kStepStraight, kStepDiagonal, kStepStraight,
                                              kStepStraight, kStepDiagonal, kStepStraight, kStepDiagonal};

// The four side steps among them: to the previous and the next column, the
// previous and the next row.
inline constexpr int kSideSteps[4] = {1, 6, 3, 4};

// The storage index offsets of those steps.
inline void GridStepOffsets(int32_t rows, int32_t (&offsets)[8]) {
    const int32_t o[8] = {-rows - 1, -rows, -rows + 1, -1, 1, rows - 1, rows, rows + 1};
    for (int k = 0; k < 8; ++k) offsets[k] = o[k];
}

template <class Enter>
class CGridSteps {
public:
    CGridSteps(int32_t rows, int32_t cellCount, Enter enter) : cellCount_(cellCount), enter_(enter) {
        GridStepOffsets(rows, offsets_);
    }

    template <class Relax>
    void operator()(int32_t node, Relax&& relax) const {
        for (int o = 0; o < 8; ++o) {
            const int32_t next = node + offsets_[o];
            if (next < 0 || next >= cellCount_) continue;
            if (!enter_(next)) continue;
            relax(next, kGridStepCosts[o]);
        }
    }

private:
    int32_t offsets_[8];
    int32_t cellCount_;
    Enter enter_;
};

template <class Enter>
CGridSteps<Enter> GridSteps(int32_t rows, int32_t cellCount, Enter enter) {
    return CGridSteps<Enter>(rows, cellCount, enter);
}

// The same steps over a grid that keeps a node for some of its cells only
// (CAreaNodes): a search then runs on node numbers, and its scratch holds an
// entry per node, not per cell. next[8 * node + o] is the node that step o
// leads to from node, 0 where the step leaves the index range or leads to a
// cell that is not passable; enter(next) decides among the others. Node
// numbers rise with the cells' storage indices, and the steps keep their
// order, so a search over the nodes settles the same cells in the same
// order as CGridSteps over the cells.
template <class Enter>
class CNodeSteps {
public:
    CNodeSteps(const int32_t* next, Enter enter) : next_(next), enter_(enter) {}

    template <class Relax>
    void operator()(int32_t node, Relax&& relax) const {
        const int32_t* const next = next_ + 8 * static_cast<size_t>(node);
        for (int o = 0; o < 8; ++o) {
            if (next[o] == 0 || !enter_(next[o])) continue;
            relax(next[o], kGridStepCosts[o]);
        }
    }

private:
    const int32_t* next_;
    Enter enter_;
};

// Every passable node.
struct AnyPassableNode {
    bool operator()(int32_t) const { return true; }
};

// An exact shortest-path search with a three-bucket queue (bucket width 100,
// the cheapest step; no step costs 200 or more): a node taken from the
// current bucket at its own distance can no longer improve, so it is settled
// there, once. Nodes are settled bucket by bucket, each bucket in the order
// its entries were made. The scratch holds every distance "far" between
// searches and restores only the nodes a search touched, so a search costs
// what it reaches, not the graph.
class CBucketSearch {
public:
    // What settle answers for a node: go on through its steps, settle it
    // without stepping on from it, or end the search.
    enum Next { kExpand, kHold, kStop };
    static constexpr int32_t kFar = INT32_MAX;

    // The node count of the graph searched next; the scratch follows it.
    void Prepare(int32_t nodeCount) {
        if (static_cast<int32_t>(dist.size()) != nodeCount) dist.assign(static_cast<size_t>(nodeCount), kFar);
    }
    // Enters a start node at distance d (a node entered twice keeps the
    // smaller; one outside the graph is ignored). Before Run, after Prepare.
    void Start(int32_t node, int32_t d) {
        if (node >= 0 && node < static_cast<int32_t>(dist.size())) Relax(node, d);
    }

    // Settles every node within maxDist of the starts: settle(node, d) once
    // per node (Next or bool: false is kStop), steps(node, relax) its
    // neighbours as relax(next, cost). ahead(node), when given, sees the
    // node settled a few places later in the bucket, so that it can fetch
    // what that node's settle reads. Returns the nodes reached (given a
    // distance, the starts included); without a stop, every one of them was
    // settled.
    template <class Steps, class Settle>
    int Run(int32_t maxDist, Steps&& steps, Settle&& settle) {
        return Run(maxDist, steps, settle, NoLookAhead());
    }
    template <class Steps, class Settle, class Ahead>
    int Run(int32_t maxDist, Steps&& steps, Settle&& settle, Ahead&& ahead);

private:
    struct NoLookAhead {
        void operator()(int32_t) const {}
    };
    static constexpr int32_t kSettled = -1;
    static constexpr size_t kAhead = 8;

    bool Relax(int32_t node, int32_t d) {
        int32_t& g = dist[node];
        if (g <= d) return false;  // settled (kSettled) or as near already
        if (g == kFar) touched.push_back(node);
        g = d;
        buckets[(d / 100) % 3].push_back(node);
        return true;
    }

    std::vector<int32_t> dist;
    std::vector<int32_t> touched;
    std::vector<int32_t> buckets[3];
};

template <class Steps, class Settle, class Ahead>
int CBucketSearch::Run(int32_t maxDist, Steps&& stepsIn, Settle&& settle, Ahead&& ahead) {
    // Copies of their own, whose addresses never escape, so that the steps'
    // offsets and the distances' address stay in registers: the distance
    // stores could otherwise alias them.
    const std::decay_t<Steps> steps(stepsIn);
    int32_t* const distance = dist.data();
    size_t pending = buckets[0].size() + buckets[1].size() + buckets[2].size();
    bool stop = false;
    for (int current = 0; pending > 0 && !stop; ++current) {
        std::vector<int32_t>& bucket = buckets[current % 3];
        // Steps cost at least one bucket width and less than two, so nothing
        // is added to the bucket being walked: its entries stay where they are.
        const int32_t* const entries = bucket.data();
        const size_t size = bucket.size();
        for (size_t k = 0; k < size; ++k) {
            if constexpr (!std::is_same_v<std::decay_t<Ahead>, NoLookAhead>) {
                if (k + kAhead < size) ahead(entries[k + kAhead]);
            }
            const int32_t node = entries[k];
            const int32_t d = distance[node];
            // Settled already, or improved since it was queued.
            if (d == kSettled || d / 100 != current) continue;
            distance[node] = kSettled;
            const auto answer = settle(node, d);
            Next next;
            if constexpr (std::is_same_v<std::decay_t<decltype(answer)>, bool>) next = answer ? kExpand : kStop;
            else next = answer;
            if (next == kStop) {
                stop = true;
                break;
            }
            if (next == kHold) continue;
            steps(node, [&](int32_t to, int32_t cost) {
                const int32_t nd = d + cost;
                if (nd > maxDist) return;
                int32_t& g = distance[to];
                if (g <= nd) return;  // settled (kSettled) or as near already
                if (g == kFar) touched.push_back(to);
                g = nd;
                buckets[(nd / 100) % 3].push_back(to);
                ++pending;
            });
        }
        pending -= size;
        bucket.clear();
    }
    const int reached = static_cast<int>(touched.size());
    for (int32_t node : touched) distance[node] = kFar;
    touched.clear();
    for (auto& b : buckets) b.clear();
    return reached;
}
