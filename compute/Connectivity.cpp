// Land components and the connected parts of city areas.
#include <algorithm>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/ConnectivityCheck.h"
#include "compute/GridSearch.h"
#include "model/GameMap.h"

namespace {

// Equivalence classes of provisional labels; each class is represented by its
// smallest label, so classes keep the order in which their first cell was met.
struct LabelTable {
    // Label 0 stands for "no label" and is its own class, so Find(0) gives 0 and the first
    // NewLabel returns 1.
    std::vector<int32_t> parent{0};

    int32_t NewLabel() {
        parent.push_back(static_cast<int32_t>(parent.size()));
        return static_cast<int32_t>(parent.size()) - 1;
    }
    // A root is its own parent. On the way up each visited label is hooked to its grandparent,
    // which shortens later walks without changing the class: with 5->3->2->1, Find(5) sets
    // parent[5] to 2 and returns 1.
    int32_t Find(int32_t a) {
        while (parent[a] != a) {
            parent[a] = parent[parent[a]];
            a = parent[a];
        }
        return a;
    }
    // The smaller root always becomes the parent. Merging 4 with 2 sets parent[4] = 2, so a class
    // found by its smallest label never changes its representative to a larger one.
    void Merge(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a < b) parent[b] = a;
        else if (b < a) parent[a] = b;
    }
};

// One cell of the labelling scan, which runs column by column: every cell
// looks at its neighbours above, to the left and above-left, which were
// scanned before it; a blocked cell still joins its left and upper
// neighbours, which touch at its corner. This labels exactly the
// eight-neighbourhood components. Returns the cell's label, 0 for a blocked
// cell, -1 when a passable cell starts a new label. With a null table the
// merges are left out (the classes are known already).
int32_t LabelCell(bool self, bool up, bool left, bool upLeft, int32_t upLabel, int32_t leftLabel,
                  int32_t upLeftLabel, LabelTable* table) {
    if (self) {
        // No merge is needed here: the upper and the left cell, where passable, both touch the
        // upper-left one and were joined to its class when they were scanned.
        if (upLeft) return upLeftLabel;
        // With the upper-left cell blocked, this cell may be the first link between the two, so
        // their classes are joined; either label then names the same class.
        if (up && left) {
            if (table) table->Merge(upLabel, leftLabel);
            return leftLabel;
        }
        if (up) return upLabel;
        if (left) return leftLabel;
        return -1;
    }
    if (up && left && upLabel != leftLabel && table) table->Merge(upLabel, leftLabel);
    return 0;
}

}  // namespace

// Labels the components, renumbers them, then compares the components of all present objects.
// Returns 1 when they agree, also when there are no objects, and only then sets mainComponent from
// them. Column 0 and row 0 are read as neighbours but get no label of their own.
int CAreaCalculator::CheckConnected() {
    for (int column = 1; column < columns; ++column) {
        for (int row = 1; row < rows; ++row) Node(column, row).component = 0;
    }
    LabelTable table;
    auto passable = [this](int column, int row) { return Node(column, row).city != -1; };
    for (int column = 1; column < columns; ++column) {
        for (int row = 1; row < rows; ++row) {
            AreaNode& node = Node(column, row);
            int32_t label = LabelCell(node.city != -1, passable(column, row - 1), passable(column - 1, row),
                                      passable(column - 1, row - 1), Node(column, row - 1).component,
                                      Node(column - 1, row).component, Node(column - 1, row - 1).component, &table);
            if (label < 0) label = table.NewLabel();
            if (node.city != -1) node.component = label;
        }
    }
    // Roots get consecutive numbers in label order, and the other labels take their root's number.
    // If label 3 of 1 to 4 was merged into 1, the roots 1, 2 and 4 become components 1, 2 and 3,
    // and cells labelled 3 get component 1.
    std::vector<int32_t> final(table.parent.size(), 0);
    int32_t k = 1;
    for (size_t label = 1; label < table.parent.size(); ++label) {
        if (table.Find(static_cast<int32_t>(label)) == static_cast<int32_t>(label)) final[label] = k++;
    }
    for (int column = 1; column < columns; ++column) {
        for (int row = 1; row < rows; ++row) {
            AreaNode& node = Node(column, row);
            if (node.city != -1) node.component = final[table.Find(node.component)];
        }
    }

    // Cleared before the comparisons, so that an early return of 0 leaves no main component from
    // an earlier run.
    mainComponent = 0;
    int found = 0;
    int32_t component = 0;
    // The first present object sets the component that the others must match; absent ones are
    // passed over. An object off the grid counts as component 0, the value of a cell without a
    // label.
    auto visit = [&](const ObjectState& s) {
        if (s.absent) return true;
        const int32_t c = InGrid(s.column, s.row) ? Node(s.column, s.row).component : 0;
        if (!found) {
            found = 1;
            component = c;
            return true;
        }
        return c == component;
    };
    for (size_t i = 1; i < cityStates.size(); ++i) {
        if (!visit(cityStates[i])) return 0;
    }
    for (size_t j = 1; j < villageStates.size(); ++j) {
        if (!visit(villageStates[j])) return 0;
    }
    mainComponent = component;
    return 1;
}

