#include "compute/BalancedAreas.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <new>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compute/CityAreasMessages.h"
#include "compute/CityAreasScratch.h"
#include "compute/ConnectivityCheck.h"
#include "compute/GridSearch.h"
#include "compute/OutOfMemory.h"
#include "compute/TransportSolver.h"

namespace {

// Solver costs are distances times kCostScale plus a tie-break below
// kCostScale / 4, so that the tie-breaks of all cells together move the
// optimum by less than a quarter of a hundredth of a step per cell. The
// tie-break falls with the square of the distance (a concave cost): where
// two cities' paths to two cells run through each other, the nearer city
// takes the nearer cell instead of reaching past it, which would cut its
// area off. What is left ties on the squared straight-line distance.
constexpr int64_t kCostScale = int64_t{1} << 20;
constexpr int64_t kConcaveSteps = 4095;
constexpr int64_t kStraightSteps = 63;
// What a cell beyond the main land costs on top of its straight-line
// distance: more than any path on a map of 4096 x 4096.
constexpr int64_t kIslandDistance = 10000000;
constexpr int kFirstNearest = 12;
constexpr int kShortNearest = 48;  // lists up to this long are searched by a scan
constexpr int kPricingRounds = 40;
constexpr size_t kIslandArcsPerRound = 16;
constexpr int kIslandBlock = 4;   // the coarse problem's blocks of island cells, per side
constexpr int kIslandListed = 12;  // cities listed per island cell from the coarse problem's prices
constexpr int kRepairRounds = 12;
constexpr int kPushesPerCity = 4;
constexpr int kRepairAttempts = 6;
constexpr int kIdleSearches = 24;
// What a transfer that cuts cells off its area costs a chain per cut-off
// cell: more than any path on a map of 4096 x 4096, so that a chain cuts
// only where no chain without a cut exists, and then the fewest cells.
constexpr int64_t kCutCost = 10000000;
// A cell whose path distance from a city the assignment does not know counts
// as this much farther than its straight line: beyond every known distance.
constexpr int64_t kUnknownDistance = 1000000;
constexpr int kPolishPasses = 40;
constexpr int kCycleRounds = 400;
constexpr int kCutOffRingSearches = 200;  // ring searches over one round's graph
constexpr int kPathPasses = 20;           // passes of the paths that carry cut-off cells
constexpr int kPathFailures = 64;         // paths of one search that may fail before it ends
constexpr int kPathAreas = 64;            // areas that one such path may pass
constexpr int kBasinTakers = 24;          // cities behind a neck that may take its cut-off cells, per owner
constexpr int kCutOffRounds = 2;
constexpr int kNearerTakers = 16;  // cities nearer to a cut-off cell than its owner, per cell
constexpr int64_t kHopelessWeight = int64_t{1} << 48;  // per city in Shortfall
constexpr int64_t kCrowdedWeight = int64_t{1} << 32;
constexpr int kRescueSteps = 6;  // pieces a city short of land for its villages may take
constexpr int64_t kRescueTries = 64;  // pieces tried at least, on any map
constexpr int64_t kRescueWork = 30000000;  // cells: the pieces tried times the passable cells
// What a cut-off cell's joining an area is worth to the cut-off rings: more
// than any distance, so that they join such cells first.
constexpr int64_t kJoinWeight = 10000000;
// And what a whole cell more is worth to a city that Shortfall counts: more
// than any number of cells cut off.
constexpr int64_t kShortWeight = kJoinWeight << 12;
// Trades that leave the main land's distance more than 1 / kFarTrades above
// the assignment's are measured against areas grown from its prices.
constexpr int64_t kFarTrades = 100;
constexpr int64_t kInfinite = std::numeric_limits<int64_t>::max() / 4;

struct Near {
    int32_t city;
    int32_t dist;
};

// The eight neighbours in ring order (column offset, row offset): north,
// north-east, east, ... ; even entries are side neighbours.
constexpr int kRing[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};


// A cell that one area (or node of a graph of areas) may hand to another.
struct HandOver {
    int32_t from, to;
    int64_t cost;  // the distance it adds
    int32_t land;
};

class Balancer {
public:
    Balancer(CAreaCalculator& calc, ProgressCallback progress, void* userData, BalancedAreasReport& report,
             int64_t coarseIslandArcs)
        : calc(calc),
          progress(progress),
          userData(userData),
          report(report),
          rows(calc.rows),
          coarseIslandArcs(coarseIslandArcs) {}

    int Run(const char** error, std::vector<int32_t>& landNodeOut, std::vector<int32_t>& ownerOut);

private:
    // ---- the land -----------------------------------------------------------
    void IndexLand();
    int Node(int land) const { return landNode[land]; }
    int LandAt(int node) const { return landOfSlot[slots[node]]; }
    int Column(int land) const { return landNode[land] / rows; }
    int Row(int land) const { return landNode[land] % rows; }
    int64_t TieBreak(int city, int land, int64_t dist) const {
        const int64_t dc = Column(land) - Column(cityLand[city]);
        const int64_t dr = Row(land) - Row(cityLand[city]);
        const int64_t concave = kConcaveSteps - std::min((dist * dist) >> 12, kConcaveSteps);
        return concave * (kStraightSteps + 1) + std::min(dc * dc + dr * dr, kStraightSteps);
    }
    int StraightLine(int city, int land) const {
        return StraightLineDistance(Column(land), Row(land), Column(cityLand[city]), Row(cityLand[city]));
    }
    // The validity check's steps from a main-land cell: to a side
    // neighbour, or to a corner neighbour whose two flanking cells are both
    // impassable. f(neighbour land, step cost).
    // A corner's flanks are the ring entries on either side of it.
    template <typename F>
    void ForEachLink(int land, F f) const {
        const int32_t* ring = Ring(land);
        for (int i = 0; i < 8; ++i) {
            const int l = ring[i];
            if (l < 0) continue;
            if ((i & 1) && (ring[i - 1] >= 0 || ring[(i + 1) & 7] >= 0)) continue;
            f(l, (i & 1) ? kStepDiagonal : kStepStraight);
        }
    }
    const int32_t* Ring(int land) const { return &ringLand[8 * static_cast<size_t>(land)]; }

    // ---- the assignment -----------------------------------------------------
    void FindNearest(int k, int islandK = 0);
    bool ListIslandsByCoarsePotentials(int& k, int islandK);
    void AddCitiesNearest();
    int Known(int land, int city) const;
    void AddKnown(int land, int city, int dist) { extra[land].push_back({city, dist}); }
    int Source(int city, int part) const { return (city - 1) * parts + part; }
    // The cell's arcs from its listed cities' sources: f(source, cost).
    template <typename F>
    void ForEachListedArc(int land, F f) const {
        auto offer = [&](const Near& n) {
            const int64_t distance = onMain[land] ? n.dist : kIslandDistance + n.dist;
            const int64_t cost = distance * kCostScale + TieBreak(n.city, land, n.dist);
            if (onMain[land]) f(Source(n.city, 0), cost);
            if (islands) f(Source(n.city, 1), cost);
        };
        const Near* list = &nearest[static_cast<size_t>(land) * nearestK];
        for (int i = 0; i < nearestCount[land]; ++i) offer(list[i]);
        for (const Near& n : extra[land]) offer(n);
    }
    TransportResult SolveOnce(TransportSolution* solution, std::vector<TransportArc>* arcs);
    int PriceMissingArcs(const TransportSolution& solution);
    int Assign(const char** error);

    // ---- the repair -----------------------------------------------------------
    void FloodAll();
    bool Removable(int land);
    int CutSize(int land);
    int ReachedWithout(int land);
    bool LocallyRemovable(int land) const;
    void HangingOn(int land, size_t cap, std::vector<int32_t>& part);
    bool PushThrough(int city);
    void GrowFromPotentials();
    bool FillFromFree();
    int DistanceFor(int city, int land) const;
    void Move(int land, int to);
    int AttachDetached();
    struct Transfer {
        int64_t cost;
        int32_t land;
        bool jump = false;  // the cell goes, cut off, to an area it does not touch
    };
    // Per area (0: the free cells), its cheapest transfer to each area.
    using TransferEdges = std::vector<std::vector<std::pair<int32_t, Transfer>>>;
    struct ChainSearch {
        std::vector<int64_t> dist;
        std::vector<int32_t> pred, predLand;
        std::vector<uint8_t> predJump;
        std::vector<int32_t> takers;  // in the order of their chains' costs
    };
    int Balance(bool mayCut = false);
    void FindTransfers(bool mayCut, int deficits, int surpluses, TransferEdges& edges);
    void FindChains(const TransferEdges& edges, int deficits, int freeCells, ChainSearch& found);
    int CarryChains(const ChainSearch& found, bool mayCut);
    bool BalanceCutting();
    int CountDetached() const;
    int64_t Shortfall() const;
    // kTight: one whole cell or plain Land cell less would make it so.
    enum : uint8_t { kHopeless = 1, kCrowded = 2, kTight = 4 };
    // plainOut: per city, the plain Land cells its villages could stand on.
    void CityShortfalls(std::vector<uint8_t>& out, std::vector<int32_t>* plainOut = nullptr) const;
    struct Best {
        std::vector<int32_t> owner;
        int64_t shortfall = -1;  // -1: nothing kept yet
        int64_t distance = 0;
    };
    void RepairRounds();
    void Finish(int64_t shortfall);
    void CityScores(std::vector<int64_t>& shortOut, std::vector<int64_t>& distanceOut);
    void TakeBestGroups(const std::vector<std::vector<int32_t>>& finished, int64_t bound = -1);
    std::array<Best, 3> wayBest;  // per way of repairing: the trades, the grown areas, the cutting chains from the trades
    int offerWay = 0;
    int bestWay = 0;
    int64_t MainDistance();
    void CityDistances(std::vector<int64_t>& out);
    template <typename Wanted, typename Found>
    void SearchUnknown(std::vector<int32_t>& unknown, Wanted wanted, Found found);
    void Offer(int64_t shortfall);
    // The best areas any way has kept so far.
    const Best& BestSoFar() const { return wayBest[static_cast<size_t>(bestWay)]; }
    void StartFromPotentials();
    void PlaceCutOffAgain();
    void Repair();
    void CheapestHandOvers(std::vector<HandOver>& out);
    bool JoinsArea(int land, int city) const;
    void Polish();
    void ShortenByCycles();
    void MoveCutOffByRings();
    bool AddBasinTakers(const std::vector<HandOver>& edges, const std::vector<uint8_t>& edgeCut,
                        std::vector<std::vector<Near>>& takers);
    void MoveCutOffAlongAreas();
    void RescueHopeless();
    void JoinPieces(int city, std::vector<int32_t>* joined = nullptr);
    void CutOffDistances(std::vector<int32_t>& exact);

    void Tell(int step, int percent) {
        if (progress) progress(userData, step, percent);
    }

    CAreaCalculator& calc;
    ProgressCallback progress;
    void* userData;
    BalancedAreasReport& report;
    const int rows;
    const int64_t coarseIslandArcs;

    int cities = 0;
    int quota = 0;
    bool islands = false;  // the main land cannot hold every quota
    int64_t islandCells = 0;  // passable cells beyond the main land
    int parts = 1;         // sources per city: 2 when islands
    int mainShare = 0;     // cells each city must take on the main land
    int crowdedBelow = 0;  // a city with fewer whole cells has no room for its villages
    const int32_t* slots = nullptr;    // per node: its slot in the calculator
    std::vector<int32_t> landOfSlot;  // per slot: its passable cell, -1 none
    std::vector<int32_t> ringLand;    // per passable cell: its eight neighbours' cells in kRing order, -1 none
    std::vector<int32_t> landNode;  // per passable cell: its node
    std::vector<uint8_t> onMain;    // per passable cell: in the main component
    std::vector<uint8_t> plainLand;  // per passable cell: plain Land, where a village may stand
    std::vector<int32_t> cityLand;  // per city (1..): its cell
    std::vector<int32_t> cityOf;    // per passable cell: the city standing there, 0 none
    int nearestK = 0;
    std::vector<Near> nearest;  // per passable cell, nearestK entries
    std::vector<uint16_t> nearestCount;  // up to nearestK, which reaches the city count
    std::vector<std::vector<Near>> extra;  // arcs that the pricing rounds added
    std::vector<int64_t> cityPotential;    // per city: the lower of its sources' potentials
    std::vector<int64_t> cellPotential;

