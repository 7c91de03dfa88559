/*
 * Sets up the working copy of a map and spreads distances over it. The constructor reads the
 * objects, then gives nodes to passable and object cells, then links neighbouring nodes into
 * steps; each stage uses the one before. A spread walks these steps from one object and offers its
 * key and path distance to the list of each cell reached, so a list holds the nearest objects in
 * order. Cells outside the main component also get straight-line offers, which rely on component
 * labels set beforehand. Lists keep gathering offers until they are cleared.
 */
#include "compute/AreaCalculator.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <utility>

// ---- CandidateList ----------------------------------------------------------

int CandidateList::Offer(int key, int dist) {
    // A key appears once in a list, so a repeated offer can only shorten its distance. With
    // distances 100, 200, 300, offering 150 for the last key moves it to second place: 100, 150,
    // 200. Its fixed flag moves with it.
    for (int i = 0; i < count; ++i) {
        if (entries[i].key != key) continue;
        if (entries[i].dist <= dist) return 0;
        entries[i].dist = dist;
        // One bubble pass towards the front; equal distances stay behind.
        for (int j = i - 1; j >= 0; --j) {
            if (entries[j].dist > entries[j + 1].dist) std::swap(entries[j], entries[j + 1]);
        }
        return 0;
    }
    // The answer of OfferNew is ignored on purpose: a new key reports 1 even when a full list
    // drops it.
    OfferNew(key, dist);
    return 1;
}

// The list is sorted, so the first entry that qualifies is also the nearest. 0 can mean "none"
// because cities and villages are numbered from 1 and a city's centre uses a negative key.
int CandidateList::FirstOpen(int includeFixed) const {
    for (int i = 0; i < count; ++i) {
        if (includeFixed || !entries[i].fixed) return entries[i].key;
    }
    return 0;
}

int CandidateList::SecondOpen(int* key, int* dist, int includeFixed) const {
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        if (!includeFixed && entries[i].fixed) continue;
        // Passes over the first qualifying entry only; the next one is the answer. With fewer than
        // two, key and dist are left untouched.
        if (seen++ == 0) continue;
        if (key) *key = entries[i].key;
        if (dist) *dist = entries[i].dist;
        return 1;
    }
    return 0;
}

int CandidateList::Fix(int key) {
    for (int i = 0; i < count; ++i) {
        if (entries[i].key != key) continue;
        // Fixing a key twice still returns 1 but must not lower openCount a second time.
        if (!entries[i].fixed) {
            entries[i].fixed = 1;
            --openCount;
        }
        return 1;
    }
    return 0;
}

void CandidateList::RemoveKeys(int low, int high) {
    // Closes the gaps in place: kept never runs ahead of i, so no entry is overwritten before it
    // is read, and the distances stay sorted.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (entries[i].key >= low && entries[i].key <= high) continue;
        if (kept != i) entries[kept] = entries[i];
        ++kept;
    }
    count = static_cast<int16_t>(kept);
    openCount = static_cast<int16_t>(kept);
}

// ---- Construction ---------------------------------------------------------------

