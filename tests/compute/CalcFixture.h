// The calculator tests' view of a drawn map (support/MapText.h): storage
// positions of drawing characters and one key's distances as text.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "compute/AreaCalculator.h"
#include "model/GameMap.h"
#include "support/MapText.h"

// Storage position of the character at (col, row) of a drawing.
struct Pos {
    int column, row;
};
inline Pos P(int col, int row) { return {col + 1, row + 1}; }

// One key's distances over the playable area, in the drawing's layout: each
// cell as "%5d", or "    -" when the key is not in its list.
inline std::vector<std::string> DistanceText(const CAreaCalculator& calc, int key) {
    std::vector<std::string> out;
    for (int row = 1; row < calc.rows - 1; ++row) {
        std::string line;
        for (int column = 1; column < calc.columns - 1; ++column) {
            int d = 0;
            char buf[16];
            if (calc.Node(column, row).candidates.Find(key, &d))
                std::snprintf(buf, sizeof buf, "%5d", d);
            else
                std::snprintf(buf, sizeof buf, "    -");
            line += buf;
        }
        out.push_back(line);
    }
    return out;
}