    std::vector<int32_t> owner;    // per passable cell
    std::vector<int32_t> ownDist;  // per passable main cell: distance from its owner
    std::vector<uint8_t> conn;     // per passable main cell: connected to its owner's city
    std::vector<int32_t> count;    // per city: cells owned, its own included
    std::vector<int32_t> connCount;    // per city: its connected main-land cells
    std::vector<int32_t> assigned;     // per cell: its owner in the assignment
    std::vector<uint8_t> frozen;       // per city: keeps its assigned area
    std::vector<int32_t> pushes;       // per city: times it pushed through a neck
    std::vector<int32_t> stuck;        // cities that no chain reached in the last balance
    std::vector<uint32_t> areaVersion;  // per city: grows with every change of its area
    std::vector<uint32_t> removableVersion;  // per cell: the area version its answer is for
    std::vector<uint8_t> removableCache;
    std::vector<uint32_t> searchMark;
    uint32_t searchStamp = 0;
    std::vector<int32_t> searchQueue;
    TransferEdges transferEdges;  // Balance's, kept between its searches
    CBucketSearch distanceSearch;  // MainDistance's
    ChainSearch chainSearch;
};

void Balancer::IndexLand() {
    // Slots follow the cells' order, so the passable cells keep it.
    slots = calc.nodes.Slots();
    landOfSlot.assign(static_cast<size_t>(calc.SlotCount()), -1);
    for (int32_t slot = 1; slot < calc.SlotCount(); ++slot) {
        const int node = calc.nodes.CellOf(slot);
        const AreaNode& n = calc.nodes[static_cast<size_t>(node)];
        if (n.city == -1) continue;
        landOfSlot[slot] = static_cast<int32_t>(landNode.size());
        landNode.push_back(node);
        onMain.push_back(n.component == calc.mainComponent ? 1 : 0);
        const int column = node / rows, row = node % rows;
        plainLand.push_back(calc.map->CodeAt(calc.CellX(column), calc.CellY(row)) == kLand ? 1 : 0);
    }
    ringLand.resize(8 * landNode.size());
    for (size_t land = 0; land < landNode.size(); ++land)
        for (int i = 0; i < 8; ++i) ringLand[8 * land + i] = LandAt(landNode[land] + kRing[i][0] * rows + kRing[i][1]);
    cityLand.assign(cities + 1, -1);
    cityOf.assign(landNode.size(), 0);
    for (int c = 1; c <= cities; ++c) {
        const ObjectState& s = calc.cityStates[c];
        const int land = LandAt(calc.NodeIndex(s.column, s.row));
        cityLand[c] = land;
        cityOf[land] = c;
    }
}

// Every passable cell's k nearest cities: path distances on the main land
// (a search from all cities at once in which a cell takes each city once
// and at most k of them), straight-line distances beyond it (islandK of
// them, where given).
void Balancer::FindNearest(int k, int islandK) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    nearestK = k;
    nearest.assign(static_cast<size_t>(lands) * k, Near{0, 0});
    nearestCount.assign(lands, 0);
    // Whether the city is in the cell's list already: by a scan of the list
    // while it is short, else by a bit per cell and city.
    const bool longLists = k > kShortNearest;
    std::vector<uint64_t> listed;
    if (longLists) listed.assign((static_cast<size_t>(lands) * (cities + 1) + 63) / 64, 0);
    auto has = [&](int land, int city) {
        if (longLists) {
            const size_t bit = static_cast<size_t>(land) * (cities + 1) + city;
            return (listed[bit >> 6] >> (bit & 63) & 1) != 0;
        }
        const Near* list = &nearest[static_cast<size_t>(land) * k];
        for (int i = 0; i < nearestCount[land]; ++i)
            if (list[i].city == city) return true;
        return false;
    };
    // Steps cost 100 or 141: the distances in flight at once lie within 141
    // of the smallest, so 142 buckets by distance modulo 142 suffice.
    constexpr int kBuckets = kStepDiagonal + 1;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> buckets(kBuckets);
    std::vector<std::pair<int32_t, int32_t>> current;
    int64_t inFlight = 0;
    for (int c = 1; c <= cities; ++c) {
        buckets[0].emplace_back(cityLand[c], c);
        ++inFlight;
    }
    for (int32_t d = 0; inFlight > 0; ++d) {
        current.swap(buckets[d % kBuckets]);
        for (auto [land, city] : current) {
            --inFlight;
            if (nearestCount[land] >= k || has(land, city)) continue;
            nearest[static_cast<size_t>(land) * k + nearestCount[land]++] = {city, d};
            if (longLists) {
                const size_t bit = static_cast<size_t>(land) * (cities + 1) + city;
                listed[bit >> 6] |= uint64_t{1} << (bit & 63);
            }
            for (int i = 0; i < 8; ++i) {
                const int n = Ring(land)[i];
                if (n < 0 || nearestCount[n] >= k) continue;
                const int step = (i & 1) ? kStepDiagonal : kStepStraight;
                buckets[(d + step) % kBuckets].emplace_back(n, city);
                ++inFlight;
            }
        }
        current.clear();
    }
    if (!islands) return;
    std::vector<Near> all(cities);
    for (int32_t land = 0; land < lands; ++land) {
        if (onMain[land]) continue;
        for (int c = 1; c <= cities; ++c) all[c - 1] = {c, StraightLine(c, land)};
        const int take = std::min(islandK > 0 ? std::min(islandK, k) : k, cities);
        std::partial_sort(all.begin(), all.begin() + take, all.end(), [](const Near& a, const Near& b) {
            return a.dist != b.dist ? a.dist < b.dist : a.city < b.city;
        });
        for (int i = 0; i < take; ++i) nearest[static_cast<size_t>(land) * k + i] = all[i];
        nearestCount[land] = static_cast<uint16_t>(take);
    }
}

int Balancer::Known(int land, int city) const {
    const Near* list = &nearest[static_cast<size_t>(land) * nearestK];
    for (int i = 0; i < nearestCount[land]; ++i)
        if (list[i].city == city) return list[i].dist;
    for (const Near& n : extra[land])
        if (n.city == city) return n.dist;
    return -1;
}

TransportResult Balancer::SolveOnce(TransportSolution* solution, std::vector<TransportArc>* arcs) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    const int sources = cities * parts;
    // Arcs sorted by source: counted first, then filled in place.
    std::vector<int64_t> start(sources + 1, 0);
    auto forEachArc = [&](auto f) {
        for (int32_t land = 0; land < lands; ++land) {
            if (cityOf[land]) continue;
            ForEachListedArc(land, [&](int source, int64_t cost) { f(source, land, cost); });
        }
    };
    forEachArc([&](int source, int, int64_t) { ++start[source + 1]; });
    for (int s = 0; s < sources; ++s) start[s + 1] += start[s];
    arcs->assign(static_cast<size_t>(start[sources]), TransportArc{});
    std::vector<int64_t> fill(start.begin(), start.end() - 1);
    forEachArc([&](int source, int land, int64_t cost) {
        (*arcs)[static_cast<size_t>(fill[source]++)] = TransportArc{source, land, cost};
    });
    std::vector<int64_t> supply(sources);
    for (int c = 1; c <= cities; ++c) {
        supply[Source(c, 0)] = mainShare;
        if (islands) supply[Source(c, 1)] = quota - 1 - mainShare;
    }
    report.arcs = static_cast<int>(arcs->size());
    return SolveTransport(supply, lands, *arcs, solution);
}

// Adds the arcs whose reduced cost the optimum's potentials show negative;
// answers how many. On the main land one search from all cities, each
// starting at its potential, finds every cell's cheapest city; beyond it
// every city is tried.
int Balancer::PriceMissingArcs(const TransportSolution& solution) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    cityPotential.assign(cities + 1, 0);
    for (int c = 1; c <= cities; ++c) {
        int64_t p = solution.sourcePotential[Source(c, 0)];
        if (islands) p = std::min(p, solution.sourcePotential[Source(c, 1)]);
        cityPotential[c] = p;
    }
    cellPotential = solution.sinkPotential;
    int added = 0;
    std::vector<int64_t> label(lands, kInfinite);
    std::vector<int32_t> from(lands, 0);
    using Item = std::pair<int64_t, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (int c = 1; c <= cities; ++c) {
        const int land = cityLand[c];
        if (cityPotential[c] < label[land]) {
            label[land] = cityPotential[c];
            from[land] = c;
            heap.emplace(label[land], land);
        }
    }
    while (!heap.empty()) {
        auto [value, land] = heap.top();
        heap.pop();
        if (value != label[land]) continue;
        for (int i = 0; i < 8; ++i) {
            const int n = Ring(land)[i];
            if (n < 0) continue;
            const int64_t next = value + ((i & 1) ? kStepDiagonal : kStepStraight) * kCostScale;
            if (next < label[n]) {
                label[n] = next;
                from[n] = from[land];
                heap.emplace(next, n);
            }
        }
    }
    for (int32_t land = 0; land < lands; ++land) {
        if (!onMain[land] || cityOf[land] || label[land] >= cellPotential[land]) continue;
        const int c = from[land];
        if (Known(land, c) >= 0) continue;
        AddKnown(land, c, static_cast<int>((label[land] - cityPotential[c]) / kCostScale));
        ++added;
    }
    if (islands) {
        // Beyond the main land the cheapest cities lie anywhere: every
        // missing arc that would pay, up to kIslandArcsPerRound a cell, the
        // cheapest first.
        std::vector<std::pair<int64_t, int32_t>> paying;
        for (int32_t land = 0; land < lands; ++land) {
            if (onMain[land]) continue;
            paying.clear();
            for (int c = 1; c <= cities; ++c) {
                const int line = StraightLine(c, land);
                const int64_t cost = (kIslandDistance + line) * kCostScale + TieBreak(c, land, line) +
                                     solution.sourcePotential[Source(c, 1)];
                if (cost < cellPotential[land]) paying.emplace_back(cost, c);
            }
            const size_t take = std::min<size_t>(paying.size(), kIslandArcsPerRound);
            std::partial_sort(paying.begin(), paying.begin() + take, paying.end());
            for (size_t i = 0; i < take; ++i) {
                const int c = paying[i].second;
                if (Known(land, c) >= 0) continue;
                AddKnown(land, c, StraightLine(c, land));
                ++added;
            }
        }
    }
    return added;
}

// Every city's own nearest cells as well (twice what it must take of each
// kind), so that cities packed together still reach their quotas.
void Balancer::AddCitiesNearest() {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    const int mainNeed = 2 * mainShare + 8;
    const auto steps = calc.NodeSteps([this](int32_t slot) { return landOfSlot[slot] >= 0; });
    CBucketSearch search;
    search.Prepare(calc.SlotCount());
    for (int c = 1; c <= cities; ++c) {
        int settled = 0;
        search.Start(slots[landNode[cityLand[c]]], 0);
        search.Run(
            CBucketSearch::kFar, steps,
            [&](int32_t slot, int32_t d) {
                const int land = landOfSlot[slot];
                if (!cityOf[land]) {
                    ++settled;
                    if (Known(land, c) < 0) AddKnown(land, c, d);
                }
                return settled < mainNeed;
            });
    }
    if (!islands) return;
    std::vector<std::pair<int32_t, int32_t>> beyond;  // (straight-line distance, cell)
    const size_t islandNeed = static_cast<size_t>(2 * (quota - 1 - mainShare) + 8);
    for (int c = 1; c <= cities; ++c) {
        beyond.clear();
        for (int32_t land = 0; land < lands; ++land)
            if (!onMain[land]) beyond.emplace_back(StraightLine(c, land), land);
        const size_t take = std::min(beyond.size(), islandNeed);
        std::partial_sort(beyond.begin(), beyond.begin() + take, beyond.end());
        for (size_t i = 0; i < take; ++i)
            if (Known(beyond[i].second, c) < 0) AddKnown(beyond[i].second, c, beyond[i].first);
    }
}

// Islands that only far cities can take need long lists of cities, most of
// which the optimum never uses. A coarse problem prices every city's
// sources instead: the island cells in blocks of kIslandBlock x kIslandBlock
// that take as many units as they hold cells, from every city, and the main
// land's cells as they are, from their lists, which grow (to k cities, the
// island cells' lists staying as they are) until the coarse problem has a
// solution. Each island cell then lists the cities that the coarse solution
// sends into its block, which makes the full problem solvable with the same
// lists on the main land, and the cities that the prices of their second
// sources make cheapest for it, which keeps the pricing rounds few. Answers
// whether the coarse problem had a solution.
bool Balancer::ListIslandsByCoarsePotentials(int& k, int islandK) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    int blockColumns = 0;
    const int blockRows = rows / kIslandBlock + 1;
    for (int32_t land = 0; land < lands; ++land) blockColumns = std::max(blockColumns, Column(land) / kIslandBlock + 1);
    std::vector<int32_t> blockOf(static_cast<size_t>(blockColumns) * blockRows, -1);
    auto blockAt = [&](int land) -> int32_t& {
        return blockOf[static_cast<size_t>(Column(land) / kIslandBlock) * blockRows + Row(land) / kIslandBlock];
    };
    std::vector<int32_t> blockCells;
    std::vector<int64_t> sumColumn, sumRow;
    int32_t mainCells = 0;
    std::vector<int32_t> sinkOf(lands, -1);
    for (int32_t land = 0; land < lands; ++land)
        if (onMain[land] && !cityOf[land]) sinkOf[land] = mainCells++;
    for (int32_t land = 0; land < lands; ++land) {
        if (onMain[land] || cityOf[land]) continue;
        int32_t& b = blockAt(land);
        if (b < 0) {
            b = static_cast<int32_t>(blockCells.size());
            blockCells.push_back(0);
            sumColumn.push_back(0);
            sumRow.push_back(0);
        }
        ++blockCells[b];
        sumColumn[b] += Column(land);
        sumRow[b] += Row(land);
    }
    const int32_t blocks = static_cast<int32_t>(blockCells.size());
    std::vector<int64_t> supply(static_cast<size_t>(cities) * parts);
    for (int c = 1; c <= cities; ++c) {
        supply[Source(c, 0)] = mainShare;
        supply[Source(c, 1)] = quota - 1 - mainShare;
    }
    std::vector<int32_t> capacity(static_cast<size_t>(mainCells) + blocks, 1);
    for (int32_t b = 0; b < blocks; ++b) capacity[mainCells + b] = blockCells[b];
    std::vector<TransportArc> arcs;
    TransportSolution coarse;
    for (;;) {
        arcs.clear();
        for (int32_t land = 0; land < lands; ++land) {
            if (sinkOf[land] < 0) continue;
            ForEachListedArc(land, [&](int source, int64_t cost) {
                arcs.push_back(TransportArc{source, sinkOf[land], cost});
            });
        }
        for (int32_t b = 0; b < blocks; ++b) {
            const int column = static_cast<int>(sumColumn[b] / blockCells[b]);
            const int row = static_cast<int>(sumRow[b] / blockCells[b]);
            for (int c = 1; c <= cities; ++c) {
                const int line = StraightLineDistance(column, row, Column(cityLand[c]), Row(cityLand[c]));
                arcs.push_back(TransportArc{Source(c, 1), mainCells + b, (kIslandDistance + line) * kCostScale});
            }
        }
        std::stable_sort(arcs.begin(), arcs.end(),
                         [](const TransportArc& a, const TransportArc& b) { return a.source < b.source; });
        if (SolveTransport(supply, mainCells + blocks, arcs, &coarse, &capacity) == TransportResult::kOptimal) break;
        if (k >= cities) return false;
        k = std::min(cities, k * 2);
        FindNearest(k, islandK);
    }
    // The cities that the coarse solution sends into a block may take any
    // of its cells.
    std::vector<int32_t> blockStart(blocks + 1, 0);
    for (int32_t b = 0; b < blocks; ++b) blockStart[b + 1] = blockStart[b] + blockCells[b];
    std::vector<int32_t> blockLand(blockStart[blocks]);
    std::vector<int32_t> fill(blockStart.begin(), blockStart.end() - 1);
    for (int32_t land = 0; land < lands; ++land) {
        if (onMain[land] || cityOf[land]) continue;
        blockLand[fill[blockAt(land)]++] = land;
    }
    for (size_t i = 0; i < arcs.size(); ++i) {
        if (!coarse.used[i] || arcs[i].sink < mainCells) continue;
        const int c = arcs[i].source / parts + 1, b = arcs[i].sink - mainCells;
        for (int32_t j = blockStart[b]; j < blockStart[b + 1]; ++j)
            if (Known(blockLand[j], c) < 0) AddKnown(blockLand[j], c, StraightLine(c, blockLand[j]));
    }
    std::vector<std::pair<int64_t, int32_t>> price(cities);
    const int take = std::min(kIslandListed, cities);
    for (int32_t land = 0; land < lands; ++land) {
        if (onMain[land] || cityOf[land]) continue;
        for (int c = 1; c <= cities; ++c)
            price[c - 1] = {int64_t{StraightLine(c, land)} * kCostScale + coarse.sourcePotential[Source(c, 1)], c};
        std::partial_sort(price.begin(), price.begin() + take, price.end());
        for (int i = 0; i < take; ++i) {
            const int c = price[i].second;
            if (Known(land, c) < 0) AddKnown(land, c, StraightLine(c, land));
        }
    }
    return true;
}

