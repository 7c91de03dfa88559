/*
 * Tests the area calculator on small drawn maps, with the expected results drawn in the same
 * layout. CheckConnected numbers the land components and picks the one that holds all objects;
 * MarkConnectedCells or FloodArea then marks cells, and owned cells left without a mark count as
 * detached. Two helpers turn the calculator's nodes back into text, leaving out the border ring.
 * Random maps are also compared with a flood fill written here.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "CalcFixture.h"
#include "CalcRandomMap.h"

namespace {

using Text = std::vector<std::string>;

// Component labels in the drawing's layout: 1..9, then a, b, ... for 10 on;
// '#' for a cell that is not passable.
Text ComponentText(const CAreaCalculator& calc) {
    Text out;
    for (int row = 1; row < calc.rows - 1; ++row) {
        std::string line;
        for (int column = 1; column < calc.columns - 1; ++column) {
            const AreaNode& n = calc.Node(column, row);
            // City -1 stands for a blocked node, which must keep component 0; a '?' makes the
            // comparison fail if one got a label.
            if (n.city == -1) line += n.component == 0 ? '#' : '?';
            else if (n.component < 10) line += static_cast<char>('0' + n.component);
            else line += static_cast<char>('a' + n.component - 10);
        }
        out.push_back(line);
    }
    return out;
}

// After MarkConnectedCells: D detached, m marked, '.' neither, '#' blocked.
Text MarkText(const CAreaCalculator& calc) {
    Text out;
    for (int row = 1; row < calc.rows - 1; ++row) {
        std::string line;
        for (int column = 1; column < calc.columns - 1; ++column) {
            const AreaNode& n = calc.Node(column, row);
            // What reaches '.' is passable, unmarked and not detached, which in these cases means
            // that it has no owner.
            line += n.city == -1                         ? '#'
                    : calc.IsDetachedCell(column, row)  ? 'D'
                    : n.mark                            ? 'm'
                                                        : '.';
        }
        out.push_back(line);
    }
    return out;
}

struct LabelCase {
    const char* name;
    Text terrain;
    Text labels;
};

}  // namespace

// Numbers follow a scan down each column, columns from left to right, so the islands read 1, 2, 3
// downwards before 4 starts the next column. In the merging case the top of the middle strip
// touches no land scanned before it; its link to the first strip shows only one row lower, through
// the bottom row.
TEST(ConnectLabels, EightNeighbourComponentsInScanOrder) {
    const std::vector<LabelCase> cases = {
        {"corner contact joins two masses", {"..~~", "..~~", "~~..", "~~.."},
         {"11##", "11##", "##11", "##11"}},
        {"chains running north-east and south-east", {".~~~.~", "~.~.~.", "~~.~~~"},
         {"1###1#", "#1#1#1", "##1###"}},
        {"labels met apart and merged later", {".~.~.", ".~.~.", "....."},
         {"1#1#1", "1#1#1", "11111"}},
        {"blocked cell between left and up neighbours", {"~.", ".~", "~."},
         {"#1", "1#", "#1"}},
        {"numbered by the first cell in column order", {"~~.", "~~~", ".~~"},
         {"##2", "###", "1##"}},
        {"more than ten islands",
         {".~.~.~.~.", "~~~~~~~~~", ".~.~.~.~.", "~~~~~~~~~", ".~.~.~.~."},
         {"1#4#7#a#d", "#########", "2#5#8#b#e", "#########", "3#6#9#c#f"}},
    };
    for (const LabelCase& c : cases) {
        auto m = DrawMap(c.terrain);
        CAreaCalculator calc(m.get());
        EXPECT_EQ(1, calc.CheckConnected()) << c.name;  // no objects: connected
        EXPECT_EQ(0, calc.mainComponent) << c.name;
        EXPECT_EQ(c.labels, ComponentText(calc)) << c.name;
    }
}

// A plain flood fill in scan order gives the exact components; the labelling
// must agree with it cell for cell on maps with hundreds of components.
TEST(ConnectLabels, MatchesAFloodFillOnRandomMaps) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        auto m = RandomMap(seed, 57, 43, 0, 0, 55 + static_cast<int>(seed % 3) * 5);
        CAreaCalculator calc(m.get());
        calc.CheckConnected();
        std::vector<int> label(calc.nodes.size(), 0);
        int next = 0;
        // Columns must be the outer loop here: the comparison below is on the numbers themselves,
        // so a row scan would find the same components and still fail.
        for (int column = 1; column < calc.columns; ++column) {
            for (int row = 1; row < calc.rows; ++row) {
                if (calc.Node(column, row).city == -1 || label[calc.NodeIndex(column, row)])
                    continue;
                ++next;
                std::deque<std::pair<int, int>> queue{{column, row}};
                label[calc.NodeIndex(column, row)] = next;
                while (!queue.empty()) {
                    auto [c, r] = queue.front();
                    queue.pop_front();
                    for (int dc = -1; dc <= 1; ++dc)
                        for (int dr = -1; dr <= 1; ++dr) {
                            const int nc = c + dc, nr = r + dr;
                            if (!calc.InGrid(nc, nr) || calc.Node(nc, nr).city == -1) continue;
                            int& l = label[calc.NodeIndex(nc, nr)];
                            if (l) continue;
                            l = next;
                            queue.push_back({nc, nr});
                        }
                }
            }
        }
        ASSERT_GT(next, 20) << seed;
        // Blocked nodes are compared too and must have component 0, the value the fill leaves them
        // with.
        for (size_t i = 0; i < label.size(); ++i)
            ASSERT_EQ(label[i], calc.nodes[i].component) << "seed " << seed << " node " << i;
    }
}

// Success gives the number of the shared component, which need not be 1: land without objects may
// come first in the scan. On failure both answers are 0.
TEST(ConnectObjects, AllObjectsMustShareOneComponent) {
    struct Case {
        const char* name;
        Text terrain;
        int connected;
        int mainComponent;
    };
    const std::vector<Case> cases = {
        {"cities and village on one mass", {"~~C", "~.~", "V.~", "~~~", "..~"}, 1, 1},
        {"a city on another mass", {"C~~", "~~~", "..C"}, 0, 0},
        {"a village on another mass", {"C.~V"}, 0, 0},
        {"objects on the second component", {".~C", ".~V"}, 1, 2},
    };
    for (const Case& c : cases) {
        auto m = DrawMap(c.terrain);
        CAreaCalculator calc(m.get());
        EXPECT_EQ(c.connected, calc.CheckConnected()) << c.name;
        EXPECT_EQ(c.mainComponent, calc.mainComponent) << c.name;
    }
}

struct MarkCase {
    const char* name;
    Text terrain;
    Text owners;
    Text marks;
};

// In the flank case city 1's lower cell meets its area only at a corner, and both cells beside
// that corner are passable and belong to city 2, so it stays detached. With mountains on both
// flanks the same step connects.
TEST(ConnectMarks, AreaFloodAndDetachedCells) {
    const std::vector<MarkCase> cases = {
        {"an area split by sea within one land mass",
         {"C.~..", "C...."}, {"11.11", "22222"}, {"mm#DD", "mmmmm"}},
        {"a corner between two impassable cells connects",
         {"C.M", ".M.", "..~"}, {"11.", "1.1", "..."}, {"mm#", "m#m", "..#"}},
        {"a corner with passable flanks of another city does not",
         {"C..C", "...."}, {"1122", "2212"}, {"mmmm", "DDDm"}},
        {"an unowned cell blocks the flood and is not detached",
         {"C...", "~~~~"}, {"1.11", "...."}, {"m.DD", "####"}},
        {"village cells count for their owner city",
         {"C.V.", "...."}, {"1a1a", "a..1"}, {"mmmm", "m..m"}},
        {"owned cells outside the main component are marked",
         {"C.~.", "..~."}, {"11.1", "...2"}, {"mm#m", "..#m"}},
    };
    for (const MarkCase& c : cases) {
        auto m = DrawMap(c.terrain, c.owners);
        CAreaCalculator calc(m.get());
        // Marking depends on the components found here, since owned cells outside the main one are
        // marked without being reached.
        calc.CheckConnected();
        calc.MarkConnectedCells();
        EXPECT_EQ(c.marks, MarkText(calc)) << c.name;
    }
}

// Only city 2 is flooded, yet city 3's cells on the other mass are marked as well, so they do not
// count as detached.
TEST(ConnectMarks, FloodAreaMarksOneCityAndTheLandOutside) {
    auto m = DrawMap({"C..C~.", "....~."}, {"1122.3", "1112.3"});
    CAreaCalculator calc(m.get());
    ASSERT_EQ(1, calc.CheckConnected());
    const Pos c2 = P(3, 0);
    calc.FloodArea(c2.column, c2.row, 2);
    EXPECT_EQ((Text{"DDmm#m", "DDDm#m"}), MarkText(calc));
    // Every owned cell left unmarked counts as detached, including city 1's.
    EXPECT_EQ(1, calc.IsDetachedCell(P(0, 0).column, P(0, 0).row));
    // Coordinates off the grid are answered with 0.
    EXPECT_EQ(0, calc.IsDetachedCell(-1, 0));
}