// The flood of one city's area from (column, row), taking the steps that
// FloodStepOpen allows. Cells outside the main component count as visited
// from the start, so the flood never enters them.
void CAreaCalculator::FloodFrom(int column, int row, int city) {
    if (!InGrid(column, row)) return;
    const size_t slotCount = nodes.StoredCount();
    // A slot counts as visited when its stamp equals the current generation, so starting another
    // flood takes one increment instead of clearing the array. A changed slot count invalidates
    // the old stamps.
    if (visitStamp.size() != slotCount) {
        visitStamp.assign(slotCount, 0);
        visitGeneration = 0;
    }
    if (++visitGeneration == 0) {  // wrapped: start the stamps afresh
        std::fill(visitStamp.begin(), visitStamp.end(), 0);
        visitGeneration = 1;
    }
    // City 0 is passable land without an owner, so only negative values and positions off the grid
    // block.
    auto blocked = [this](int c, int r) { return !InGrid(c, r) || Node(c, r).city < 0; };

    // The start is marked and expanded whatever its owner or component; the tests below apply to
    // its neighbours only.
    Node(column, row).mark = 1;
    visitStamp[static_cast<size_t>(SlotAt(column, row))] = visitGeneration;
    floodQueue.clear();
    floodQueue.push_back(NodeIndex(column, row));
    AreaNode* const stored = nodes.Stored();
    // The queue grows while it is walked, so it is read by position: a push may move its storage.
    // An index splits back into column and row; with 10 rows, 37 is column 3, row 7.
    for (size_t head = 0; head < floodQueue.size(); ++head) {
        const int c = floodQueue[head] / rows, r = floodQueue[head] % rows;
        for (int dc = -1; dc <= 1; ++dc) {
            for (int dr = -1; dr <= 1; ++dr) {
                if (dc == 0 && dr == 0) continue;
                const int nc = c + dc, nr = r + dr;
                if (!InGrid(nc, nr)) continue;
                // The flank offsets are relative to the cell being expanded: a step (1,1) from
                // (4,7) asks about (5,7) and (4,8).
                if (!FloodStepOpen(dc, dr, [&](int fc, int fr) { return blocked(c + fc, r + fr); })) continue;
                const int32_t slot = SlotAt(nc, nr);
                AreaNode& node = stored[slot];
                if (node.city <= 0 || node.city != city) continue;
                if (visitStamp[static_cast<size_t>(slot)] == visitGeneration || node.component != mainComponent)
                    continue;
                visitStamp[static_cast<size_t>(slot)] = visitGeneration;
                node.mark = 1;
                floodQueue.push_back(NodeIndex(nc, nr));
            }
        }
    }
}