int Balancer::Assign(const char** error) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    extra.assign(lands, {});
    TransportSolution solution;
    std::vector<TransportArc> arcs;
    int k = std::min(kFirstNearest, cities);
    FindNearest(k);
    // The nearest cities alone may not carry every quota: first every
    // city's own nearest cells (cities packed together).
    TransportResult result = SolveOnce(&solution, &arcs);
    if (result != TransportResult::kOptimal) {
        AddCitiesNearest();
        result = SolveOnce(&solution, &arcs);
    }
    // Many islands that only far cities can take: the cities that the
    // coarse problem sends there or prices cheapest for each island cell.
    int islandK = 0;
    if (result != TransportResult::kOptimal && islands && islandCells * cities > coarseIslandArcs) {
        islandK = k;
        if (ListIslandsByCoarsePotentials(k, islandK)) result = SolveOnce(&solution, &arcs);
    }
    // Then longer lists everywhere, up to every city: infeasible then, the
    // land cannot carry the quotas.
    while (result != TransportResult::kOptimal) {
        if (k >= cities && islandK == 0) {
            if (error) *error = kTooSmall;
            return 0;
        }
        if (k >= cities) {
            islandK = 0;
        } else {
            k = std::min(cities, k * 2);
        }
        FindNearest(k, islandK);
        result = SolveOnce(&solution, &arcs);
    }
    for (report.pricingRounds = 1; report.pricingRounds < kPricingRounds; ++report.pricingRounds) {
        Tell(report.pricingRounds, 0);
        if (PriceMissingArcs(solution) == 0) break;
        if (SolveOnce(&solution, &arcs) != TransportResult::kOptimal) {
            if (error) *error = kNoAreas;
            return 0;
        }
    }
    owner.assign(lands, 0);
    for (int c = 1; c <= cities; ++c) owner[cityLand[c]] = c;
    report.optimumDistance = 0;
    for (size_t i = 0; i < arcs.size(); ++i) {
        if (!solution.used[i]) continue;
        const TransportArc& a = arcs[i];
        const int c = a.source / parts + 1;
        owner[a.sink] = c;
        report.optimumDistance += a.cost / kCostScale - (onMain[a.sink] ? 0 : kIslandDistance);
    }
    cityPotential.assign(cities + 1, 0);
    for (int c = 1; c <= cities; ++c) {
        int64_t p = solution.sourcePotential[Source(c, 0)];
        if (islands) p = std::min(p, solution.sourcePotential[Source(c, 1)]);
        cityPotential[c] = p / kCostScale;
    }
    cellPotential.assign(lands, 0);
    for (int32_t land = 0; land < lands; ++land) cellPotential[land] = solution.sinkPotential[land] / kCostScale;
    return 1;
}

// ---- connectivity repair ------------------------------------------------------

void Balancer::FloodAll() {
    std::fill(conn.begin(), conn.end(), 0);
    connCount.assign(cities + 1, 0);
    for (uint32_t& v : areaVersion) ++v;
    std::vector<int32_t> queue;
    for (int c = 1; c <= cities; ++c) {
        queue.assign(1, cityLand[c]);
        conn[cityLand[c]] = 1;
        connCount[c] = 1;
        while (!queue.empty()) {
            const int land = queue.back();
            queue.pop_back();
            ForEachLink(land, [&](int n, int) {
                if (owner[n] == c && !conn[n]) {
                    conn[n] = 1;
                    ++connCount[c];
                    queue.push_back(n);
                }
            });
        }
    }
}

// Whether the cell can leave its area without splitting it: its area's
// neighbours that it links to must hang together around it without it.
// Decided from the eight cells around, so it may refuse a cell that a
// longer way round would allow, never the other way.
bool Balancer::Removable(int land) {
    const int x = owner[land];
    if (x <= 0 || cityOf[land] || !conn[land]) return false;
    if (LocallyRemovable(land)) return true;
    if (removableVersion[land] == areaVersion[x]) return removableCache[land] != 0;
    // The cells around do not decide it: search the area without the cell.
    const bool ok = ReachedWithout(land) == connCount[x] - 1;
    removableVersion[land] = areaVersion[x];
    removableCache[land] = ok ? 1 : 0;
    return ok;
}

// How many connected cells of its area the cell's leaving would cut off
// from their city: 0 when it can leave. For a connected cell that no city
// stands on (one search, where Removable could need two).
int Balancer::CutSize(int land) {
    if (LocallyRemovable(land)) return 0;
    const int lost = connCount[owner[land]] - 1 - ReachedWithout(land);
    return lost == 0 ? 0 : std::max(1, lost);
}

// The connected cells of the cell's area that its city still reaches
// without the cell, the city's own included.
int Balancer::ReachedWithout(int land) {
    const int x = owner[land];
    ++searchStamp;
    int reached = 1;
    std::vector<int32_t>& queue = searchQueue;
    queue.assign(1, cityLand[x]);
    searchMark[cityLand[x]] = searchStamp;
    searchMark[land] = searchStamp;
    while (!queue.empty()) {
        const int l = queue.back();
        queue.pop_back();
        ForEachLink(l, [&](int n, int) {
            if (owner[n] == x && conn[n] && searchMark[n] != searchStamp) {
                searchMark[n] = searchStamp;
                ++reached;
                queue.push_back(n);
            }
        });
    }
    return reached;
}

bool Balancer::LocallyRemovable(int land) const {
    const int x = owner[land];
    bool in[8];
    for (int i = 0; i < 8; ++i) {
        const int n = Ring(land)[i];
        in[i] = n >= 0 && owner[n] == x && conn[n];
    }
    int run[8];
    int runs = 0;
    // Runs of consecutive members around the ring (consecutive ring cells
    // share a side); start after a gap so that no run wraps.
    int first = -1;
    for (int i = 0; i < 8; ++i)
        if (!in[i]) {
            first = i;
            break;
        }
    if (first < 0) return true;  // surrounded by its own area
    for (int j = 1; j <= 8; ++j) {
        const int i = (first + j) % 8;
        if (!in[i]) {
            run[i] = -1;
            continue;
        }
        const int prev = (i + 7) % 8;
        run[i] = in[prev] ? run[prev] : runs++;
    }
    int linkedRun = -1;
    for (int i = 0; i < 8; ++i) {
        if (!in[i]) continue;
        if (i & 1) {
            if (Ring(land)[i - 1] >= 0 || Ring(land)[(i + 1) & 7] >= 0) continue;
        }
        if (linkedRun < 0)
            linkedRun = run[i];
        else if (run[i] != linkedRun)
            return false;
    }
    return true;
}

// A cell's distance from a city: the assignment's own when known, else the
// best path through a connected neighbour of that city (an upper bound).
int Balancer::DistanceFor(int city, int land) const {
    const int known = Known(land, city);
    if (known >= 0) return known;
    int best = std::numeric_limits<int>::max() / 2;
    ForEachLink(land, [&](int n, int step) {
        if (owner[n] == city && conn[n]) best = std::min(best, ownDist[n] + step);
    });
    return best;
}

void Balancer::Move(int land, int to) {
    const int from = owner[land];
    if (from > 0) {
        --count[from];
        if (conn[land]) --connCount[from];
        ++areaVersion[from];
    }
    if (to > 0) {
        ownDist[land] = DistanceFor(to, land);
        ++count[to];
        ++connCount[to];
        ++areaVersion[to];
    }
    owner[land] = to;
    conn[land] = to > 0 ? 1 : 0;
    ++report.movedCells;
}

int Balancer::CountDetached() const {
    int n = 0;
    for (size_t land = 0; land < landNode.size(); ++land) n += onMain[land] && owner[land] > 0 && !conn[land];
    return n;
}

// Every cut-off cell joins the touching connected area nearest to it; a cell
// that touches none once nothing else moves is let go.
int Balancer::AttachDetached() {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    for (bool changed = true; changed;) {
        changed = false;
        for (int32_t land = 0; land < lands; ++land) {
            if (!onMain[land] || owner[land] <= 0 || conn[land] || frozen[owner[land]]) continue;
            int best = 0, bestDist = std::numeric_limits<int>::max();
            ForEachLink(land, [&](int n, int) {
                const int y = owner[n];
                if (y <= 0 || y == owner[land] || !conn[n] || frozen[y]) return;
                const int d = DistanceFor(y, land);
                if (d < bestDist || (d == bestDist && y < best)) {
                    bestDist = d;
                    best = y;
                }
            });
            if (best) {
                Move(land, best);
                changed = true;
            }
        }
    }
    int freed = 0;
    for (int32_t land = 0; land < lands; ++land) {
        if (!onMain[land] || owner[land] <= 0 || conn[land] || frozen[owner[land]]) continue;
        Move(land, 0);
        ++freed;
    }
    return freed;
}

// The connected cells of the cell's area that its city reaches only through
// the cell (the cell not among them), in the order a search from the cell
// finds them, up to cap of them.
void Balancer::HangingOn(int land, size_t cap, std::vector<int32_t>& part) {
    const int x = owner[land];
    ReachedWithout(land);
    part.clear();
    ForEachLink(land, [&](int n, int) {
        if (owner[n] == x && conn[n] && searchMark[n] != searchStamp) {
            searchMark[n] = searchStamp;
            part.push_back(n);
        }
    });
    for (size_t i = 0; i < part.size() && part.size() < cap; ++i)
        ForEachLink(part[i], [&](int n, int) {
            if (owner[n] == x && conn[n] && searchMark[n] != searchStamp) {
                searchMark[n] = searchStamp;
                part.push_back(n);
            }
        });
}

// City c takes a neighbour's cell that its neighbour cannot spare, with the
// part of the neighbour's area that hangs on that cell; the smallest such
// part. 1 when it took one.
bool Balancer::PushThrough(int c) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    int bestLand = -1;
    std::vector<int32_t> bestPart, part;
    for (int32_t land = 0; land < lands; ++land) {
        if (!onMain[land] || owner[land] <= 0 || owner[land] == c || !conn[land] || cityOf[land]) continue;
        const int x = owner[land];
        if (frozen[x]) continue;
        bool touches = false;
        ForEachLink(land, [&](int n, int) { touches |= owner[n] == c && conn[n]; });
        if (!touches) continue;
        HangingOn(land, static_cast<size_t>(quota), part);
        if (part.size() >= static_cast<size_t>(quota)) continue;
        if (bestLand < 0 || part.size() < bestPart.size()) {
            bestLand = land;
            bestPart = part;
        }
    }
    if (bestLand < 0) return false;
    Move(bestLand, c);
    for (int32_t land : bestPart) Move(land, c);
    return true;
}

// Brings every city back to its quota: one chain of transfers at a time,
// from a city with a cell too many (or a free cell) to a city short of one
// (or to freedom), each transfer a connected border cell that can leave its
// area going to a touching connected area. Chains are the cheapest by
// reduced cost (the distance added, less the potentials' difference).
// With mayCut a cell may also leave where that cuts part of its area off,
// at kCutCost a cut-off cell: the connectivity is then found afresh before
// every search. 1 when every city holds its quota.
int Balancer::Balance(bool mayCut) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    int64_t imbalance = 0;
    for (int c = 1; c <= cities; ++c) imbalance += std::abs(count[c] - quota);
    const int64_t chains = 4 * imbalance + 50;
    int guard = 0;
    int64_t leastOpen = std::numeric_limits<int64_t>::max();
    int idle = 0;
    for (;;) {
        int deficits = 0, surpluses = 0, freeCells = 0;
        for (int c = 1; c <= cities; ++c) {
            if (frozen[c]) continue;
            deficits += count[c] < quota;
            surpluses += count[c] > quota;
        }
        if (!deficits && !surpluses) return 1;
        if (++guard > chains) return 0;
        if (mayCut) FloodAll();
        // Chains that keep breaking off move cells about without settling
        // any city: give up once many searches in a row gained nothing.
        int64_t open = 0;
        for (int c = 1; c <= cities; ++c)
            if (!frozen[c]) open += std::abs(count[c] - quota);
        if (open < leastOpen) {
            leastOpen = open;
            idle = 0;
        } else if (++idle > kIdleSearches) {
            return 0;
        }
        for (int32_t land = 0; land < lands; ++land) freeCells += onMain[land] && owner[land] == 0;

        FindTransfers(mayCut, deficits, surpluses, transferEdges);
        FindChains(transferEdges, deficits, freeCells, chainSearch);
        const std::vector<int64_t>& dist = chainSearch.dist;
        const std::vector<int32_t>& takers = chainSearch.takers;
        const int target = takers.empty() ? -1 : takers[0];
        if (target < 0 && mayCut) return 0;
        if (target < 0) {
            // No chain reaches these cities: every cell around them would
            // split its own area. Such a city first pushes through a
            // neighbour's neck, taking the neck cell and what lies beyond it
            // (the chains then rebalance the neighbour).
            bool pushed = false;
            for (int c = 1; c <= cities && !pushed; ++c) {
                if (count[c] >= quota || dist[c] < kInfinite || frozen[c] || pushes[c] >= kPushesPerCity) continue;
                pushed = PushThrough(c);
                if (pushed) ++pushes[c];
            }
            if (pushed) continue;
            // A neck with more land behind it than the cities beyond can
            // take: these cities keep the areas of the assignment, cut-off
            // pieces and all, and the repair starts again without them.
            for (int c = 1; c <= cities; ++c)
                if (count[c] < quota && dist[c] >= kInfinite && !frozen[c]) stuck.push_back(c);
            return 0;
        }
        const int moved = CarryChains(chainSearch, mayCut);
        if (!moved) return 0;
    }
}