CAreaCalculator::CAreaCalculator(CGameMap* gameMap) : map(gameMap) {
    columns = map->columns;
    rows = map->rows;

    cityCount = static_cast<int16_t>(map->cityCount);
    // One entry more than the table, so that an object's number is its index. Entry 0 keeps absent
    // = 1 from ObjectState, which makes the loops over whole tables skip it.
    cityStates.assign(static_cast<size_t>(map->maxCities) + 1, ObjectState());
    for (int i = 1; i <= map->maxCities; ++i) {
        ObjectState& s = cityStates[i];
        s.assigned = 0;
        s.open = 1;
        s.ownerCity = 0;
        int x = 0, y = 0;
        if (map->GetCityPos(i, &x, &y)) {
            map->CellIndex(x, y, &s.column, &s.row);
            s.absent = 0;
        } else {
            s.absent = 1;
        }
    }

    villageCount = static_cast<int16_t>(map->villageCount);
    villageStates.assign(static_cast<size_t>(map->maxVillages) + 1, ObjectState());
    for (int j = 1; j <= map->maxVillages; ++j) {
        ObjectState& s = villageStates[j];
        s.assigned = 0;
        s.open = 1;
        int x = 0, y = 0;
        if (map->GetVillagePos(j, &x, &y)) {
            map->CellIndex(x, y, &s.column, &s.row);
            s.absent = 0;
            int city = 0;
            map->GetOwners(x, y, &city, nullptr);
            // A village belongs to the city that owns the cell it stands on. An owner outside the
            // table becomes 0, because ownerCity is later copied into nodes.
            s.ownerCity = (city > 0 && city <= map->maxCities) ? city : 0;
        } else {
            s.absent = 1;
            s.ownerCity = 0;
        }
    }

    // The cells the objects stand on keep a node even when not passable:
    // the spreads offer to their start cell.
    std::vector<int32_t> objectCells;
    for (const std::vector<ObjectState>* states : {&cityStates, &villageStates}) {
        for (const ObjectState& s : *states) {
            if (!s.absent && InGrid(s.column, s.row)) objectCells.push_back(NodeIndex(s.column, s.row));
        }
    }
    // The binary search in Build's test needs sorted indices; two objects on one cell do no harm.
    std::sort(objectCells.begin(), objectCells.end());
    auto passable = [this](int column, int row) {
        const int x = CellX(column), y = CellY(row);
        return map->IsGround(x, y) && map->IsPassable(x, y);
    };
    nodes.Build(columns, rows, [&](int column, int row) {
        return passable(column, row) ||
               std::binary_search(objectCells.begin(), objectCells.end(), NodeIndex(column, row));
    });

    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            // Node() would return the shared node here, and writing to it would change what every
            // cell without its own node reads.
            if (nodes.Slots()[NodeIndex(column, row)] == 0) continue;
            AreaNode& node = Node(column, row);
            const int x = CellX(column), y = CellY(row);
            if (passable(column, row)) {
                const MapCell& cell = map->CellAt(x, y);
                // An owner number that names no table entry (damaged data)
                // counts as none, so that no computation indexes past a table.
                const int city = (cell.city > 0 && cell.city <= map->maxCities) ? cell.city : 0;
                const int village =
                    (cell.village > 0 && cell.village <= map->maxVillages) ? cell.village : 0;
                node.city = static_cast<int16_t>(city);
                node.subArea = static_cast<int16_t>(village);
                // Village land without a city of its own takes the village's owner: a cell with
                // village 4 and city 0 gets city 2 if village 4 stands on land of city 2. This is
                // why the village states are filled before the nodes.
                if (village != 0 && city == 0) {
                    node.city = static_cast<int16_t>(villageStates[village].ownerCity);
                }
            } else {
                // An object's cell that is not passable has a node but stays closed: a spread can
                // start on it, yet no step leads into it.
                node.city = -1;
                node.subArea = 0;
            }
        }
    }
    // Must follow the loop above, since the steps are derived from each node's city being -1 or
    // not.
    nodes.MakeSteps(rows);
    mainComponent = 0;
}

void CAreaNodes::MakeSteps(int32_t rows) {
    int32_t offsets[8];
    GridStepOffsets(rows, offsets);
    const int32_t cellCount = static_cast<int32_t>(slot_.size());
    std::vector<uint8_t> open(store_.size());
    // Slot 0 is closed because the shared node's city is -1, so a neighbour without its own node
    // needs no separate test below.
    for (size_t s = 0; s < store_.size(); ++s) open[s] = store_[s].city != -1;
    steps_.assign(8 * store_.size(), 0);
    // Starts at 1 because the shared node has no cell; its eight steps stay 0.
    for (size_t s = 1; s < store_.size(); ++s) {
        for (int o = 0; o < 8; ++o) {
            const int32_t next = cell_[s] + offsets[o];
            if (next < 0 || next >= cellCount) continue;
            const int32_t to = slot_[static_cast<size_t>(next)];
            if (open[static_cast<size_t>(to)]) steps_[8 * s + static_cast<size_t>(o)] = to;
        }
    }
}