// Marking these cells keeps IsDetachedCell from reporting land that is separate from the main
// component. With mainComponent 0, that covers every labelled cell.
void CAreaCalculator::MarkOutsideMain() {
    for (AreaNode& node : nodes) {
        if (node.city != -1 && node.component != mainComponent) node.mark = 1;
    }
}

// Adds to the marks already set and clears none; MarkConnectedCells is the one that starts from
// cleared marks.
void CAreaCalculator::FloodArea(int column, int row, int city) {
    FloodFrom(column, row, city);
    MarkOutsideMain();
}

// Relies on the components and mainComponent that CheckConnected left. The cells outside the main
// component are marked once after all floods, not once per city.
void CAreaCalculator::MarkConnectedCells() {
    for (int column = 1; column < columns; ++column) {
        for (int row = 1; row < rows; ++row) Node(column, row).mark = 0;
    }
    for (size_t i = 1; i < cityStates.size(); ++i) {
        const ObjectState& s = cityStates[i];
        if (!s.absent) FloodFrom(s.column, s.row, static_cast<int>(i));
    }
    MarkOutsideMain();
}

// Unmarked land counts as detached only if it belongs to a city or a subArea; unowned land gives
// 0, as does a position off the grid.
int CAreaCalculator::IsDetachedCell(int column, int row) const {
    if (!InGrid(column, row)) return 0;
    const AreaNode& node = Node(column, row);
    return node.city != -1 && node.mark == 0 && (node.city != 0 || node.subArea != 0);
}

// ---- The validity check's own, lighter structure -------------------------------------

CConnectivityCheck::CConnectivityCheck(const CGameMap& map) : map_(map), columns_(map.columns), rows_(map.rows) {
    // Object positions and owners as a fresh calculator takes them.
    cities_.assign(static_cast<size_t>(map.maxCities) + 1, Position());
    // Positions start out absent, so a city without a place on the map, like entry 0, stays
    // absent.
    for (int i = 1; i <= map.maxCities; ++i) {
        int x = 0, y = 0;
        if (!map.GetCityPos(i, &x, &y)) continue;
        map.CellIndex(x, y, &cities_[i].column, &cities_[i].row);
        cities_[i].absent = false;
    }
    // Filled before the cell loop, which needs each village's city for cells that name a village
    // but no city.
    std::vector<int16_t> villageOwner(static_cast<size_t>(map.maxVillages) + 1, 0);
    villages_.assign(static_cast<size_t>(map.maxVillages) + 1, Position());
    for (int j = 1; j <= map.maxVillages; ++j) {
        int x = 0, y = 0;
        if (!map.GetVillagePos(j, &x, &y)) continue;
        map.CellIndex(x, y, &villages_[j].column, &villages_[j].row);
        villages_[j].absent = false;
        int city = 0;
        map.GetOwners(x, y, &city, nullptr);
        villageOwner[j] = static_cast<int16_t>(city > 0 && city <= map.maxCities ? city : 0);
    }
    const size_t cells = static_cast<size_t>(columns_) * static_cast<size_t>(rows_);
    // One bit per cell, rounded up to whole bytes: 10 cells take 2 bytes.
    passable_.assign((cells + 7) / 8, 0);
    for (int column = 0; column < columns_; ++column) {
        const int x = map.left + column;
        for (int row = 0; row < rows_; ++row) {
            // Storage rows run downwards from the top, so y falls as row rises.
            const int y = map.top - row;
            if (!(map.IsGround(x, y) && map.IsPassable(x, y))) continue;
            const MapCell& cell = map.CellAt(x, y);
            // Owner numbers that name no table entry (damaged data) count as none.
            const int city = cell.city > 0 && cell.city <= map.maxCities ? cell.city : 0;
            const int village = cell.village > 0 && cell.village <= map.maxVillages ? cell.village : 0;
            const int32_t index = Index(column, row);
            // Index 13 sets bit 5 of byte 1.
            passable_[static_cast<size_t>(index) >> 3] |= static_cast<uint8_t>(1u << (index & 7));
            // city_ and flags_ get one entry per passable cell, in rising storage index. Land
            // computes exactly this position, so the loop order and the paired pushes must stay in
            // step with the bits.
            city_.push_back(static_cast<int16_t>(village != 0 && city == 0 ? villageOwner[village] : city));
            flags_.push_back(city_.back() != 0 || village != 0 ? kOwned : 0);
        }
    }
    // Running totals: if the first three bytes hold 3, 5 and 2 set bits, their entries are 0, 3
    // and 8.
    landBefore_.resize(passable_.size());
    int32_t before = 0;
    for (size_t byte = 0; byte < passable_.size(); ++byte) {
        landBefore_[byte] = before;
        before += kByteBits.count[passable_[byte]];
    }
}