// The cheapest transfer for every pair of touching areas (area 0: the free
// cells) into edges, for the chains of one search.
void Balancer::FindTransfers(bool mayCut, int deficits, int surpluses, TransferEdges& edges) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    const int graph = cities + 1;
    edges.assign(graph, {});
    auto offer = [&](int from, int to, int64_t cost, int land, bool jump = false) {
        cost = std::max<int64_t>(cost, 0);
        for (auto& [t, e] : edges[from]) {
            if (t != to) continue;
            if (cost < e.cost) e = Transfer{cost, land, jump};
            return;
        }
        edges[from].push_back({to, Transfer{cost, land, jump}});
    };
    // The free cells' potential: the least of the cities', so that a free
    // cell's way into an area costs its distance and the potentials'
    // difference, never less than nothing (the solver's potentials lie
    // far below zero, which no cost may).
    int64_t freePotential = std::numeric_limits<int64_t>::max();
    for (int c = 1; c <= cities; ++c) freePotential = std::min(freePotential, cityPotential[c]);
    if (cities < 1) freePotential = 0;
    std::vector<int64_t> freeing(graph, kInfinite);
    std::vector<int32_t> freeingLand(graph, -1);
    std::vector<int32_t> freeList;
    for (int32_t land = 0; land < lands; ++land) {
        if (!onMain[land]) continue;
        const int x = owner[land];
        if (x == 0) {
            if (mayCut) freeList.push_back(land);
            ForEachLink(land, [&](int n, int) {
                const int y = owner[n];
                if (y <= 0 || frozen[y] || (!conn[n] && !mayCut)) return;
                offer(0, y, DistanceFor(y, land) + cityPotential[y] - freePotential + (conn[n] ? 0 : kCutCost), land);
            });
            continue;
        }
        if ((!conn[land] && !mayCut) || cityOf[land] || frozen[x]) continue;
        bool removable = false, tested = false;
        int64_t cut = 0;
        auto canLeave = [&]() {
            if (!tested) {
                tested = true;
                if (mayCut) {
                    cut = conn[land] ? CutSize(land) : 0;
                    // Leaving the city too little whole land for its
                    // central part and villages costs as much as a
                    // thousand cut-off cells.
                    if (conn[land] && connCount[x] - 1 - cut < crowdedBelow) cut += 1000;
                    removable = true;
                } else {
                    removable = Removable(land);
                }
            }
            return removable;
        };
        ForEachLink(land, [&](int n, int) {
            const int y = owner[n];
            if (y <= 0 || y == x || (!conn[n] && !mayCut) || frozen[y] || !canLeave()) return;
            // Into a cut-off piece of y, the cell stays cut off.
            offer(x, y,
                  DistanceFor(y, land) - ownDist[land] + cityPotential[y] - cityPotential[x] +
                      (cut + (conn[n] ? 0 : 1)) * kCutCost,
                  land);
        });
        if (mayCut && deficits && conn[land] && canLeave() && cut == 0) {
            // The cell may also go, cut off, to a nearby city short of
            // cells that it does not touch: where a neck shuts cities in
            // with less land than they need, what they must own beyond it
            // then lies as near to them as the areas around allow.
            const Near* list = &nearest[static_cast<size_t>(land) * nearestK];
            for (int i = 0; i < nearestCount[land]; ++i) {
                const int c = list[i].city;
                if (c == x || frozen[c] || count[c] >= quota) continue;
                offer(x, c, kCutCost + list[i].dist - ownDist[land] + cityPotential[c] - cityPotential[x], land, true);
            }
        }
        if (surpluses && !deficits) {
            int64_t cost = std::max<int64_t>(0, -(ownDist[land] + cityPotential[x]));
            if (mayCut && canLeave()) cost += cut * kCutCost;
            if (cost < freeing[x] && canLeave()) {
                freeing[x] = cost;
                freeingLand[x] = land;
            }
        }
    }
    for (int c = 1; c <= cities; ++c)
        if (freeingLand[c] >= 0) offer(c, 0, freeing[c], freeingLand[c]);
    if (deficits && !freeList.empty()) {
        // A free cell may also go to a city short of cells that it does
        // not touch, cut off: one cut-off cell, so that no chain cuts
        // more for it. The nearest free cell to each such city, by its
        // path distance where the assignment knows it, else far beyond
        // every known one.
        for (int c = 1; c <= cities; ++c) {
            if (frozen[c] || count[c] >= quota) continue;
            int bestLand = -1;
            int64_t bestDist = std::numeric_limits<int64_t>::max();
            for (int32_t land : freeList) {
                const int known = Known(land, c);
                const int64_t d = known >= 0 ? known : kUnknownDistance + StraightLine(c, land);
                if (d < bestDist) {
                    bestDist = d;
                    bestLand = land;
                }
            }
            if (bestLand >= 0) offer(0, c, kCutCost + bestDist + cityPotential[c] - freePotential, bestLand, true);
        }
    }
}

// Cheapest chains from every supplier (a city with a cell too many, or the
// free cells while cities are short) into dist, pred and predLand; the
// cities short of cells that they reach (or freedom) into takers, cheapest
// first.
void Balancer::FindChains(const TransferEdges& edges, int deficits, int freeCells, ChainSearch& found) {
    std::vector<int64_t>& dist = found.dist;
    std::vector<int32_t>& pred = found.pred;
    std::vector<int32_t>& predLand = found.predLand;
    std::vector<int32_t>& takers = found.takers;
    const int graph = cities + 1;
    dist.assign(graph, kInfinite);
    pred.assign(graph, -1);
    predLand.assign(graph, -1);
    found.predJump.assign(graph, 0);
    using Item = std::pair<int64_t, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    for (int c = 1; c <= cities; ++c)
        if (count[c] > quota && !frozen[c]) {
            dist[c] = 0;
            heap.emplace(0, c);
        }
    if (deficits && freeCells) {
        dist[0] = 0;
        heap.emplace(0, 0);
    }
    takers.clear();
    while (!heap.empty()) {
        auto [d, v] = heap.top();
        heap.pop();
        if (d != dist[v]) continue;
        const bool taker = deficits ? (v > 0 && count[v] < quota) : v == 0;
        if (taker) {
            takers.push_back(v);
            if (!deficits) break;
            continue;
        }
        if (v == 0 && !deficits) continue;
        for (auto& [to, e] : edges[v]) {
            if (d + e.cost < dist[to]) {
                dist[to] = d + e.cost;
                pred[to] = v;
                predLand[to] = e.land;
                found.predJump[to] = e.jump ? 1 : 0;
                heap.emplace(dist[to], to);
            }
        }
    }
}

// Every chain whose cities no cheaper chain of this search touched; the
// others wait for the next search. The cells moved.
int Balancer::CarryChains(const ChainSearch& found, bool mayCut) {
    const std::vector<int64_t>& dist = found.dist;
    const std::vector<int32_t>& pred = found.pred;
    const std::vector<int32_t>& predLand = found.predLand;
    std::vector<uint8_t> used(cities + 1, 0);
    struct Step {
        int32_t land, to;
        bool jump;
    };
    std::vector<Step> chain;
    int moved = 0;
    bool cutting = false;
    for (int32_t t : found.takers) {
        // One chain that cuts a search: the cuts change what the next
        // chains would cut.
        if (mayCut && dist[t] >= kCutCost) {
            if (cutting) continue;
            cutting = true;
        }
        chain.clear();
        bool free = true;
        // Suppliers start at 0 and are never relaxed: the walk back ends at one.
        for (int v = t; v >= 0; v = pred[v]) {
            if (v > 0 && used[v]) free = false;
            if (pred[v] >= 0) chain.push_back(Step{predLand[v], v, found.predJump[v] != 0});
        }
        if (!free) continue;
        for (int v = t; v >= 0; v = pred[v])
            if (v > 0) used[v] = 1;
        std::reverse(chain.begin(), chain.end());
        for (const Step& step : chain) {
            const int land = step.land, to = step.to;
            const int from = owner[land];
            // Re-check against what the earlier transfers did.
            if (from > 0 && !mayCut && !Removable(land)) break;
            if (to > 0 && !step.jump && !(mayCut && from == 0)) {
                bool touches = false;
                ForEachLink(land, [&](int n, int) { touches |= owner[n] == to && (conn[n] || mayCut); });
                if (!touches) break;
            }
            Move(land, to);
            ++moved;
        }
    }
    return moved;
}

// Chains that may cut cells off, from areas that hang together but do not
// hold their quotas: 1 when every city then holds its quota; right after
// FloodAll.
bool Balancer::BalanceCutting() {
    // Balance(true) finds the connectivity before each of its searches.
    if (Balance(true) != 1) return false;
    FloodAll();
    return true;
}

// Areas grown from the cities along the validity check's steps only, each
// cell going to the city that reaches it first counting from the city's
// potential (the assignment's price of its cells), each city stopping at its
// quota; connected by construction. Cells beyond the main land keep their
// assignment. What no city could reach is left free for the chains.
void Balancer::GrowFromPotentials() {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    owner.assign(lands, 0);
    std::vector<int32_t> room(cities + 1, quota - 1);
    for (int32_t land = 0; land < lands; ++land) {
        if (onMain[land]) continue;
        owner[land] = assigned[land];
        if (assigned[land] > 0) --room[assigned[land]];
    }
    using Item = std::tuple<int64_t, int32_t, int32_t>;  // label, cell, city
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
    std::vector<int32_t> pathTo(lands, 0);  // path length along the growth
    auto spread = [&](int land, int c, int64_t label) {
        ForEachLink(land, [&](int n, int step) {
            if (onMain[n] && owner[n] == 0 && !cityOf[n]) heap.emplace(label + step, n, c);
        });
    };
    auto grow = [&](const std::vector<int32_t>& limit, bool priced) {
        while (!heap.empty()) {
            auto [label, land, c] = heap.top();
            heap.pop();
            if (owner[land] != 0 || room[c] <= limit[c]) continue;
            owner[land] = c;
            --room[c];
            pathTo[land] = static_cast<int32_t>(priced ? label - cityPotential[c] : label);
            const int known = Known(land, c);
            ownDist[land] = known >= 0 ? known : pathTo[land];
            spread(land, c, label);
        }
    };
    // First every city takes the room for its central part and villages
    // around it by distance alone, so that no city is walled in at its gate
    // by neighbours the prices favour; then the prices decide the rest.
    const int first = std::min(mainShare, calc.map->areaPerCity + calc.map->villPerCity - 1);
    std::vector<int32_t> keep(cities + 1);
    for (int c = 1; c <= cities; ++c) {
        owner[cityLand[c]] = c;
        keep[c] = std::max(0, room[c] - first);
        spread(cityLand[c], c, 0);
    }
    grow(keep, false);
    std::fill(keep.begin(), keep.end(), 0);
    for (int32_t land = 0; land < lands; ++land) {
        const int c = owner[land];
        if (c > 0 && onMain[land]) spread(land, c, cityPotential[c] + pathTo[land]);
    }
    grow(keep, true);
}

// The cells that no chain can bring to the cities short of cells go to
// them anyway, nearest first (cut off: a neck lets no area through). 1 when
// every city then holds its quota.
bool Balancer::FillFromFree() {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    struct Offer {
        int32_t dist, land, city;
        bool operator<(const Offer& o) const {
            return dist != o.dist ? dist < o.dist : land != o.land ? land < o.land : city < o.city;
        }
    };
    std::vector<Offer> offers;
    for (int32_t land = 0; land < lands; ++land) {
        if (!onMain[land] || owner[land] != 0) continue;
        for (int c = 1; c <= cities; ++c) {
            if (count[c] >= quota) continue;
            const int known = Known(land, c);
            offers.push_back({known >= 0 ? known : static_cast<int32_t>(kUnknownDistance + StraightLine(c, land)), land, c});
        }
    }
    std::sort(offers.begin(), offers.end());
    for (const Offer& o : offers) {
        if (owner[o.land] != 0 || count[o.city] >= quota) continue;
        owner[o.land] = o.city;
        ownDist[o.land] = o.dist;
        ++count[o.city];
    }
    for (int c = 1; c <= cities; ++c)
        if (count[c] != quota) return false;
    return true;
}

// Per city, what Shortfall counts of it (kHopeless, kCrowded) and whether
// it is kTight. Right after FloodAll.
void Balancer::CityShortfalls(std::vector<uint8_t>& out, std::vector<int32_t>* plainOut) const {
    std::vector<int32_t> apart(cities + 1, 0), apartLand(cities + 1, 0), nearLand(cities + 1, 0);
    for (size_t land = 0; land < landNode.size(); ++land) {
        const int c = owner[land];
        if (c <= 0 || !conn[land] || !onMain[land] || cityOf[land]) continue;
        const int dc = Column(static_cast<int>(land)) - Column(cityLand[c]);
        const int dr = Row(static_cast<int>(land)) - Row(cityLand[c]);
        if (std::abs(dc) > 1 || std::abs(dr) > 1) {
            ++apart[c];
            apartLand[c] += plainLand[land];
        } else {
            nearLand[c] += plainLand[land];
        }
    }
    const int villages = std::max(calc.map->villPerCity, 0);
    out.assign(cities + 1, 0);
    if (plainOut) plainOut->assign(cities + 1, 0);
    for (int c = 1; c <= cities; ++c) {
        const int plain = apart[c] >= 3 ? apartLand[c] : apartLand[c] + nearLand[c];
        if (plainOut) (*plainOut)[c] = plain;
        if (plain < villages) out[c] |= kHopeless;
        if (connCount[c] < crowdedBelow) out[c] |= kCrowded;
        if (plain <= villages || connCount[c] <= crowdedBelow) out[c] |= kTight;
    }
}

// How far the present areas are from good ones: first the cities where
// Place Villages would fail (too few plain Land cells that hang together
// with the city for its villages: away from the city, or next to it where
// fewer than three cells lie away), then the cities whose connected part is
// too small for their central part and villages, then the cells cut off. 0
// when every area hangs together. Right after FloodAll.
int64_t Balancer::Shortfall() const {
    std::vector<uint8_t> shortOf;
    CityShortfalls(shortOf);
    int64_t hopeless = 0, crowded = 0;
    for (int c = 1; c <= cities; ++c) {
        hopeless += (shortOf[c] & kHopeless) != 0;
        crowded += (shortOf[c] & kCrowded) != 0;
    }
    return hopeless * kHopelessWeight + crowded * kCrowdedWeight + CountDetached();
}

// Rounds of joining cut-off cells and balancing, while they go on; each
// balanced state is offered to best.
void Balancer::RepairRounds() {
    for (int round = 1; round <= kRepairRounds; ++round) {
        Tell(round, 0);
        AttachDetached();
        const int balanced = Balance();
        FloodAll();
        const int64_t shortfall = Shortfall();
        if (balanced == 1) Offer(shortfall);
        if (balanced != 1 || shortfall == 0) break;
    }
}

// The main land's distance sum of the present areas, by true path
// distances: the assignment's where it knows them, else one search from
// each city that owns such cells, until it has found them.
int64_t Balancer::MainDistance() {
    std::vector<int64_t> perCity;
    CityDistances(perCity);
    int64_t total = 0;
    for (int64_t d : perCity) total += d;
    return total;
}

// The same per city (1..).
void Balancer::CityDistances(std::vector<int64_t>& out) {
    out.assign(cities + 1, 0);
    std::vector<int32_t> unknown(cities + 1, 0);
    bool searches = false;
    for (size_t land = 0; land < landNode.size(); ++land) {
        const int c = owner[land];
        if (!onMain[land] || c <= 0 || cityOf[land]) continue;
        const int known = Known(static_cast<int>(land), c);
        if (known >= 0) {
            out[c] += known;
        } else {
            ++unknown[c];
            searches = true;
        }
    }
    if (!searches) return;
    SearchUnknown(
        unknown, [&](int land, int c) { return owner[land] == c && !cityOf[land] && Known(land, c) < 0; },
        [&](int land, int32_t d) { out[owner[land]] += d; });
}

// One search from each city with unknown[c] cells to find (which
// wanted(land, c) tells), until it has found them all: found(land, d) for
// each.
template <typename Wanted, typename Found>
void Balancer::SearchUnknown(std::vector<int32_t>& unknown, Wanted wanted, Found found) {
    const auto steps = calc.NodeSteps();
    distanceSearch.Prepare(calc.SlotCount());
    for (int c = 1; c <= cities; ++c) {
        if (unknown[c] == 0) continue;
        distanceSearch.Start(slots[Node(cityLand[c])], 0);
        distanceSearch.Run(CBucketSearch::kFar, steps, [&](int32_t slot, int32_t d) {
            const int land = landOfSlot[static_cast<size_t>(slot)];
            if (land >= 0 && wanted(land, c)) {
                found(land, d);
                --unknown[c];
            }
            return unknown[c] > 0;
        });
    }
}