namespace {
// Atomic, so that calculators destroyed on different threads are all counted.
std::atomic<int> sharedNodeWrites{0};
}

CAreaCalculator::~CAreaCalculator() {
    if (!nodes.SharedIntact()) ++sharedNodeWrites;
}

int CAreaCalculator::SharedNodeWrites() { return sharedNodeWrites.load(); }

void CAreaCalculator::ClearAllLists() {
    for (AreaNode& node : nodes) node.candidates.Clear();
}

void CAreaCalculator::ClearInnerLists() {
    // Column 0 and row 0 keep their lists, unlike in ClearAllLists.
    for (int column = 1; column < columns; ++column) {
        for (int row = 1; row < rows; ++row) Node(column, row).candidates.Clear();
    }
}

// ---- Spreads ------------------------------------------------------------------------

// Every cell gets exactly one offer of this key (the search settles each
// cell once, at its final distance), so the order of the offers does not
// change any list.
int CAreaCalculator::Spread(int column, int row, int maxDist, int key, int areaCity) {
    if (!InGrid(column, row)) return 0;
    // A cell without a node of its own is neither passable nor an object's:
    // nothing spreads from it (its offer would go to the shared node).
    const int32_t start = SlotAt(column, row);
    if (start == 0) return 0;
    // INT_MIN alone lifts the area limit; any other value, 0 included, confines the steps to nodes
    // whose city equals it.
    const bool inArea = areaCity != INT_MIN;
    AreaNode* const stored = nodes.Stored();
    spreadSearch.Prepare(SlotCount());
    spreadSearch.Start(start, 0);
    return spreadSearch.Run(
        maxDist,
        NodeSteps([stored, inArea, areaCity](int32_t next) { return !(inArea && stored[next].city != areaCity); }),
        [stored, key](int32_t slot, int32_t d) {
            stored[slot].candidates.Offer(key, d);
            return true;
        });
}

int CAreaCalculator::SpreadFrom(int column, int row, int maxDist, int key, int need) {
    return Spread(column, row, maxDist, key, INT_MIN) >= need;
}

int CAreaCalculator::SpreadInArea(int column, int row, int key, int ownerCity) {
    // The limit leaves room for one more diagonal step, so adding a step to a distance within it
    // cannot overflow int.
    Spread(column, row, INT_MAX - kStepDiagonal, key, ownerCity);
    return 1;
}

int CAreaCalculator::SpreadCity(int c, int maxDist) {
    if (c < 1 || c >= static_cast<int>(cityStates.size()) || cityStates[c].absent) return 0;
    return SpreadFrom(cityStates[c].column, cityStates[c].row, maxDist, c, CityQuota());
}

int CAreaCalculator::SpreadVillage(int v, int maxDist) {
    if (v < 1 || v >= static_cast<int>(villageStates.size()) || villageStates[v].absent) return 0;
    return SpreadFrom(villageStates[v].column, villageStates[v].row, maxDist, v, map->areaPerVill);
}

// The passable cells outside the main component, which no path from the
// objects reaches; gathered once per call of the spreads that need them.
void CAreaCalculator::CollectOutsideMain() {
    // Compares component labels, so these must be current. Before any labelling both sides are 0
    // and the list comes out empty.
    outsideMain.clear();
    const AreaNode* const stored = nodes.Stored();
    for (int32_t s = 1; s < SlotCount(); ++s) {
        if (stored[s].city != -1 && stored[s].component != mainComponent) outsideMain.push_back(nodes.CellOf(s));
    }
}

// Straight-line offers of one object to the cells of CollectOutsideMain.
void CAreaCalculator::OfferStraightLine(int key, int column, int row) {
    // Division and remainder undo column * rows + row: with 200 rows, index 1405 is column 7, row
    // 5. Every cell gathered has its own node, so the shared one is not written.
    for (int32_t index : outsideMain)
        nodes[index].candidates.Offer(key, StraightLineDistance(index / rows, index % rows, column, row));
}

