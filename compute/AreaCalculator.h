// The working copy of a map for one dominion computation, statistics report
// or connectivity check: a node per passable cell (CAreaNodes) with a short
// sorted list of the nearest objects that reached it, and a state record per
// city and village. A calculator lives for one command; it changes the map only
// through the map's ownership and editing operations.
//
// Positions inside the calculator are storage indices (column, row) =
// (x - left, top - y), as CGameMap::CellIndex gives them. Distances are in
// hundredths of a cell step: 100 to a side neighbour, 141 to a diagonal one.
//
// Results follow the map's convention: 1 for success, 0 for refusal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compute/GridSearch.h"
#include "model/GameMap.h"
#include "model/Progress.h"

// Rounds of radius growth that a city's village search may take when a
// second method can divide the city instead: every radius search measured on
// the benchmark maps ended within 67 rounds; on land whose areas hold cells
// cut off far away it took up to 248, each round a wider spread.
constexpr int kVillageRoundBudget = 80;

struct Candidate {
    uint8_t fixed = 0;  // 1: the object is full and takes no more cells
    int16_t key = 0;
    int32_t dist = 9999;  // 32-bit so that long paths on large maps fit
};

class CandidateList {
public:
    static constexpr int kCapacity = 24;

    // Offers (key, dist); the only way entries enter a list. Keeps the list
    // sorted by distance, newer entries after older ones of equal distance.
    // Returns 1 when the key was new (entered or dropped for lack of room),
    // 0 when the key was already in the list.
    int Offer(int key, int dist);
    // Offer of a key that the list does not hold, for a search that knows
    // it: the same list, without looking for the key. 1 when entered, 0 when
    // a full list holds 24 entries not farther.
    int OfferNew(int key, int dist);
    // 1 and the entry's distance when the key is in the list (fixed or not).
    int Find(int key, int* dist) const {
        for (int i = 0; i < count; ++i) {
            if (entries[i].key == key) {
                if (dist) *dist = entries[i].dist;
                return 1;
            }
        }
        return 0;
    }
    // Key of the first entry whose fixed flag is clear (of the first entry at
    // all with includeFixed); 0 when none.
    int FirstOpen(int includeFixed) const;
    // The same rule, second qualifying entry: 1 with its key and distance.
    int SecondOpen(int* key, int* dist, int includeFixed) const;
    // Sets the fixed flag of the key's entry; 1 when found.
    int Fix(int key);
    // Removes every entry whose key lies in low..high, keeping the order.
    void RemoveKeys(int low, int high);
    void Clear() {
        count = 0;
        openCount = 0;
    }

    int16_t count = 0;      // entries in use, 0..24
    int16_t openCount = 0;  // entries in use whose fixed flag is clear
    Candidate entries[kCapacity];
};

// Inline: the spreads of every city enter a key per cell reached.
inline int CandidateList::OfferNew(int key, int dist) {
    Candidate* const e = entries;
    int n = count;
    if (n == kCapacity) {
        if (e[n - 1].dist <= dist) return 0;
        // The last entry goes, fixed or not.
        n = kCapacity - 1;
        --openCount;
    }
    int p = n;
    while (p > 0 && e[p - 1].dist > dist) {
        e[p] = e[p - 1];
        --p;
    }
    e[p].fixed = 0;
    e[p].key = static_cast<int16_t>(key);
    e[p].dist = dist;
    count = static_cast<int16_t>(n + 1);
    ++openCount;
    return 1;
}

struct AreaNode {
    CandidateList candidates;
    int16_t city = 0;     // -1: not passable; 0: no owner city; else the city
    int16_t subArea = 0;  // owning village, or -city for a city's central part
    uint8_t mark = 0;     // 0, 1, or 17 (committed in the current pass)
    int32_t component = 0;  // land component label; 0 when not passable
};

// The calculator's nodes, reached by storage index (column * rows + row).
// Only the passable cells and the cells that cities and villages stand on
// have a node of their own: on a map that is mostly sea the grid would
// otherwise hold a candidate list per sea cell. Every other cell reads one
// shared node, not passable, with an empty list, which no computation writes
// (the rule of compute/CityAreasScratch.h). Iteration walks the stored
// nodes in scan order, the shared one first.
//
// A cell's slot is its node's place in the store (0: the shared node).
// Slots rise with the storage indices, so the computations keep their
// scratch per slot, not per cell, and walk it in scan order; an entry for
// slot 0 stands for every cell without a node and keeps the value that a
// cell that is not passable reads.
class CAreaNodes {
public:
    // One node per cell for which own(column, row) is true, in scan order;
    // every node starts as AreaNode(), the shared one not passable.
    template <class Own>
    void Build(int32_t columns, int32_t rows, Own&& own);
    // The steps of the searches over the nodes (CNodeSteps), once the
    // nodes' passability is set; nothing changes it afterwards.
    void MakeSteps(int32_t rows);