// The present balanced areas replace the best of the way of repairing that
// made them (offerWay) when they fall shorter, or as short and with less
// distance; the best of all ways follows. Right after FloodAll.
void Balancer::Offer(int64_t shortfall) {
    Best& way = wayBest[static_cast<size_t>(offerWay)];
    if (way.shortfall >= 0 && shortfall > way.shortfall) return;
    const int64_t distance = MainDistance();
    if (way.shortfall == shortfall && distance >= way.distance) return;
    way.owner = owner;
    way.shortfall = shortfall;
    way.distance = distance;
    const Best& all = BestSoFar();
    if (all.shortfall < 0 || shortfall < all.shortfall || (shortfall == all.shortfall && distance < all.distance))
        bestWay = offerWay;
}

// The present balanced areas with their cut-off cells freed, and the chains
// that may cut placing them anew, while that leaves fewer cells cut off:
// a chain that cut a cell off early can place it better once the others
// are placed. Each result is offered to best. Right after FloodAll.
void Balancer::PlaceCutOffAgain() {
    int64_t shortfall = Shortfall();
    for (int round = 0; round < kCutOffRounds && shortfall > 0; ++round) {
        const std::vector<int32_t> before = owner, beforeDist = ownDist, beforeCount = count;
        for (size_t land = 0; land < landNode.size(); ++land) {
            if (!onMain[land] || owner[land] <= 0 || conn[land]) continue;
            --count[owner[land]];
            owner[land] = 0;
        }
        frozen.assign(cities + 1, 0);
        FloodAll();
        const bool balanced = BalanceCutting();
        const int64_t now = balanced ? Shortfall() : shortfall;
        if (balanced) Offer(now);
        if (now >= shortfall) {
            owner = before;
            ownDist = beforeDist;
            count = beforeCount;
            FloodAll();
            return;
        }
        shortfall = now;
    }
}

// Areas from the assignment's prices, grown along the check's steps: the
// state that the rounds, the free cells' handing out and the cutting chains
// then start from.
void Balancer::StartFromPotentials() {
    frozen.assign(cities + 1, 0);
    pushes.assign(cities + 1, 0);
    GrowFromPotentials();
    count.assign(cities + 1, 0);
    for (size_t land = 0; land < landNode.size(); ++land) {
        if (owner[land] > 0) ++count[owner[land]];
        if (cityOf[land]) ownDist[land] = 0;
    }
    FloodAll();
}

void Balancer::Repair() {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    assigned = owner;
    frozen.assign(cities + 1, 0);
    conn.assign(lands, 0);
    ownDist.assign(lands, 0);
    areaVersion.assign(cities + 1, 1);
    removableVersion.assign(lands, 0);
    removableCache.assign(lands, 0);
    searchMark.assign(lands, 0);
    wayBest = {};
    offerWay = 0;
    bestWay = 0;
    int64_t assignedDistance = 0;
    std::vector<int32_t> traded, tradedDist, tradedCount;  // where the first attempt's trades stopped
    for (int attempt = 0; attempt < kRepairAttempts; ++attempt) {
        // Each attempt starts from the assignment, with the cities that an
        // earlier one could not reach frozen; attempts go on while they gain.
        const int64_t bestBefore = attempt == 0 ? std::numeric_limits<int64_t>::max() : BestSoFar().shortfall;
        owner = assigned;
        count.assign(cities + 1, 0);
        pushes.assign(cities + 1, 0);
        stuck.clear();
        for (int32_t land = 0; land < lands; ++land) {
            const int c = owner[land];
            if (c <= 0) continue;
            ++count[c];
            ownDist[land] = cityOf[land] ? 0 : Known(land, c);
        }
        FloodAll();
        if (BestSoFar().shortfall < 0) {
            // The assignment itself stands when it hangs together.
            Offer(Shortfall());
            assignedDistance = BestSoFar().distance;
            if (BestSoFar().shortfall == 0) break;
        }
        RepairRounds();
        if (attempt == 0) {
            traded = owner;
            tradedDist = ownDist;
            tradedCount = count;
        }
        if (stuck.empty() || BestSoFar().shortfall == 0 || BestSoFar().shortfall >= bestBefore) break;
        for (int c : stuck) frozen[c] = 1;
    }
    if (BestSoFar().shortfall > 0 || BestSoFar().distance * kFarTrades > assignedDistance * (kFarTrades + 1)) {
        // Areas grown from the assignment's prices: where the trades keep
        // cells cut off or had to carry cells far, these may come out
        // shorter (or keep fewer cells cut off).
        offerWay = 1;
        StartFromPotentials();
        RepairRounds();
        if (BestSoFar().shortfall > 0) {
            // Cells still cut off: the chains place what the growth left.
            const std::vector<int32_t> grown = owner, grownDist = ownDist, grownCount = count;
            if (FillFromFree()) {
                FloodAll();
                Offer(Shortfall());
            }
            // Chains that may cut cells off, the fewest first, from the
            // grown areas: where a neck lets no whole area through, this
            // leaves fewer cells cut off than handing out what is free.
            owner = grown;
            ownDist = grownDist;
            count = grownCount;
            if (BalanceCutting()) {
                Offer(Shortfall());
                PlaceCutOffAgain();
            }
            if (BestSoFar().shortfall > 0) {
                // The same chains from where the trades stopped, every city
                // free again: their areas lie nearer the assignment's.
                owner = traded;
                ownDist = tradedDist;
                count = tradedCount;
                frozen.assign(cities + 1, 0);
                FloodAll();
                offerWay = 2;
                if (BalanceCutting()) {
                    Offer(Shortfall());
                    PlaceCutOffAgain();
                }
            }
        }
    }
    const Best& best = BestSoFar();
    owner = best.owner;
    FloodAll();
    Finish(best.shortfall);
    // A hundredth of the optimum above it, counted on the main land (where
    // the areas change; the islands keep the assignment's cells).
    const int64_t bound = assignedDistance + report.optimumDistance / kFarTrades;
    if (best.shortfall > 0 || MainDistance() > bound) {
        // Cells still cut off, or the areas far above the optimum: each
        // other way's best is finished too, and every group of cities whose
        // areas cover the same cells in two of them takes its areas from
        // the one that leaves it better (one way's areas are often better
        // around one neck, another's around the next); the best so far meets
        // each other one in turn.
        std::vector<std::vector<int32_t>> finished(1, owner);
        for (int w = 0; w < static_cast<int>(wayBest.size()); ++w) {
            if (w == bestWay || wayBest[static_cast<size_t>(w)].shortfall < 0) continue;
            owner = wayBest[static_cast<size_t>(w)].owner;
            FloodAll();
            Finish(wayBest[static_cast<size_t>(w)].shortfall);
            finished.push_back(owner);
        }
        // Two at a time: the groups of two repairs are finer than those of all.
        std::vector<std::vector<int32_t>> pair(1, finished.front());
        for (size_t k = 1; k < finished.size(); ++k) {
            pair.resize(1);
            pair.push_back(finished[k]);
            TakeBestGroups(pair);
            pair.front() = owner;
        }
        FloodAll();
        if (owner != finished.front()) {
            // Where groups from different ways meet, the moves may find more.
            const int64_t mixed = Shortfall();
            Finish(mixed);
        }
        // The areas that cut the fewest cells off may lie far above the
        // optimum, where another way's lie within a hundredth of it: then
        // groups take the other way's areas, those that cost the fewest
        // cells cut off for the distance they save first, until the whole
        // lies within it (and only where it can). Areas that hang together
        // stay as they are.
        if (CountDetached() > 0 && MainDistance() > bound) {
            const std::vector<int32_t> fewest = owner;
            for (size_t k = 1; k < finished.size(); ++k) {
                pair.assign(1, owner);
                pair.push_back(finished[k]);
                TakeBestGroups(pair, bound);
                FloodAll();
                if (MainDistance() <= bound) break;
            }
            if (owner != fewest) Finish(Shortfall());
        }
    }
    RescueHopeless();
    report.detachedCells = CountDetached();
}

// The moves that keep counts, on areas that every city holds its quota of:
// the pair trades and rings, then the rings and paths that move cut-off cells
// nearer. Each step is taken back where it leaves the shortfall above what
// it found (the trades and rings keep whole land, but not which cells a
// city's villages could stand on); shortfall is that of the areas as they
// come. Right after FloodAll, and leaves it so.
void Balancer::Finish(int64_t shortfall) {
    auto guarded = [&](int64_t limit, auto step) {
        const std::vector<int32_t> before = owner;
        step();
        FloodAll();
        if (Shortfall() > limit) {
            owner = before;
            FloodAll();
        }
        return Shortfall();
    };
    int64_t now = guarded(shortfall, [&] {
        Polish();
        ShortenByCycles();
    });
    now = guarded(now, [&] { MoveCutOffByRings(); });
    guarded(now, [&] { MoveCutOffAlongAreas(); });
}

// Per city, what Shortfall counts of it (its cut-off cells included) and the
// distance sum of its main-land cells. Right after FloodAll.
void Balancer::CityScores(std::vector<int64_t>& shortOut, std::vector<int64_t>& distanceOut) {
    std::vector<uint8_t> shortOf;
    CityShortfalls(shortOf);
    shortOut.assign(cities + 1, 0);
    for (int c = 1; c <= cities; ++c)
        shortOut[c] = ((shortOf[c] & kHopeless) ? kHopelessWeight : 0) + ((shortOf[c] & kCrowded) ? kCrowdedWeight : 0);
    for (size_t land = 0; land < landNode.size(); ++land)
        if (onMain[land] && owner[land] > 0 && !conn[land]) ++shortOut[owner[land]];
    CityDistances(distanceOut);
}

// The areas of several finished repairs (the first the best as a whole),
// each giving every city its quota: the cities fall into groups whose areas
// cover the same cells in every one of them (a cell's owners in all of them
// are in one group), and each group takes its areas from the repair that
// leaves it the least shortfall, then the least distance, the first on a tie.
// Into owner.
void Balancer::TakeBestGroups(const std::vector<std::vector<int32_t>>& finished, int64_t bound) {
    std::vector<int32_t> group(cities + 1);
    for (int c = 0; c <= cities; ++c) group[c] = c;
    auto find = [&](int c) {
        while (group[c] != c) {
            group[c] = group[group[c]];
            c = group[c];
        }
        return c;
    };
    // A cell free in any of them ties its owners to group 0, which keeps
    // the first one's areas.
    for (size_t land = 0; land < landNode.size(); ++land) {
        const int first = std::max(finished.front()[land], 0);
        for (size_t k = 1; k < finished.size(); ++k) {
            const int a = find(first), b = find(std::max(finished[k][land], 0));
            if (a != b) group[std::max(a, b)] = std::min(a, b);
        }
    }
    std::vector<std::vector<int64_t>> shortOf(finished.size()), distanceOf(finished.size());
    for (size_t k = 0; k < finished.size(); ++k) {
        owner = finished[k];
        FloodAll();
        CityScores(shortOf[k], distanceOf[k]);
    }
    std::vector<int64_t> groupShort(static_cast<size_t>(cities + 1) * finished.size(), 0);
    std::vector<int64_t> groupDistance(groupShort.size(), 0);
    for (int c = 1; c <= cities; ++c) {
        const size_t g = static_cast<size_t>(find(c)) * finished.size();
        for (size_t k = 0; k < finished.size(); ++k) {
            groupShort[g + k] += shortOf[k][c];
            groupDistance[g + k] += distanceOf[k][c];
        }
    }
    std::vector<int32_t> from(cities + 1, 0);  // per group: the repair it takes its areas from
    int64_t total = groupDistance[0];  // group 0 keeps the first one's areas
    for (int c = 1; c <= cities; ++c) {
        if (find(c) != c) continue;  // group 0 among them
        const size_t g = static_cast<size_t>(c) * finished.size();
        size_t pick = 0;
        for (size_t k = 1; k < finished.size(); ++k)
            if (groupShort[g + k] < groupShort[g + pick] ||
                (groupShort[g + k] == groupShort[g + pick] && groupDistance[g + k] < groupDistance[g + pick]))
                pick = k;
        from[c] = static_cast<int32_t>(pick);
        total += groupDistance[g + pick];
    }
    if (bound >= 0 && total > bound && finished.size() == 2) {
        // Over the bound: groups whose other areas are shorter, with no more
        // cities that Place Villages would refuse or that are crowded (only
        // more cells cut off), take those instead, the most distance saved
        // per cell cut off first, where that brings the whole within it.
        struct Switch {
            int64_t saved, cut;
            int32_t group;
        };
        std::vector<Switch> switches;
        int64_t reachable = total;
        for (int c = 1; c <= cities; ++c) {
            if (find(c) != c) continue;
            const size_t g = static_cast<size_t>(c) * 2;
            const size_t now = static_cast<size_t>(from[c]), other = 1 - now;
            const int64_t saved = groupDistance[g + now] - groupDistance[g + other];
            const int64_t cut = groupShort[g + other] - groupShort[g + now];
            if (saved <= 0 || cut >= kCrowdedWeight || groupShort[g + other] / kCrowdedWeight >
                                                           groupShort[g + now] / kCrowdedWeight)
                continue;
            switches.push_back(Switch{saved, std::max<int64_t>(cut, 0), c});
            reachable -= saved;
        }
        if (reachable <= bound) {
            std::sort(switches.begin(), switches.end(), [](const Switch& a, const Switch& b) {
                // a.cut / a.saved < b.cut / b.saved, then by group
                const double l = static_cast<double>(a.cut) * static_cast<double>(b.saved);
                const double r = static_cast<double>(b.cut) * static_cast<double>(a.saved);
                return l != r ? l < r : a.group < b.group;
            });
            for (const Switch& s : switches) {
                if (total <= bound) break;
                from[s.group] = 1 - from[s.group];
                total -= s.saved;
            }
        }
    }
    owner = finished.front();
    for (size_t land = 0; land < landNode.size(); ++land) {
        const int first = finished.front()[land];
        if (first <= 0) continue;  // free: group 0
        const int k = from[find(first)];
        if (k > 0) owner[land] = finished[static_cast<size_t>(k)][land];
    }
}