// Lists are not cleared here, so earlier offers remain. Where a city has already reached an
// outside cell by land, Offer keeps the shorter of the two distances.
void CAreaCalculator::SpreadAllCities(int radius) {
    for (int c = 1; c <= cityCount; ++c) SpreadCity(c, radius);
    CollectOutsideMain();
    for (int c = 1; c <= cityCount && c < static_cast<int>(cityStates.size()); ++c) {
        if (cityStates[c].absent) continue;
        OfferStraightLine(c, cityStates[c].column, cityStates[c].row);
    }
}

void CAreaCalculator::SpreadSubAreas(int c, int radius) {
    // Cleared even when c turns out to be invalid or absent, so no offers of an earlier city are
    // left behind.
    ClearAllLists();
    if (c < 1 || c >= static_cast<int>(cityStates.size()) || cityStates[c].absent) return;
    const int lastVillage = std::min<int>(villageCount, static_cast<int>(villageStates.size()) - 1);
    for (int v = 1; v <= lastVillage; ++v) {
        if (villageStates[v].ownerCity == c) SpreadVillage(v, radius);
    }
    const ObjectState& city = cityStates[c];
    // The centre competes with the villages under the key -c, which cannot collide with a village
    // number.
    SpreadFrom(city.column, city.row, radius, -c, map->areaPerCity);
    CollectOutsideMain();
    for (int v = 1; v <= lastVillage; ++v) {
        const ObjectState& s = villageStates[v];
        if (s.ownerCity == c && !s.absent) OfferStraightLine(v, s.column, s.row);
    }
    OfferStraightLine(-c, city.column, city.row);
}

int CAreaCalculator::FindCoverRadius(int* mapRadius) {
    int maximum = 0;
    // Nine tries at most, 1000 to 5000. Each starts from empty lists, so the distances found
    // belong to that radius alone.
    for (int radius = 1000; radius < 5100; radius += 500) {
        maximum = 0;
        ClearAllLists();
        int failed = 0;
        for (int c = 1; c <= cityCount && !failed; ++c) {
            if (c >= static_cast<int>(cityStates.size()) || cityStates[c].absent) continue;
            if (!SpreadCity(c, radius)) failed = 1;
        }
        if (!failed) {
            for (const AreaNode& node : nodes) {
                if (node.city == -1 || node.component != mainComponent) continue;
                // No entry is fixed after the clearing, so this is the nearest city.
                const int key = node.candidates.FirstOpen(0);
                int d = 0;
                if (node.candidates.count == 0 || !node.candidates.Find(key, &d)) {
                    failed = 1;
                    break;
                }
                if (d > maximum) maximum = d;
            }
        }
        if (!failed) {
            // Gives the largest distance from a cell to its nearest city, not the radius tried: if
            // 1500 succeeds and the worst cell lies at 1320, the result is 1320.
            if (mapRadius) *mapRadius = maximum;
            return 1;
        }
    }
    // After a failure this is only what the last try had measured before it stopped, possibly 0.
    if (mapRadius) *mapRadius = maximum;
    return 0;
}

// Counts side neighbours only, 0 to 4; diagonal ones do not count. A cell off the grid or not
// passable gives 0.
int CAreaCalculator::OwnedNeighbours(int c, int column, int row) const {
    if (!InGrid(column, row) || Node(column, row).city == -1) return 0;
    static const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int n = 0;
    for (const auto& o : offsets) {
        const int nc = column + o[0], nr = row + o[1];
        if (!InGrid(nc, nr)) continue;
        const AreaNode& node = Node(nc, nr);
        if (node.city != -1 && node.city == c) ++n;
    }
    return n;
}

int CAreaCalculator::OwnedNeighboursSub(int s, int column, int row) const {
    if (!InGrid(column, row) || Node(column, row).city == -1) return 0;
    static const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    int n = 0;
    for (const auto& o : offsets) {
        const int nc = column + o[0], nr = row + o[1];
        if (!InGrid(nc, nr)) continue;
        const AreaNode& node = Node(nc, nr);
        // The city test matters for s = 0: impassable nodes also have subArea 0 and would be
        // counted as unowned land.
        if (node.city != -1 && node.subArea == s) ++n;
    }
    return n;
}
