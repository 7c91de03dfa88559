// Land components and the connected parts of city areas.
#include <algorithm>
#include <vector>

#include "compute/AreaCalculator.h"

namespace {

// Equivalence classes of provisional labels; each class is represented by its
// smallest label, so classes keep the order in which their first cell was met.
struct LabelTable {
    std::vector<int32_t> parent{0};

    int32_t NewLabel() {
        parent.push_back(static_cast<int32_t>(parent.size()));
        return static_cast<int32_t>(parent.size()) - 1;
    }
    int32_t Find(int32_t a) {
        while (parent[a] != a) {
            parent[a] = parent[parent[a]];
            a = parent[a];
        }
        return a;
    }
    void Merge(int32_t a, int32_t b) {
        a = Find(a);
        b = Find(b);
        if (a < b) parent[b] = a;
        else if (b < a) parent[a] = b;
    }
};

}  // namespace

int CAreaCalculator::CheckConnected() {
    for (int column = 1; column < columns; ++column) {
        for (int row = 1; row < rows; ++row) Node(column, row).component = 0;
    }
    LabelTable table;
    auto passable = [this](int column, int row) { return Node(column, row).city != -1; };
    // One scan, column by column: every cell looks at its neighbours above,
    // to the left and above-left, which were scanned before it; a blocked
    // cell still joins its left and upper neighbours, which touch at its
    // corner. This labels exactly the eight-neighbourhood components.
    for (int column = 1; column < columns; ++column) {
        for (int row = 1; row < rows; ++row) {
            const bool up = passable(column, row - 1);
            const bool left = passable(column - 1, row);
            const int32_t upLabel = Node(column, row - 1).component;
            const int32_t leftLabel = Node(column - 1, row).component;
            AreaNode& node = Node(column, row);
            if (node.city != -1) {
                if (passable(column - 1, row - 1)) {
                    node.component = Node(column - 1, row - 1).component;
                } else if (up && left) {
                    table.Merge(upLabel, leftLabel);
                    node.component = leftLabel;
                } else if (up) {
                    node.component = upLabel;
                } else if (left) {
                    node.component = leftLabel;
                } else {
                    node.component = table.NewLabel();
                }
            } else if (up && left && upLabel != leftLabel) {
                table.Merge(upLabel, leftLabel);
            }
        }
    }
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

    mainComponent = 0;
    int found = 0;
    int32_t component = 0;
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

// The flood of one city's area from (column, row): side steps, and corner
// steps whose two flanking cells are both impassable. Cells outside the main
// component count as visited from the start, so the flood never enters them.
void CAreaCalculator::FloodFrom(int column, int row, int city) {
    if (!InGrid(column, row)) return;
    const size_t cellCount = nodes.size();
    if (visitStamp.size() != cellCount) {
        visitStamp.assign(cellCount, 0);
        visitGeneration = 0;
    }
    if (++visitGeneration == 0) {  // wrapped: start the stamps afresh
        std::fill(visitStamp.begin(), visitStamp.end(), 0);
        visitGeneration = 1;
    }
    auto blocked = [this](int c, int r) { return !InGrid(c, r) || Node(c, r).city < 0; };

    Node(column, row).mark = 1;
    visitStamp[NodeIndex(column, row)] = visitGeneration;
    floodQueue.clear();
    floodQueue.push_back(NodeIndex(column, row));
    for (size_t head = 0; head < floodQueue.size(); ++head) {
        const int c = floodQueue[head] / rows, r = floodQueue[head] % rows;
        for (int dc = -1; dc <= 1; ++dc) {
            for (int dr = -1; dr <= 1; ++dr) {
                if (dc == 0 && dr == 0) continue;
                const int nc = c + dc, nr = r + dr;
                if (!InGrid(nc, nr)) continue;
                if (dc != 0 && dr != 0 && !(blocked(c, nr) && blocked(nc, r))) continue;
                const int32_t index = NodeIndex(nc, nr);
                AreaNode& node = nodes[index];
                if (node.city <= 0 || node.city != city) continue;
                if (visitStamp[index] == visitGeneration || node.component != mainComponent) continue;
                visitStamp[index] = visitGeneration;
                node.mark = 1;
                floodQueue.push_back(index);
            }
        }
    }
}

void CAreaCalculator::MarkOutsideMain() {
    for (AreaNode& node : nodes) {
        if (node.city != -1 && node.component != mainComponent) node.mark = 1;
    }
}

void CAreaCalculator::FloodArea(int column, int row, int city) {
    FloodFrom(column, row, city);
    MarkOutsideMain();
}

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

int CAreaCalculator::IsDetachedCell(int column, int row) const {
    if (!InGrid(column, row)) return 0;
    const AreaNode& node = Node(column, row);
    return node.city != -1 && node.mark == 0 && (node.city != 0 || node.subArea != 0);
}