// A city that Place Villages would refuse (too little Land that hangs
// together with it) takes pieces of touching areas, one at a time: a cell it
// touches and whatever of that area hangs on the cell alone. It pays with as
// many of its cells that do not hang together with it, those that join the
// other area first, then the nearest to the other city. Each step takes the
// best piece by the measure below, where it improves on the areas before,
// and the steps for a city are kept only where they lower the shortfall in
// the end. Right after FloodAll.
void Balancer::RescueHopeless() {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    int64_t shortfall = Shortfall();
    if (shortfall < kHopelessWeight) return;
    const int villages = std::max(calc.map->villPerCity, 0);
    std::vector<uint8_t> flags;
    std::vector<int32_t> plain, candidates, piece, before;
    std::vector<std::pair<int64_t, int32_t>> loose;
    std::vector<std::pair<int32_t, int32_t>> changed;  // (cell, owner before)
    // How far from good: the cities Place Villages would refuse, the Land
    // they lack, the rest of the shortfall (a crowded city may still take
    // its villages), then how little land hangs together with city h (more
    // of it may reach Land beyond).
    auto measure = [&](int h) {
        CityShortfalls(flags, &plain);
        int64_t refused = 0, lacking = 0, crowded = 0;
        for (int c = 1; c <= cities; ++c) {
            if (flags[c] & kHopeless) {
                ++refused;
                lacking += villages - plain[c];
            }
            crowded += (flags[c] & kCrowded) != 0;
        }
        return std::make_tuple(refused, lacking, crowded * kCrowdedWeight + CountDetached(), -connCount[h]);
    };
    // The piece that city h would take with the cell (searched up to a
    // quota's cells: h could not pay for more), and what h could pay with,
    // in order.
    auto gather = [&](int h, int cell) {
        const int x = owner[cell];
        HangingOn(cell, static_cast<size_t>(quota), piece);
        piece.push_back(cell);
        loose.clear();
        for (int32_t land = 0; land < lands; ++land) {
            if (owner[land] != h || conn[land]) continue;
            bool joins = false;
            ForEachLink(land, [&](int n, int) { joins = joins || (owner[n] == x && conn[n]); });
            loose.emplace_back((joins ? 0 : int64_t{1} << 40) + StraightLine(x, land), land);
        }
        std::sort(loose.begin(), loose.end());
    };
    // Hands the piece to h and as many of its loose cells to the piece's
    // city; false where h cannot pay.
    auto apply = [&](int h, int x) {
        if (loose.size() < piece.size()) return false;
        changed.clear();
        for (int32_t l : piece) {
            changed.emplace_back(l, owner[l]);
            owner[l] = h;
        }
        for (size_t i = 0; i < piece.size(); ++i) {
            changed.emplace_back(loose[i].second, owner[loose[i].second]);
            owner[loose[i].second] = x;
        }
        FloodAll();
        return true;
    };
    // Each try floods and measures the whole land: a budget by its size,
    // against maps where many cities lack Land that no piece can give.
    int64_t tries = std::max<int64_t>(kRescueTries, kRescueWork / std::max(lands, 1));
    CityShortfalls(flags);
    const std::vector<uint8_t> hopeless = flags;
    for (int h = 1; h <= cities; ++h) {
        if (!(hopeless[h] & kHopeless)) continue;
        auto now = measure(h);
        if (!(flags[h] & kHopeless)) continue;
        before = owner;
        for (int step = 0; step < kRescueSteps && (flags[h] & kHopeless); ++step) {
            candidates.clear();
            for (int32_t land = 0; land < lands; ++land) {
                if (owner[land] != h || !conn[land]) continue;
                ForEachLink(land, [&](int n, int) {
                    if (owner[n] > 0 && owner[n] != h && conn[n] && !cityOf[n]) candidates.push_back(n);
                });
            }
            std::sort(candidates.begin(), candidates.end());
            candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
            int bestCell = -1;
            auto best = now;
            for (int32_t cell : candidates) {
                if (tries-- <= 0) break;
                gather(h, cell);
                if (!apply(h, owner[cell])) continue;
                const auto after = measure(h);
                for (auto [l, o] : changed) owner[l] = o;
                FloodAll();
                if (after < best) {
                    best = after;
                    bestCell = cell;
                }
            }
            if (bestCell < 0) break;
            gather(h, bestCell);
            apply(h, owner[bestCell]);
            now = measure(h);
        }
        const int64_t after = Shortfall();
        if (after < shortfall) {
            shortfall = after;
        } else {
            owner.swap(before);
            FloodAll();
        }
    }
}

// Swaps that shorten the areas: two touching areas trade a border cell each
// where both cells end nearer to their new city than the pair was to the
// old one, each leaving an area that stays whole and joining the other's
// connected part. Counts, cut-off cells and connectivity stay as they are.
void Balancer::Polish() {
    struct Offer {
        int64_t gain;
        int32_t land;
    };
    std::vector<HandOver> handOvers;
    std::vector<int64_t> keys;
    for (int pass = 0; pass < kPolishPasses; ++pass) {
        // The best cell each area could hand to each touching area.
        CheapestHandOvers(handOvers);
        std::unordered_map<int64_t, Offer> offers;
        for (const HandOver& h : handOvers) offers[int64_t{h.from} * (cities + 1) + h.to] = Offer{-h.cost, h.land};
        keys.clear();
        for (const auto& [key, offer] : offers) keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        int swaps = 0;
        for (int64_t key : keys) {
            const int a = static_cast<int>(key / (cities + 1)), b = static_cast<int>(key % (cities + 1));
            if (a > b) continue;  // each pair once
            auto back = offers.find(int64_t{b} * (cities + 1) + a);
            if (back == offers.end()) continue;
            const Offer there = offers[key], here = back->second;
            if (there.gain + here.gain <= 0) continue;
            // Re-checked against the swaps made since the offers were taken.
            const int la = there.land, lb = here.land;
            if (owner[la] != a || owner[lb] != b || !Removable(la)) continue;
            if (!JoinsArea(la, b)) continue;
            const int32_t oldDistA = ownDist[la];
            Move(la, b);
            if (!Removable(lb) || !JoinsArea(lb, a)) {
                Move(la, a);
                ownDist[la] = oldDistA;
                continue;
            }
            Move(lb, a);
            ++swaps;
        }
        if (swaps == 0) break;
    }
}

// For every area and every area it touches, the cheapest connected border
// cell that can leave it and join the other's connected part, by the true
// path distances it adds (the bounds through neighbours would promise gains
// that are not there); the first of equal ones. Right after FloodAll.
void Balancer::CheapestHandOvers(std::vector<HandOver>& out) {
    out.clear();
    std::unordered_map<int64_t, size_t> index;  // from * (cities + 1) + to -> out
    for (int32_t land = 0; land < static_cast<int32_t>(landNode.size()); ++land) {
        const int a = owner[land];
        if (!onMain[land] || a <= 0 || !conn[land] || cityOf[land]) continue;
        const int from = Known(land, a);
        if (from < 0) continue;
        bool tested = false, removable = false;
        ForEachLink(land, [&](int n, int) {
            const int b = owner[n];
            if (b <= 0 || b == a || !conn[n]) return;
            const int to = Known(land, b);
            if (to < 0) return;
            const int64_t cost = int64_t{to} - from;
            const int64_t key = int64_t{a} * (cities + 1) + b;
            auto it = index.find(key);
            if (it != index.end() && out[it->second].cost <= cost) return;
            if (!tested) {
                removable = Removable(land);
                tested = true;
            }
            if (!removable) return;
            if (it != index.end()) {
                out[it->second].cost = cost;
                out[it->second].land = land;
            } else {
                index.emplace(key, out.size());
                out.push_back(HandOver{a, b, cost, land});
            }
        });
    }
}

// Whether the cell touches the connected part of the city's area.
bool Balancer::JoinsArea(int land, int city) const {
    bool t = false;
    ForEachLink(land, [&](int n, int) { t |= owner[n] == city && conn[n]; });
    return t;
}

// The negative cycles of a graph (nodes 1..nodes-1, node 0 never on an
// edge; edges by index), by Bellman-Ford from every node at once: a cycle of
// the predecessor links is a negative one, and such cycles never share a
// node. Each ring lists its edges in order.
void NegativeRings(int nodes, const std::vector<HandOver>& edges, std::vector<std::vector<int32_t>>& rings) {
    rings.clear();
    std::vector<int64_t> dist(nodes, 0);
    std::vector<int32_t> pred(nodes, -1), predEdge(nodes, -1), seen(nodes, 0);
    std::vector<int32_t> ring;
    for (int pass = 0; pass < nodes && rings.empty(); ++pass) {
        bool relaxed = false;
        for (size_t e = 0; e < edges.size(); ++e) {
            const HandOver& edge = edges[e];
            if (dist[edge.from] + edge.cost < dist[edge.to]) {
                dist[edge.to] = dist[edge.from] + edge.cost;
                pred[edge.to] = edge.from;
                predEdge[edge.to] = static_cast<int32_t>(e);
                relaxed = true;
            }
        }
        if (!relaxed) break;
        std::fill(seen.begin(), seen.end(), 0);
        for (int start = 1; start < nodes; ++start) {
            int c = start;
            while (c > 0 && seen[c] == 0) {
                seen[c] = start;
                c = pred[c];
            }
            if (c <= 0 || seen[c] != start) continue;
            ring.clear();
            int r = c;
            do {
                ring.push_back(predEdge[r]);
                r = pred[r];
            } while (r != c);
            std::reverse(ring.begin(), ring.end());
            rings.push_back(ring);
        }
    }
}

// Rings of areas that shorten the whole: each area of the ring hands a
// border cell to the next one, so every count stays, where the distances
// added and saved sum to less than nothing (true path distances only).
// The rings are the negative cycles of a graph whose nodes are the cities
// and whose edges are the cheapest hand-overs; a pair trade is a ring of
// two. Each cell moves only where it leaves its area whole and joins the
// next one's connected part, checked as the ring's cells move; a ring that
// fails a check goes back.
void Balancer::ShortenByCycles() {
    std::vector<HandOver> edges;
    for (int round = 0; round < kCycleRounds; ++round) {
        Tell(round + 1, 0);
        CheapestHandOvers(edges);
        std::vector<std::vector<int32_t>> rings;
        NegativeRings(cities + 1, edges, rings);
        if (rings.empty()) break;
        int movedRings = 0;
        for (const std::vector<int32_t>& cycle : rings) {
            std::vector<std::pair<int32_t, int32_t>> done;  // land, its old distance
            bool ok = true;
            for (int32_t e : cycle) {
                const HandOver& edge = edges[e];
                if (owner[edge.land] != edge.from || !Removable(edge.land) || !JoinsArea(edge.land, edge.to)) {
                    ok = false;
                    break;
                }
                done.emplace_back(edge.land, ownDist[edge.land]);
                Move(edge.land, edge.to);
            }
            if (!ok) {
                for (size_t k = done.size(); k-- > 0;) {
                    const HandOver& edge = edges[cycle[k]];
                    Move(edge.land, edge.from);
                    ownDist[edge.land] = done[k].second;
                }
                continue;
            }
            ++movedRings;
        }
        if (movedRings == 0) break;
    }
}

// The true distance of every cut-off cell from its city (-1 elsewhere): the
// assignment's where it knows one, else a search from the city.
void Balancer::CutOffDistances(std::vector<int32_t>& exact) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    exact.assign(lands, -1);
    std::vector<int32_t> unknown(cities + 1, 0);
    bool searches = false;
    for (int32_t land = 0; land < lands; ++land) {
        const int c = owner[land];
        if (!onMain[land] || c <= 0 || conn[land] || cityOf[land]) continue;
        exact[land] = Known(land, c);
        if (exact[land] < 0) {
            ++unknown[c];
            searches = true;
        }
    }
    if (!searches) return;
    SearchUnknown(
        unknown,
        [&](int land, int c) { return owner[land] == c && !conn[land] && !cityOf[land] && exact[land] < 0; },
        [&](int land, int32_t d) { exact[land] = d; });
}

// Flags as connected the city's cut-off cells that a cell it took has joined
// to its area again (moves keep a connected part whole, so the flags only
// ever lag that way).
void Balancer::JoinPieces(int city, std::vector<int32_t>* joinedOut) {
    ++searchStamp;
    std::vector<int32_t> queue(1, cityLand[city]);
    searchMark[cityLand[city]] = searchStamp;
    bool joined = false;
    while (!queue.empty()) {
        const int land = queue.back();
        queue.pop_back();
        ForEachLink(land, [&](int n, int) {
            if (owner[n] != city || searchMark[n] == searchStamp) return;
            searchMark[n] = searchStamp;
            if (!conn[n]) {
                conn[n] = 1;
                ++connCount[city];
                joined = true;
                if (joinedOut) joinedOut->push_back(n);
            }
            queue.push_back(n);
        });
    }
    if (joined) ++areaVersion[city];
}

