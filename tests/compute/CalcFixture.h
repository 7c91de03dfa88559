// Small maps drawn as text for the calculator tests.
//
// Rows run north to south and cover the playable area only; the border ring
// is added around them. Terrain characters:
//   x No Land   . Land   ~ Sea   d Desert   s Swamp   f Forest
//   M mountain   p closed pass (43)   o open pass (45)   C city   V village
// Cities and villages are numbered in reading order (west to east, north to
// south), so the first C is city 1.
//
// The optional owner drawing has the same size: '1'..'9' a cell owned by that
// city directly (on a V: the village's owner city), 'a'..'z' a cell owned by
// village 1..26 directly; any other character owns nothing.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "compute/AreaCalculator.h"
#include "model/GameMap.h"

struct MapParams {
    int maxCities = 24;
    int maxVillages = 72;
    int villPerCity = 3;
    int areaPerCity = 21;
    int areaPerVill = 10;
};

inline int CalcCodeOfChar(char c) {
    switch (c) {
    case 'x': return kNoLand;
    case '.': return kLand;
    case '~': return kSea;
    case 'd': return kDesert;
    case 's': return kSwamp;
    case 'f': return kForest;
    case 'M': return kMountain;
    case 'p': return kPassNWSE;
    case 'o': return kPassNWSEOpen;
    case 'C': return kCity;
    case 'V': return kVillage;
    }
    throw std::invalid_argument(std::string("unknown map character ") + c);
}

inline std::unique_ptr<CGameMap> DrawMap(const std::vector<std::string>& terrain,
                                         const std::vector<std::string>& owners = {},
                                         MapParams p = MapParams()) {
    const int columns = static_cast<int>(terrain.at(0).size()) + 2;
    const int rows = static_cast<int>(terrain.size()) + 2;
    auto m = std::make_unique<CGameMap>(columns, rows, -(columns / 2), -(rows / 2), p.maxCities,
                                        p.maxVillages, p.villPerCity, p.areaPerCity,
                                        p.areaPerVill);
    for (int row = 0; row < rows - 2; ++row) {
        if (static_cast<int>(terrain[row].size()) != columns - 2)
            throw std::invalid_argument("map rows differ in length");
        for (int col = 0; col < columns - 2; ++col) {
            const int x = m->left + 1 + col, y = m->top - 1 - row;
            MapCell& cell = m->CellAt(x, y);
            cell.code = CalcCodeOfChar(terrain[row][col]);
            const char o = owners.empty() ? ' ' : owners.at(row).at(col);
            const int ownerCity = (o >= '1' && o <= '9') ? o - '0' : 0;
            if (cell.code == kCity) {
                cell.city = m->AddCity(x, y);
            } else if (cell.code == kVillage) {
                cell.village = m->AddVillage(x, y);
                cell.city = ownerCity;
                m->villages[cell.village].ownerCity = static_cast<int16_t>(ownerCity);
            } else if (ownerCity) {
                cell.city = ownerCity;
            } else if (o >= 'a' && o <= 'z') {
                cell.village = o - 'a' + 1;
            }
        }
    }
    return m;
}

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