// Whether a cell starts a label depends on passability alone, so both runs hand out the same
// provisional labels in the same order. That is why the labels need not be stored per cell between
// the runs.
void CConnectivityCheck::Scan(bool merge) {
    // Labels of the previous and the current column only: the scan looks no
    // further back. The first run keeps the labels of the objects' cells.
    std::vector<std::pair<int32_t, size_t>> objects;  // cell index, slot in objectLabel_
    if (merge) {
        // Objects that are absent, off the grid or on a blocked cell keep label 0.
        objectLabel_.assign(cities_.size() + villages_.size(), 0);
        for (size_t k = 0; k < objectLabel_.size(); ++k) {
            const Position& p = k < cities_.size() ? cities_[k] : villages_[k - cities_.size()];
            if (!p.absent && InGrid(p.column, p.row)) objects.emplace_back(Index(p.column, p.row), k);
        }
        // Sorted by cell index, the objects can be matched to the scan with one advancing
        // position.
        std::sort(objects.begin(), objects.end());
    }
    LabelTable table;
    // A copy, because Find shortens paths in the table it works on; parent_ itself stays as the
    // first run left it.
    if (!merge) table.parent = parent_;
    int32_t counter = 0;
    size_t next = 0;
    std::vector<int32_t> previous(static_cast<size_t>(rows_), 0), current(static_cast<size_t>(rows_), 0);
    // The passable bits of the previous and the current column, unpacked.
    std::vector<uint8_t> openBefore(static_cast<size_t>(rows_), 0), open(static_cast<size_t>(rows_), 0);
    for (int row = 0; row < rows_ && columns_ > 0; ++row) openBefore[row] = Passable(0, row);
    for (int column = 1; column < columns_; ++column) {
        for (int row = 0; row < rows_; ++row) open[row] = Passable(column, row);
        // The passable cells come in scan order: their places count up.
        int32_t land = rows_ > 1 ? Land(Index(column, 1)) : 0;
        for (int row = 1; row < rows_; ++row) {
            const bool self = open[row] != 0;
            int32_t label = LabelCell(self, open[row - 1] != 0, openBefore[row] != 0, openBefore[row - 1] != 0,
                                      current[row - 1], previous[row], previous[row - 1], merge ? &table : nullptr);
            // The plain counter repeats the sequence 1, 2, 3 that NewLabel gave in the first run.
            if (label < 0) label = merge ? table.NewLabel() : ++counter;
            current[row] = self ? label : 0;
            if (merge) {
                // Objects in column 0 or row 0 have indices the scan never visits; they are
                // stepped over and keep label 0. Several objects on one cell all get its label.
                const int32_t index = Index(column, row);
                while (next < objects.size() && objects[next].first < index) ++next;
                for (; next < objects.size() && objects[next].first == index; ++next)
                    objectLabel_[objects[next].second] = current[row];
            } else if (self && mainRoot_ >= 0 && table.Find(label) == mainRoot_) {
                flags_[land] |= kMain;
            }
            // Advances only past passable cells, so land stays the place of the next one in
            // flags_.
            land += self;
        }
        // The buffers trade roles; the older column's values are overwritten row by row in the
        // next pass, while entry 0 of the label buffers is never written and stays 0.
        std::swap(previous, current);
        std::swap(openBefore, open);
    }
    if (merge) {
        // Resolved only after the whole scan, since a later column can still merge two classes.
        for (size_t k = 0; k < objectLabel_.size(); ++k)
            if (objectLabel_[k] > 0) objectLabel_[k] = table.Find(objectLabel_[k]);
        parent_ = std::move(table.parent);
    }
}