    AreaNode& operator[](size_t cell) { return store_[static_cast<size_t>(slot_[cell])]; }
    const AreaNode& operator[](size_t cell) const { return store_[static_cast<size_t>(slot_[cell])]; }
    // The cells of the grid (not the stored nodes).
    size_t size() const { return slot_.size(); }
    // 0 for a cell that reads the shared node, else its node's place in
    // Stored(); for searches that look a cell's node up in a tight loop.
    const int32_t* Slots() const { return slot_.data(); }
    int32_t Slot(size_t cell) const { return slot_[cell]; }
    // The storage index of each stored node's cell; -1 for the shared one.
    int32_t CellOf(int32_t slot) const { return cell_[static_cast<size_t>(slot)]; }
    // Per stored node, the eight nodes that CNodeSteps steps to from it (0
    // where the step leaves the grid or meets a cell that is not passable).
    const int32_t* Steps() const { return steps_.data(); }
    const int32_t* StepsOf(int32_t slot) const { return steps_.data() + 8 * static_cast<size_t>(slot); }
    AreaNode* Stored() { return store_.data(); }
    const AreaNode* Stored() const { return store_.data(); }
    size_t StoredCount() const { return store_.size(); }
    const AreaNode& Shared() const { return store_[0]; }
    // 1 while the shared node is as Build left it.
    int SharedIntact() const {
        const AreaNode& n = store_[0];
        return n.city == -1 && n.subArea == 0 && n.mark == 0 && n.component == 0 && n.candidates.count == 0 &&
               n.candidates.openCount == 0;
    }
    // The bytes the grid map and the nodes take.
    size_t Bytes() const {
        return slot_.capacity() * sizeof(int32_t) + store_.capacity() * sizeof(AreaNode) +
               cell_.capacity() * sizeof(int32_t) + steps_.capacity() * sizeof(int32_t);
    }

    std::vector<AreaNode>::iterator begin() { return store_.begin(); }
    std::vector<AreaNode>::iterator end() { return store_.end(); }
    std::vector<AreaNode>::const_iterator begin() const { return store_.begin(); }
    std::vector<AreaNode>::const_iterator end() const { return store_.end(); }

private:
    std::vector<int32_t> slot_;     // per cell; 0: the shared node
    std::vector<AreaNode> store_;  // [0] the shared node
    std::vector<int32_t> cell_;     // per stored node
    std::vector<int32_t> steps_;    // eight per stored node
};

template <class Own>
void CAreaNodes::Build(int32_t columns, int32_t rows, Own&& own) {
    slot_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
    cell_.assign(1, -1);
    int32_t next = 1;
    size_t i = 0;
    for (int32_t column = 0; column < columns; ++column) {
        for (int32_t row = 0; row < rows; ++row, ++i) {
            if (own(column, row)) {
                slot_[i] = next++;
                cell_.push_back(static_cast<int32_t>(i));
            }
        }
    }
    store_.assign(static_cast<size_t>(next), AreaNode());
    store_[0].city = -1;
    steps_.assign(8 * static_cast<size_t>(next), 0);
}

struct ObjectState {
    int32_t column = 0;
    int32_t row = 0;
    int32_t assigned = 0;
    int32_t open = 1;
    int32_t ownerCity = 0;  // villages: the owning city; 0 for a city
    int32_t absent = 1;     // 1 when the table entry is free
};

class CAreaCalculator {
public:
    explicit CAreaCalculator(CGameMap* map);
    ~CAreaCalculator();
    CAreaCalculator(const CAreaCalculator&) = delete;
    CAreaCalculator& operator=(const CAreaCalculator&) = delete;
    // Calculators of this process that ended with their shared node
    // written to (CAreaNodes): what a test watches, since such a write
    // would change what every impassable cell reads.
    static int SharedNodeWrites();

    // ---- Grid access --------------------------------------------------------
    int InGrid(int column, int row) const {
        return column >= 0 && column < columns && row >= 0 && row < rows;
    }
    int NodeIndex(int column, int row) const { return column * rows + row; }
    // The slot of a cell (CAreaNodes), and the steps of a search over the
    // slots: enter(slot) decides among the passable neighbours.
    int32_t SlotAt(int column, int row) const { return nodes.Slot(static_cast<size_t>(NodeIndex(column, row))); }
    template <class Enter = AnyPassableNode>
    CNodeSteps<Enter> NodeSteps(Enter enter = Enter()) const {
        return CNodeSteps<Enter>(nodes.Steps(), enter);
    }
    int32_t SlotCount() const { return static_cast<int32_t>(nodes.StoredCount()); }
    AreaNode& Node(int column, int row) { return nodes[column * rows + row]; }
    const AreaNode& Node(int column, int row) const { return nodes[column * rows + row]; }
    // Map coordinates of a storage position.
    int CellX(int column) const { return map->left + column; }
    int CellY(int row) const { return map->top - row; }
    // The whole dominion of a city: its own cells and its villages' cells.
    int CityQuota() const { return map->areaPerCity + map->villPerCity * map->areaPerVill; }