// Rings that bring cut-off cells nearer their cities. Each city of a ring
// hands one cell on to the next and takes one from the last, so every count
// stays: a border cell that leaves its area whole, or a cut-off cell; the
// taker joins it to its area or, where the taker is nearer to it than its
// owner (or holds cells cut off farther away), keeps it cut off. A ring is
// kept where the true distances it adds and saves sum to less than nothing,
// and where it leaves no more cells cut off than it found: a city's nodes
// say whether the ring owes a cell there, so that a ring that cuts a whole
// cell off must join a cut-off one before it closes, and whether a tight
// city took a cell that stays cut off, which it may pay for only with a
// cut-off cell. A cut-off cell that joins counts for more than any
// distance, and a whole cell more for a city that Shortfall counts for more
// than any number of cut-off cells.
void Balancer::MoveCutOffByRings() {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    // A node: its city, whether the ring owes a cell there, and whether a
    // tight city took a cell that stays cut off (it hands on only such a one).
    auto node = [](int city, bool owing, bool tookCutOff) {
        return 4 * city + (tookCutOff ? 2 : 0) + (owing ? 1 : 0);
    };
    std::vector<int32_t> exact;
    std::vector<HandOver> edges;
    std::vector<int32_t> edgeTo;  // per edge: the cell's true distance from its taker
    std::vector<uint8_t> edgeCut;  // per edge: 1 the cell was cut off when the edge was made, 2 it joins its taker
    std::vector<uint8_t> shortOf;  // per city: what Shortfall counts of it, at the round's start
    std::vector<int32_t> connBefore;  // per edge of a ring: its giver's connected cells before it
    std::vector<std::vector<int32_t>> rings;
    const int nodes = 4 * (cities + 1);
    // A giver's cheapest hand-over so far to each taker node, by which of
    // its own nodes hands it: pending[4 * taker node + giver's variant].
    struct Pending {
        int64_t stamp;  // which giver's pass wrote it
        int64_t cost;
        int32_t land, toDist;
        bool joins;
    };
    std::vector<Pending> pending(static_cast<size_t>(4 * nodes), Pending{0, 0, 0, 0, false});
    std::vector<int32_t> touched;
    std::vector<uint8_t> ringCity(cities + 1);  // cities of the rings moved in this round
    int64_t pendingStamp = 0;
    std::vector<int32_t> cellStart(cities + 2), fillAt(cities + 2), cellList;
    // The cities with cells cut off may take a cut-off cell anywhere nearer
    // than their farthest cut-off one: each such cell's true distance from
    // them, found once (distances do not depend on who owns what). The
    // cut-off cells' own distances start true and stay so (each ring sets
    // those of its cells).
    std::vector<std::vector<Near>> takers(lands);
    std::vector<uint8_t> distTrue(lands, 0);  // ownDist is the true distance from the owner
    {
        CutOffDistances(exact);
        std::vector<int32_t> reach(cities + 1, -1);
        for (int32_t land = 0; land < lands; ++land) {
            if (exact[land] < 0) continue;
            ownDist[land] = exact[land];
            distTrue[land] = 1;
            reach[owner[land]] = std::max(reach[owner[land]], exact[land]);
        }
        const auto steps = calc.NodeSteps();
        distanceSearch.Prepare(calc.SlotCount());
        for (int c = 1; c <= cities; ++c) {
            if (reach[c] < 0) continue;
            distanceSearch.Start(slots[Node(cityLand[c])], 0);
            distanceSearch.Run(reach[c], steps, [&](int32_t slot, int32_t d) {
                const int land = landOfSlot[static_cast<size_t>(slot)];
                if (land >= 0 && onMain[land] && !cityOf[land]) takers[land].push_back(Near{c, d});
                return true;
            });
        }
    }
    // Any city nearer to a cut-off cell than its owner may take it: the
    // nearest few such cities of each cell cut off, found once per cell.
    std::vector<uint8_t> takersSearched(lands, 0);
    auto searchNearer = [&]() {
        const auto steps = calc.NodeSteps();
        distanceSearch.Prepare(calc.SlotCount());
        for (int32_t land = 0; land < lands; ++land) {
            if (!onMain[land] || owner[land] <= 0 || conn[land] || cityOf[land] || takersSearched[land]) continue;
            if (!distTrue[land]) continue;
            takersSearched[land] = 1;
            std::vector<Near>& list = takers[land];
            int found = 0;
            distanceSearch.Start(slots[Node(land)], 0);
            distanceSearch.Run(ownDist[land], steps, [&](int32_t slot, int32_t d) {
                const int at = landOfSlot[static_cast<size_t>(slot)];
                if (at < 0 || !cityOf[at] || cityOf[at] == owner[land] || d >= ownDist[land]) return true;
                const int c = cityOf[at];
                if (std::none_of(list.begin(), list.end(), [c](const Near& n) { return n.city == c; }))
                    list.push_back(Near{c, d});
                return ++found < kNearerTakers;
            });
        }
    };
    bool basinSought = false;
    for (int round = 0; round < kCycleRounds; ++round) {
        Tell(round + 1, 0);  // the progress window goes on, and a cancel is heard
        if (round > 0) FloodAll();  // a ring may join cut-off cells that no flag shows yet
        bool any = false;
        for (int32_t land = 0; land < lands && !any; ++land)
            any = onMain[land] && owner[land] > 0 && !conn[land] && !cityOf[land];
        if (!any) return;
        searchNearer();
        CityShortfalls(shortOf);
        edges.clear();
        edgeTo.clear();
        edgeCut.clear();
        // The cells by owner, so that each giver's cheapest hand-over to
        // each taker comes from one pass over its cells.
        std::fill(cellStart.begin(), cellStart.end(), 0);
        for (int32_t land = 0; land < lands; ++land)
            if (onMain[land] && owner[land] > 0 && !cityOf[land]) ++cellStart[owner[land] + 1];
        for (int c = 1; c <= cities; ++c) cellStart[c + 1] += cellStart[c];
        cellList.resize(static_cast<size_t>(cellStart[cities + 1]));
        std::copy(cellStart.begin(), cellStart.end(), fillAt.begin());
        for (int32_t land = 0; land < lands; ++land)
            if (onMain[land] && owner[land] > 0 && !cityOf[land]) cellList[fillAt[owner[land]]++] = land;
        for (int a = 1; a <= cities; ++a) {
            touched.clear();
            const int64_t stamp = ++pendingStamp;
            auto offer = [&](int part, int to, int64_t cost, int land, int toDist, bool joins) {
                Pending& p = pending[static_cast<size_t>(4 * to + part)];
                if (p.stamp != stamp) {
                    p = Pending{stamp, cost, land, toDist, joins};
                    touched.push_back(4 * to + part);
                } else if (cost < p.cost) {
                    p.cost = cost;
                    p.land = land;
                    p.toDist = toDist;
                    p.joins = joins;
                }
            };
            for (int32_t k = cellStart[a]; k < cellStart[a + 1]; ++k) {
                const int land = cellList[static_cast<size_t>(k)];
                const bool cutOff = !conn[land];
                const int from = cutOff ? (distTrue[land] ? ownDist[land] : -1) : Known(land, a);
                if (from < 0) continue;
                int tested = -1;  // whether a whole cell may leave its area, once asked
                const bool tightA = (shortOf[a] & kTight) != 0;
                auto hand = [&](int b, bool joins, int to) {
                    int64_t cost = int64_t{to} - from;
                    if (joins && (shortOf[b] & (kHopeless | kCrowded))) cost -= kShortWeight;
                    if (!cutOff && (shortOf[a] & (kHopeless | kCrowded))) cost += kShortWeight;
                    const bool tightB = (shortOf[b] & kTight) != 0;
                    if (cutOff) {
                        // Joining an area pays off any owing; staying cut off
                        // carries it on.
                        const int64_t c = joins ? cost - kJoinWeight : cost;
                        for (int variant = 0; variant < (tightA ? 4 : 2); ++variant) {
                            const bool owing = (variant & 1) != 0;
                            offer(variant, joins ? node(b, false, false) : node(b, owing, tightB), c, land, to, joins);
                        }
                        return;
                    }
                    if (tested < 0) tested = Removable(land) ? 1 : 0;
                    if (!tested) return;
                    if (joins) {
                        offer(0, node(b, false, false), cost, land, to, true);
                        offer(1, node(b, true, false), cost, land, to, true);
                    } else {
                        // One cell more cut off: owed.
                        offer(0, node(b, true, tightB), cost + kJoinWeight, land, to, false);
                    }
                };
                int joined[8], joinedCount = 0;  // the areas whose connected part the cell touches
                ForEachLink(land, [&](int n, int) {
                    const int b = owner[n];
                    if (b <= 0 || b == a || !conn[n]) return;
                    joined[joinedCount++] = b;
                    const int to = Known(land, b);
                    if (to >= 0) hand(b, true, to);
                });
                for (const Near& n : takers[land]) {
                    if (n.city == a) continue;
                    if (std::find(joined, joined + joinedCount, n.city) != joined + joinedCount) continue;
                    hand(n.city, false, n.dist);
                }
            }
            for (int32_t t : touched) {
                const Pending& p = pending[static_cast<size_t>(t)];
                edges.push_back(HandOver{4 * a + (t & 3), t / 4, p.cost, p.land});
                edgeTo.push_back(p.toDist);
                edgeCut.push_back(static_cast<uint8_t>((conn[p.land] ? 0 : 1) | (p.joins ? 2 : 0)));
            }
        }
        // A ring whose cell cannot move as it comes goes back, and its
        // edge leaves the graph for the round: the next rings go round it.
        // A ring that moves leaves its cities' edges stale, and they leave
        // the graph too; the other areas' edges still hold, so the round
        // looks for more rings among them.
        int movedRings = 0;
        std::fill(ringCity.begin(), ringCity.end(), 0);
        for (int search = 0; search < kCutOffRingSearches; ++search) {
            NegativeRings(nodes, edges, rings);
            if (rings.empty()) break;
            for (const std::vector<int32_t>& cycle : rings) {
                struct Done {
                    int32_t land, from, dist;
                    uint8_t conn, distTrue;
                };
                std::vector<Done> done;
                std::vector<int32_t> joinedNow;  // cut-off cells that the ring's cells joined, as it went
                int failed = -1;
                connBefore.clear();
                for (int32_t e : cycle) connBefore.push_back(connCount[edges[e].from / 4]);
                for (int32_t e : cycle) {
                    const HandOver& edge = edges[e];
                    const int a = edge.from / 4, b = edge.to / 4;
                    const bool joins = (edgeCut[static_cast<size_t>(e)] & 2) != 0;
                    const int land = edge.land;
                    // The cell must still be as the edge found it: cut off or
                    // whole, joining its taker's area or not.
                    const bool wasCut = (edgeCut[static_cast<size_t>(e)] & 1) != 0;
                    if (wasCut && !conn[land] && owner[land] == a) JoinPieces(a, &joinedNow);  // is it still cut off?
                    if (owner[land] != a || wasCut == (conn[land] != 0) || (conn[land] && !Removable(land)) ||
                        (joins && !JoinsArea(land, b))) {
                        failed = e;
                        break;
                    }
                    done.push_back(Done{land, a, ownDist[land], conn[land], distTrue[land]});
                    const bool joined = joins || JoinsArea(land, b);  // a cell meant to stay cut off may join
                    Move(land, b);
                    ownDist[land] = edgeTo[static_cast<size_t>(e)];
                    distTrue[land] = 1;
                    if (!joined) {
                        conn[land] = 0;
                        --connCount[b];
                    }
                }
                // A city that gave up a whole cell for a cut-off one keeps
                // room for its villages.
                for (size_t k = 0; k < cycle.size() && failed < 0; ++k) {
                    const int a = edges[cycle[k]].from / 4;
                    if (connCount[a] < std::min(connBefore[k], crowdedBelow)) failed = cycle[k];
                }
                if (failed >= 0) {
                    for (size_t k = done.size(); k-- > 0;) {
                        const Done& d = done[k];
                        Move(d.land, d.from);
                        if (!d.conn) {
                            conn[d.land] = 0;
                            --connCount[d.from];
                        }
                        ownDist[d.land] = d.dist;
                        distTrue[d.land] = d.distTrue;
                    }
                    // What the ring's cells had joined is cut off again.
                    for (int32_t land : joinedNow) {
                        conn[land] = 0;
                        --connCount[owner[land]];
                        ++areaVersion[owner[land]];
                    }
                    edges[failed].cost = kInfinite;
                    continue;
                }
                ++movedRings;
                for (int32_t e : cycle) {
                    ringCity[edges[e].from / 4] = 1;
                    JoinPieces(edges[e].from / 4);
                }
            }
            for (HandOver& edge : edges)
                if (ringCity[edge.from / 4] || ringCity[edge.to / 4]) edge.cost = kInfinite;
        }
        if (movedRings > 0) {
            basinSought = false;
            continue;
        }
        // No ring is left among the takers found so far. A city whose
        // cut-off cells lie behind a neck can pass them only to cities that
        // can hand it a whole cell in return, which lie behind the same neck
        // and, where the land beyond is wide, are not among the nearest
        // cities of those cells: such cities are sought, and the rounds go
        // on where they add any taker (and again once those rings stall).
        if (basinSought) return;
        basinSought = true;
        if (!AddBasinTakers(edges, edgeCut, takers)) return;
    }
}

// For every city with cut-off cells, the cities that the round's hand-overs
// of whole cells let hand it a cell (through others), nearest to its
// cut-off cells first: each becomes a taker of those cells that lie nearer
// to it than to their owner, at its true distance. Answers whether any
// taker was added.
bool Balancer::AddBasinTakers(const std::vector<HandOver>& edges, const std::vector<uint8_t>& edgeCut,
                              std::vector<std::vector<Near>>& takers) {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    std::vector<std::vector<int32_t>> into(cities + 1);  // per city: the cities that hand it a whole cell
    for (size_t e = 0; e < edges.size(); ++e) {
        if (edges[e].cost >= kInfinite || (edgeCut[e] & 1) || !(edgeCut[e] & 2)) continue;
        into[edges[e].to / 4].push_back(edges[e].from / 4);
    }
    std::vector<std::vector<int32_t>> cutOff(cities + 1);
    for (int32_t land = 0; land < lands; ++land)
        if (onMain[land] && owner[land] > 0 && !conn[land] && !cityOf[land]) cutOff[owner[land]].push_back(land);
    std::vector<uint32_t> basin(cities + 1, 0);
    uint32_t stamp = 0;
    std::vector<int32_t> queue, found;
    const auto steps = calc.NodeSteps();
    bool added = false;
    for (int f = 1; f <= cities; ++f) {
        if (cutOff[f].empty()) continue;
        ++stamp;
        basin[f] = stamp;
        queue.assign(1, f);
        while (!queue.empty()) {
            const int c = queue.back();
            queue.pop_back();
            for (int g : into[c])
                if (basin[g] != stamp) {
                    basin[g] = stamp;
                    queue.push_back(g);
                }
        }
        int farthest = 0;
        for (int32_t land : cutOff[f]) farthest = std::max(farthest, ownDist[land]);
        // The basin's cities in the order a search from the cut-off cells
        // meets them, with room to give up a whole cell.
        found.clear();
        distanceSearch.Prepare(calc.SlotCount());
        for (int32_t land : cutOff[f]) distanceSearch.Start(slots[Node(land)], 0);
        distanceSearch.Run(farthest, steps, [&](int32_t slot, int32_t) {
            const int at = landOfSlot[static_cast<size_t>(slot)];
            if (at < 0) return true;
            const int c = cityOf[at];
            if (c && c != f && basin[c] == stamp && connCount[c] > crowdedBelow) found.push_back(c);
            return static_cast<int>(found.size()) < kBasinTakers;
        });
        for (int t : found) {
            distanceSearch.Prepare(calc.SlotCount());
            distanceSearch.Start(slots[Node(cityLand[t])], 0);
            distanceSearch.Run(farthest, steps, [&](int32_t slot, int32_t d) {
                const int land = landOfSlot[static_cast<size_t>(slot)];
                if (land < 0 || owner[land] != f || conn[land] || d >= ownDist[land]) return true;
                std::vector<Near>& list = takers[land];
                if (std::none_of(list.begin(), list.end(), [t](const Near& n) { return n.city == t; })) {
                    list.push_back(Near{t, d});
                    added = true;
                }
                return true;
            });
        }
    }
    return added;
}