// The component compared here is the class's smallest label, not a consecutive number; only
// equality matters. A mismatch leaves mainRoot_ at -1.
int CConnectivityCheck::CheckConnected() {
    Scan(true);
    mainRoot_ = -1;
    bool found = false;
    int32_t component = 0;
    for (size_t k = 0; k < objectLabel_.size(); ++k) {
        const Position& p = k < cities_.size() ? cities_[k] : villages_[k - cities_.size()];
        if (p.absent) continue;
        if (!found) {
            found = true;
            component = objectLabel_[k];
        } else if (objectLabel_[k] != component) {
            return 0;
        }
    }
    // Objects that all have label 0 agree and give 1, but name no main component.
    if (component > 0) mainRoot_ = component;
    return 1;
}

void CConnectivityCheck::FloodFrom(int column, int row, int city) {
    if (!InGrid(column, row)) return;
    auto blocked = [this](int c, int r) { return !InGrid(c, r) || !Passable(c, r); };
    const int32_t start = Index(column, row);
    // Land is meaningful for passable cells only; for a blocked start it would give the place of
    // the next passable cell and mark the wrong one.
    if (Passable(start)) flags_[Land(start)] |= kMark;
    queue_.clear();
    queue_.push_back(start);
    for (size_t head = 0; head < queue_.size(); ++head) {
        const int c = queue_[head] / rows_, r = queue_[head] % rows_;
        for (int dc = -1; dc <= 1; ++dc) {
            for (int dr = -1; dr <= 1; ++dr) {
                if (dc == 0 && dr == 0) continue;
                const int nc = c + dc, nr = r + dr;
                if (!InGrid(nc, nr)) continue;
                if (!FloodStepOpen(dc, dr, [&](int fc, int fr) { return blocked(c + fc, r + fr); })) continue;
                const int32_t index = Index(nc, nr);
                // Must come before Land, for the same reason as at the start cell.
                if (!Passable(index)) continue;
                const int32_t land = Land(index);
                if (city_[land] <= 0 || city_[land] != city) continue;
                // Only this city's flood enters its cells, so one bit tells
                // the cells it has visited; its start counts as visited too.
                if (index == start || (flags_[land] & kVisited) || !(flags_[land] & kMain)) continue;
                flags_[land] |= kVisited | kMark;
                queue_.push_back(index);
            }
        }
    }
}

// kOwned survives the reset, as it comes from the map. The second scan has to set kMain before the
// floods, which enter only cells that carry it. Without a main component no flood leaves its
// start, and the last loop marks everything.
void CConnectivityCheck::MarkConnectedCells() {
    for (uint8_t& f : flags_) f &= static_cast<uint8_t>(~(kMark | kVisited | kMain));
    if (mainRoot_ >= 0) Scan(false);
    for (size_t i = 1; i < cities_.size(); ++i)
        if (!cities_[i].absent) FloodFrom(cities_[i].column, cities_[i].row, static_cast<int>(i));
    for (uint8_t& f : flags_)
        if (!(f & kMain)) f |= kMark;
    // Assigning an empty vector gives up the queue's storage, which clear() would keep.
    queue_ = std::vector<int32_t>();
}

// A cell whose village has no city is owned but has city_ 0, so no flood enters it; in the main
// component it is detached unless a city stands on it.
int CConnectivityCheck::IsDetachedCell(int column, int row) const {
    if (!InGrid(column, row)) return 0;
    const int32_t index = Index(column, row);
    if (!Passable(index)) return 0;
    const uint8_t f = flags_[Land(index)];
    return !(f & kMark) && (f & kOwned);
}