    // Clears the list of every node of the grid.
    void ClearAllLists();
    // Clears the lists of columns 1..columns-1 and rows 1..rows-1.
    void ClearInnerLists();

    // ---- Distance spreads ---------------------------------------------------
    // Offers (key, d) to every cell within maxDist of the start over passable
    // cells ((key, 0) to the start). 1 when at least `need` cells, the start
    // included, were reached.
    int SpreadFrom(int column, int row, int maxDist, int key, int need);
    // From the object's cell with its number as key and its quota as need;
    // 0 without any offer for a number that names no object.
    int SpreadCity(int c, int maxDist);
    int SpreadVillage(int v, int maxDist);
    // Offers (key, d) to every cell whose node city equals ownerCity, d being
    // the path distance inside those cells; no limit. Always 1.
    int SpreadInArea(int column, int row, int key, int ownerCity);
    // Every city spread to `radius`, then straight-line offers of every city
    // to the passable cells outside the main component.
    void SpreadAllCities(int radius);
    // Clears every list; spreads city c's villages and its centre (key -c),
    // then their straight-line offers outside the main component.
    void SpreadSubAreas(int c, int radius);
    // Smallest radius (1000, 1500, .. 5000) at which every city reaches its
    // quota and every main-component cell has a candidate (gaps in the city
    // numbering are skipped). 1 when found.
    int FindCoverRadius(int* mapRadius);

    int OwnedNeighbours(int c, int column, int row) const;
    int OwnedNeighboursSub(int s, int column, int row) const;

    // ---- Land connectivity ----------------------------------------------------
    // Labels the land components (8-neighbourhood) in scan order and sets
    // mainComponent. 1 when every city and village stands in one component.
    int CheckConnected();
    // Marks the cells of `city` that hang together with the start cell, and
    // every passable cell outside the main component.
    void FloodArea(int column, int row, int city);
    void MarkConnectedCells();
    // 1 for a passable, unmarked cell with an owner (after MarkConnectedCells).
    int IsDetachedCell(int column, int row) const;

    // ==== The dominion computations ===========================================
    // Each is a class of its own over this calculator, holding its working
    // state for the run: CCityAreaAllocation (compute/CityAreaAllocation.h)
    // and the improvement passes CCityAreaImprovement (compute/Improve.h),
    // CBalancedCityAreas (compute/BalancedAreas.h), CVillagePlacement
    // (compute/VillagePlacement.h), CVillageAreas (compute/VillageAreas.h);
    // the statistics are free functions (compute/Statistics.h). What stays
    // here between runs depends on the land and the objects alone (the
    // spreads' scratch below), besides the lists and finalRadius that the
    // allocation leaves for its improvement.
    //
    // The three below run one of them, for the callers that hold a
    // calculator: CCityAreaAllocation::Compute, CVillagePlacement::Place,
    // CVillageAreas::Compute, with the same arguments.
    int CalcCityAreas(const char** error, ProgressCallback progress, void* userData, int retryBudget = 0);
    int PlaceVillages(const char** error, ProgressCallback progress, void* userData);
    // A city's own division where the village areas cannot be found (see
    // CVillageAreas::Compute).
    typedef int (*VillageAreasFallback)(CAreaCalculator& calc, int city);
    int CalcVillageAreas(const char** error, ProgressCallback progress, void* userData,
                         VillageAreasFallback fallback = nullptr);

    // Holds a formatted failure text that an `error` result points at.
    std::string errorText;

private:
    // The spreads' scratch (compute/CityAreasScratch.h): the passable cells,
    // the straight-line lists of the cells beyond the main land (checked
    // against the main component and the city count before each use), the
    // search of the cities' spreads.
    friend struct DominionAccess;
    std::shared_ptr<struct DominionScratch> dominion;

public:

    // ==== Data ===================================================================
    CGameMap* map = nullptr;  // not owned
    CAreaNodes nodes;  // by storage index, column * rows + row
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<ObjectState> cityStates;     // maxCities + 1, [0] unused
    int16_t cityCount = 0;
    std::vector<ObjectState> villageStates;  // maxVillages + 1, [0] unused
    int16_t villageCount = 0;
    int32_t finalRadius = 0;
    int32_t mainComponent = 0;

private:
    // areaCity < -1: no area limit (SpreadFrom); else only nodes whose city
    // equals areaCity are entered (SpreadInArea). Returns the reached count.
    int Spread(int column, int row, int maxDist, int key, int areaCity);
    void CollectOutsideMain();
    void OfferStraightLine(int key, int column, int row);
    void FloodFrom(int column, int row, int city);
    void MarkOutsideMain();

    CBucketSearch spreadSearch;          // over the slots
    std::vector<uint32_t> visitStamp;    // flood, per slot: visited when == visitGeneration
    uint32_t visitGeneration = 0;
    std::vector<int32_t> floodQueue;
    std::vector<int32_t> outsideMain;  // storage indices, see CollectOutsideMain
};
