// Small maps drawn as text for the model tests.
//
// Rows run north to south and cover the playable area only; the border ring
// is added around them. Characters:
//   x No Land   . Land   ~ Sea   d Desert   s Swamp   f Forest
//   M mountain interior   ^ single-cell mountain   C city   V village
// Cities and villages are added in reading order (west to east, north to
// south), so the first C is city 1.
#pragma once

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/GameMap.h"

struct Cell {
    int x, y;
};

// (x, y) of the character at column col, row row of the drawing.
inline Cell At(const CGameMap& m, int col, int row) { return {m.left + 1 + col, m.top - 1 - row}; }

inline int CodeOfChar(char c) {
    switch (c) {
    case 'x': return kNoLand;
    case '.': return kLand;
    case '~': return kSea;
    case 'd': return kDesert;
    case 's': return kSwamp;
    case 'f': return kForest;
    case 'M': return kMountain;
    case '^': return kMountainSingle;
    case 'C': return kCity;
    case 'V': return kVillage;
    }
    throw std::invalid_argument(std::string("unknown map character ") + c);
}

inline std::unique_ptr<CGameMap> MapFromText(const std::vector<std::string>& text,
                                             int maxCities = 24, int maxVillages = 72) {
    const int columns = static_cast<int>(text.at(0).size()) + 2;
    const int rows = static_cast<int>(text.size()) + 2;
    auto m = std::make_unique<CGameMap>(columns, rows, -(columns / 2), -(rows / 2), maxCities,
                                        maxVillages, 3, 21, 10);
    for (int row = 0; row < static_cast<int>(text.size()); ++row) {
        if (static_cast<int>(text[row].size()) != columns - 2)
            throw std::invalid_argument("map rows differ in length");
        for (int col = 0; col < columns - 2; ++col) {
            const Cell p = At(*m, col, row);
            MapCell& cell = m->CellAt(p.x, p.y);
            cell.code = CodeOfChar(text[row][col]);
            if (cell.code == kCity) cell.city = m->AddCity(p.x, p.y);
            if (cell.code == kVillage) cell.village = m->AddVillage(p.x, p.y);
        }
    }
    return m;
}

// The playable area drawn back with the same characters, by terrain class
// (a mountain tile of any kind prints as M, an edge tile as its plain class).
inline std::vector<std::string> ClassText(const CGameMap& m) {
    std::vector<std::string> out;
    for (int y = m.top - 1; y > m.bottom; --y) {
        std::string line;
        for (int x = m.left + 1; x < m.right; ++x) {
            const int code = m.CodeAt(x, y);
            char c = '?';
            switch (TerrainClass(code)) {
            case kNoLand: c = code == kNoLand ? 'x' : '?'; break;
            case kLand: c = code == kCity ? 'C' : code == kVillage ? 'V' : '.'; break;
            case kSea: c = '~'; break;
            case kDesert: c = 'd'; break;
            case kSwamp: c = 's'; break;
            case kForest: c = 'f'; break;
            case kMountain: c = code == kMountainSingle ? '^' : 'M'; break;
            }
            line += c;
        }
        out.push_back(line);
    }
    return out;
}

// The exact codes of a block of cells, north row first, "%3d" each.
inline std::vector<std::string> CodeText(const CGameMap& m, int x1, int y1, int x2, int y2) {
    std::vector<std::string> out;
    for (int y = y2; y >= y1; --y) {
        std::string line;
        for (int x = x1; x <= x2; ++x) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%3d", m.CodeAt(x, y));
            line += buf;
        }
        out.push_back(line);
    }
    return out;
}

// The codes of the whole playable area.
inline std::vector<std::string> CodeText(const CGameMap& m) {
    return CodeText(m, m.left + 1, m.bottom + 1, m.right - 1, m.top - 1);
}