// Paths that carry a cut-off cell across whole areas towards its city. The
// first area of a path takes the cell (which touches its connected part)
// and pays with one of its own cells that can leave it whole; the owner
// holds that one instead, cut off, and the next area takes it in turn. The
// path ends where the owner's cell lies nearer, or joins its area. Every
// count stays, and every area but the owner's stays whole. Unlike a ring, a
// path needs no hand-over between the areas it passes: a long thin area
// takes the cell at one end and pays at the other. A path is kept where the
// distances it adds and saves sum to less than nothing and the shortfall
// stays as it was. Each pass searches once per city with cut-off cells,
// from all of them at once, and moves the best paths that share no area.
void Balancer::MoveCutOffAlongAreas() {
    const int32_t lands = static_cast<int32_t>(landNode.size());
    std::vector<int32_t> exact;
    std::vector<int32_t> fromOwner(lands, -1);  // true distance from the owner searched from
    std::vector<int32_t> reached;
    std::vector<int64_t> label(lands, kInfinite);
    struct Entry {
        int32_t land, area, pred;  // the cell, the area that paid with it, the entry it came from
        int64_t label;
    };
    std::vector<Entry> entries;
    std::vector<int32_t> bestEntry(lands, -1);
    std::vector<uint8_t> start(lands, 0);
    std::vector<std::vector<int32_t>> spare(cities + 1);  // per area: cells that may leave it whole
    std::vector<uint8_t> usedArea(cities + 1, 0);
    std::vector<std::vector<int32_t>> cellsOf;
    auto listSpare = [&](int c) {
        spare[c].clear();
        for (int32_t land : cellsOf[c])
            if (owner[land] == c && conn[land] && !cityOf[land] && Known(land, c) >= 0 && Removable(land))
                spare[c].push_back(land);
    };
    for (int pass = 0; pass < kPathPasses; ++pass) {
        Tell(pass + 1, 0);
        FloodAll();
        CutOffDistances(exact);
        std::vector<int32_t> reach(cities + 1, -1);
        bool any = false;
        for (int32_t land = 0; land < lands; ++land)
            if (exact[land] >= 0) {
                reach[owner[land]] = std::max(reach[owner[land]], exact[land]);
                any = true;
            }
        if (!any) return;
        cellsOf.assign(cities + 1, {});
        for (int32_t land = 0; land < lands; ++land)
            if (onMain[land] && owner[land] > 0) cellsOf[owner[land]].push_back(land);
        for (int c = 1; c <= cities; ++c) listSpare(c);
        std::fill(usedArea.begin(), usedArea.end(), 0);
        int moved = 0;
        const auto steps = calc.NodeSteps();
        for (int f = 1; f <= cities; ++f) {
            if (reach[f] < 0 || usedArea[f]) continue;
            // Where the owner's own distances are known: within its farthest
            // cut-off cell.
            reached.clear();
            distanceSearch.Prepare(calc.SlotCount());
            distanceSearch.Start(slots[Node(cityLand[f])], 0);
            distanceSearch.Run(reach[f], steps, [&](int32_t slot, int32_t d) {
                const int land = landOfSlot[static_cast<size_t>(slot)];
                if (land >= 0 && onMain[land]) {
                    fromOwner[land] = d;
                    reached.push_back(land);
                }
                return true;
            });
            // Every path at once, from each cut-off cell at its own distance
            // saved, one area more per layer: labels may fall on the way (an
            // area that takes a near cell and pays with a far one gains), and
            // each entry keeps the entry it came from, so that every path
            // read back is one that the search walked.
            entries.clear();
            for (int32_t land : cellsOf[f]) {
                if (owner[land] != f || conn[land] || cityOf[land] || exact[land] < 0 || fromOwner[land] < 0) continue;
                label[land] = -int64_t{exact[land]};
                start[land] = 1;
                bestEntry[land] = static_cast<int32_t>(entries.size());
                entries.push_back(Entry{land, 0, -1, label[land]});
            }
            size_t layerBegin = 0;
            int64_t relaxations = 0;
            const int64_t maxRelaxations = 64 * static_cast<int64_t>(reached.size()) + 10000;
            for (int layer = 1; layer <= kPathAreas && layerBegin < entries.size() && relaxations < maxRelaxations;
                 ++layer) {
                const size_t layerEnd = entries.size();
                for (size_t e = layerBegin; e < layerEnd; ++e) {
                    const int p = entries[e].land;
                    const int64_t here = entries[e].label;
                    if (layer > 1 && JoinsArea(p, f)) continue;  // a path ends where the cell joins
                    int areas[8], areaCount = 0;
                    ForEachLink(p, [&](int n, int) {
                        const int b = owner[n];
                        if (b <= 0 || b == f || b == owner[p] || !conn[n] || usedArea[b]) return;
                        if (std::find(areas, areas + areaCount, b) == areas + areaCount) areas[areaCount++] = b;
                    });
                    // A path passes each area once.
                    for (int32_t back = static_cast<int32_t>(e); back >= 0 && areaCount > 0;
                         back = entries[static_cast<size_t>(back)].pred) {
                        const int passed = entries[static_cast<size_t>(back)].area;
                        int* gone = std::remove(areas, areas + areaCount, passed);
                        areaCount = static_cast<int>(gone - areas);
                    }
                    for (int i = 0; i < areaCount; ++i) {
                        const int b = areas[i];
                        const int known = Known(p, b);
                        const int64_t in = known >= 0 ? known : DistanceFor(b, p);
                        int links = 0, link = -1;  // p's links into b's connected part
                        ForEachLink(p, [&](int n, int) {
                            if (owner[n] == b && conn[n]) {
                                ++links;
                                link = n;
                            }
                        });
                        for (int32_t q : spare[b]) {
                            ++relaxations;
                            if (fromOwner[q] < 0 || start[q] || (links == 1 && q == link)) continue;
                            const int64_t next = here + in - Known(q, b);
                            if (next >= label[q]) continue;
                            label[q] = next;
                            const int32_t at = bestEntry[q];
                            if (at >= static_cast<int32_t>(layerEnd)) {
                                entries[static_cast<size_t>(at)] = Entry{q, b, static_cast<int32_t>(e), next};
                            } else {
                                bestEntry[q] = static_cast<int32_t>(entries.size());
                                entries.push_back(Entry{q, b, static_cast<int32_t>(e), next});
                            }
                        }
                    }
                }
                layerBegin = layerEnd;
            }
            // The best ends first; each path moves where no path of this
            // pass touched its areas or its first cell.
            struct End {
                int64_t value;
                int32_t land;
                bool operator<(const End& o) const { return value != o.value ? value < o.value : land < o.land; }
            };
            std::vector<End> ends;
            for (int32_t land : reached) {
                if (start[land] || bestEntry[land] < 0) continue;
                const int64_t value = label[land] + fromOwner[land] - (JoinsArea(land, f) ? kJoinWeight : 0);
                if (value < 0) ends.push_back(End{value, land});
            }
            std::sort(ends.begin(), ends.end());
            struct Step {
                int32_t p, area, q;
            };
            std::vector<Step> path;
            // The state the paths start from, again after each that moves.
            struct {
                std::vector<int32_t> owner, ownDist, count, connCount;
                std::vector<uint8_t> conn;
            } before;
            int64_t shortfallBefore = 0;
            if (!ends.empty()) {
                before = {owner, ownDist, count, connCount, conn};
                shortfallBefore = Shortfall();
            }
            int failures = 0;
            for (const End& end : ends) {
                if (failures > kPathFailures) break;
                path.clear();
                bool clear = true;
                for (int32_t e = bestEntry[end.land]; entries[static_cast<size_t>(e)].pred >= 0;) {
                    const Entry& en = entries[static_cast<size_t>(e)];
                    const Entry& from = entries[static_cast<size_t>(en.pred)];
                    if (usedArea[en.area]) {
                        clear = false;
                        break;
                    }
                    path.push_back(Step{from.land, en.area, en.land});
                    e = en.pred;
                }
                if (!clear || path.empty()) {
                    ++failures;
                    continue;
                }
                std::reverse(path.begin(), path.end());
                if (usedArea[f] || !start[path.front().p] || owner[path.front().p] != f) continue;
                // Moves as the search saw them, each checked against the
                // moves before it; taken back where one fails or the whole
                // gains nothing.
                int64_t gain = -int64_t{exact[path.front().p]};
                bool ok = true;
                for (size_t k = 0; k < path.size() && ok; ++k) {
                    const Step& s = path[k];
                    if (owner[s.p] != f || conn[s.p] || !JoinsArea(s.p, s.area) || owner[s.q] != s.area) {
                        ok = false;
                        break;
                    }
                    Move(s.p, s.area);
                    JoinPieces(s.area);  // the cell may join pieces of the area cut off before
                    gain += ownDist[s.p];
                    if (!conn[s.q] || !Removable(s.q)) {
                        ok = false;
                        break;
                    }
                    gain -= Known(s.q, s.area);
                    const bool last = k + 1 == path.size();
                    const bool joins = last && JoinsArea(s.q, f);
                    Move(s.q, f);
                    ownDist[s.q] = fromOwner[s.q];
                    if (!joins) {
                        conn[s.q] = 0;
                        --connCount[f];
                    }
                    if (last) gain += fromOwner[s.q];
                    if (joins) JoinPieces(f);
                }
                const int64_t shortfallNow = ok && gain < 0 ? Shortfall() : 0;
                if (ok && (gain >= 0 || shortfallNow > shortfallBefore)) ok = false;
                if (!ok) {
                    ++failures;
                    owner = before.owner;
                    ownDist = before.ownDist;
                    count = before.count;
                    connCount = before.connCount;
                    conn = before.conn;
                    ++areaVersion[f];
                    for (const Step& s : path) ++areaVersion[s.area];
                    continue;
                }
                ++moved;
                shortfallBefore = shortfallNow;
                before = {owner, ownDist, count, connCount, conn};
                for (const Step& s : path) {
                    usedArea[s.area] = 1;
                    cellsOf[s.area].push_back(s.p);
                    cellsOf[f].push_back(s.q);
                }
            }
            usedArea[f] = 1;  // its paths were sought; the others' labels are stale for it
            for (int32_t land : reached) {
                fromOwner[land] = -1;
                label[land] = kInfinite;
                bestEntry[land] = -1;
                start[land] = 0;
            }
        }
        if (moved == 0) break;
    }
}

int Balancer::Run(const char** error, std::vector<int32_t>& landNodeOut, std::vector<int32_t>& ownerOut) {
    CGameMap& map = *calc.map;
    if (map.cityCount != map.maxCities) {
        if (error) *error = kNotFull;
        return 0;
    }
    if (!calc.CheckConnected()) {
        if (error) *error = kNotConnected;
        return 0;
    }
    cities = calc.cityCount;
    quota = calc.CityQuota();
    if (cities < 1 || quota < 1) {
        if (error) *error = kNoAreas;
        return 0;
    }
    IndexLand();
    int64_t mainCells = 0;
    islandCells = 0;
    for (size_t land = 0; land < landNode.size(); ++land) {
        if (cityOf[land]) continue;
        (onMain[land] ? mainCells : islandCells) += 1;
    }
    const int64_t need = int64_t{cities} * (quota - 1);
    if (mainCells + islandCells < need) {
        if (error) *error = kTooSmall;
        return 0;
    }
    islands = mainCells < need;
    parts = islands ? 2 : 1;
    // With islands, each city takes at least its central part and its
    // villages' cells on the main land (as much as an equal share allows);
    // the rest may come from anywhere.
    mainShare = islands ? std::min<int>(static_cast<int>(mainCells / cities), map.areaPerCity + map.villPerCity)
                        : quota - 1;
    crowdedBelow = std::min(mainShare + 1, map.areaPerCity + map.villPerCity);
    if (!Assign(error)) return 0;
    Repair();
    landNodeOut.swap(landNode);
    ownerOut.swap(owner);
    return 1;
}

// The distance sum of an ownership by slot: for every city one search from
// its cell over the main land that stops once its cells are settled.
int64_t OwnershipDistance(const CAreaCalculator& calc, const std::vector<int32_t>& slotOwner) {
    const int rows = calc.rows;
    const int cities = static_cast<int>(calc.cityStates.size()) - 1;
    std::vector<int32_t> remaining(cities + 1, 0);
    int64_t total = 0;
    for (int32_t slot = 1; slot < calc.SlotCount(); ++slot) {
        const int c = slotOwner[static_cast<size_t>(slot)];
        const int node = calc.nodes.CellOf(slot);
        if (c <= 0 || c > cities || calc.cityStates[c].absent || calc.nodes[static_cast<size_t>(node)].city == -1)
            continue;
        if (calc.nodes[static_cast<size_t>(node)].component != calc.mainComponent) {
            const ObjectState& s = calc.cityStates[c];
            total += StraightLineDistance(node / rows, node % rows, s.column, s.row);
        } else {
            ++remaining[c];
        }
    }
    const auto steps = calc.NodeSteps(
        [&calc](int32_t slot) { return calc.nodes[static_cast<size_t>(calc.nodes.CellOf(slot))].city != -1; });
    CBucketSearch search;
    search.Prepare(calc.SlotCount());
    for (int c = 1; c <= cities; ++c) {
        if (remaining[c] == 0) continue;
        const ObjectState& s = calc.cityStates[c];
        search.Start(calc.nodes.Slot(static_cast<size_t>(calc.NodeIndex(s.column, s.row))), 0);
        search.Run(
            CBucketSearch::kFar, steps,
            [&](int32_t slot, int32_t d) {
                if (slotOwner[static_cast<size_t>(slot)] == c) {
                    total += d;
                    --remaining[c];
                }
                return remaining[c] > 0;
            });
    }
    return total;
}

}  // namespace

int CBalancedCityAreas::Compute(const char** error, ProgressCallback progress, void* userData) {
    report = BalancedAreasReport{};
    return GuardMemory(error, kInternal, [&] {
        Balancer balancer(calc, progress, userData, report, coarseIslandArcs);
        return balancer.Run(error, landNode, owner);
    });
}

void CBalancedCityAreas::WriteToMap() {
    CGameMap& map = *calc.map;
    const int selectedX = map.selectedX, selectedY = map.selectedY;
    for (size_t land = 0; land < landNode.size(); ++land) {
        const int node = landNode[land];
        const int x = calc.CellX(node / calc.rows), y = calc.CellY(node % calc.rows);
        const int c = owner[land];
        if (map.IsCity(x, y)) continue;
        if (c > 0) {
            const ObjectState& s = calc.cityStates[c];
            map.SelectObject(calc.CellX(s.column), calc.CellY(s.row));
            map.AssignCell(x, y);
        } else if (!map.IsVillage(x, y)) {
            // A cell that no quota needs belongs to nobody.
            MapCell& cell = map.CellAt(x, y);
            cell.city = 0;
            cell.village = 0;
            map.areaCountsValid = 0;
        }
    }
    map.selectedX = selectedX;
    map.selectedY = selectedY;
}

int64_t CBalancedCityAreas::TotalDistance() const {
    std::vector<int32_t> slotOwner(static_cast<size_t>(calc.SlotCount()), 0);
    for (size_t land = 0; land < landNode.size(); ++land)
        slotOwner[static_cast<size_t>(calc.nodes.Slot(static_cast<size_t>(landNode[land])))] = owner[land];
    return OwnershipDistance(calc, slotOwner);
}

int64_t TotalAreaDistance(CGameMap& map) {
    CAreaCalculator calc(&map);
    if (!calc.CheckConnected() || calc.mainComponent == 0) return -1;
    std::vector<int32_t> slotOwner(static_cast<size_t>(calc.SlotCount()), 0);
    for (int32_t slot = 1; slot < calc.SlotCount(); ++slot) {
        const int city = calc.nodes[static_cast<size_t>(calc.nodes.CellOf(slot))].city;
        if (city > 0) slotOwner[static_cast<size_t>(slot)] = city;
    }
    return OwnershipDistance(calc, slotOwner);
}

int CountDetachedCells(const CGameMap& map) {
    // The validity check's own light structure, not a whole calculator.
    CConnectivityCheck check(map);
    check.CheckConnected();
    check.MarkConnectedCells();
    int count = 0;
    for (int c = 0; c < map.columns; ++c)
        for (int r = 0; r < map.rows; ++r) count += check.IsDetachedCell(c, r);
    return count;
}
