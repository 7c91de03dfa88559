/*
 * Turns text drawings into maps and maps back into text, so that tests can state both input and
 * expectation as pictures. DrawMap sizes the map from the drawing, adds the ring and fills the
 * cells in reading order, which fixes the numbers of cities and villages. The output functions
 * walk from north to south as well, so their first line is the northernmost row.
 */
#include "support/MapText.h"

#include <cstdio>
#include <stdexcept>

namespace {

struct CharCode {
    char c;
    int code;
};

// Both directions search from the front, so a character or code entered twice would be hidden by
// its first entry.
constexpr CharCode kTable[] = {
    {'x', kNoLand},      {'.', kLand},          {'~', kSea},          {'d', kDesert},
    {'s', kSwamp},       {'f', kForest},        {'M', kMountain},     {'^', kMountainSingle},
    {'7', kMountainNW},  {'8', kMountainN},     {'9', kMountainNE},   {'4', kMountainW},
    {'6', kMountainE},   {'1', kMountainSW},    {'2', kMountainS},    {'3', kMountainSE},
    {'p', kPassNWSE},    {'P', kPassNESW},      {'o', kPassNWSEOpen}, {'O', kPassNESWOpen},
    {'C', kCity},        {'V', kVillage},
};

}  // namespace

int CodeOfChar(char c) {
    for (const CharCode& e : kTable)
        if (e.c == c) return e.code;
    throw std::invalid_argument(std::string("unknown map character ") + c);
}

char CharOfCode(int code) {
    for (const CharCode& e : kTable)
        if (e.code == code) return e.c;
    // No entry uses the character 0, so it can mean "none"; ClassText turns it into '?'.
    return 0;
}

std::unique_ptr<CGameMap> DrawMap(const std::vector<std::string>& terrain, const std::vector<std::string>& owners,
                                  const MapParams& p) {
    MapParams shape = p;
    // One ring cell on each side: 3 lines of 5 characters make 7 columns and 5 rows.
    shape.columns = static_cast<int>(terrain.at(0).size()) + 2;
    shape.rows = static_cast<int>(terrain.size()) + 2;
    // A size left unset in p follows the drawing; one that is set has to count the ring too.
    if ((p.columns != MapParams::kUnset && p.columns != shape.columns) ||
        (p.rows != MapParams::kUnset && p.rows != shape.rows))
        throw std::invalid_argument("the drawing's size differs from the map's");
    if (!owners.empty() && owners.size() != terrain.size())
        throw std::invalid_argument("the owner drawing's size differs from the map's");
    auto m = NewMap(shape);
    for (int row = 0; row < shape.rows - 2; ++row) {
        if (static_cast<int>(terrain[row].size()) != shape.columns - 2)
            throw std::invalid_argument("map rows differ in length");
        for (int col = 0; col < shape.columns - 2; ++col) {
            const Cell at = At(*m, col, row);
            MapCell& cell = m->CellAt(at.x, at.y);
            cell.code = CodeOfChar(terrain[row][col]);
            const char o = owners.empty() ? ' ' : owners[row].at(col);
            // A digit may name a city that stands further on in the drawing, since only its number
            // is stored.
            const int ownerCity = (o >= '1' && o <= '9') ? o - '0' : 0;
            if (cell.code == kCity) {
                // The city's own cell carries its number, so OwnerText prints '1' on the first
                // city; an owner character on a C has no effect.
                cell.city = m->AddCity(at.x, at.y);
            } else if (cell.code == kVillage) {
                cell.village = m->AddVillage(at.x, at.y);
                if (ownerCity) {
                    // The owner is kept twice, in the cell and in the village's record, and both
                    // must agree.
                    cell.city = ownerCity;
                    m->villages[cell.village].ownerCity = static_cast<int16_t>(ownerCity);
                }
            } else if (ownerCity) {
                cell.city = ownerCity;
            } else if (o >= 'a' && o <= 'z') {
                // 'a' becomes 1 and 'c' becomes 3.
                cell.village = o - 'a' + 1;
            }
        }
    }
    return m;
}

std::vector<std::string> ClassText(const CGameMap& m) {
    std::vector<std::string> out;
    for (int y = m.top - 1; y > m.bottom; --y) {
        std::string line;
        for (int x = m.left + 1; x < m.right; ++x) {
            const int code = m.CodeAt(x, y);
            // These three print as themselves; other codes are reduced to their class first, so a
            // mountain's north side shows as M, not 8.
            const bool own = code == kCity || code == kVillage || code == kMountainSingle;
            char c = code >= 0 && code <= kMaxCode ? CharOfCode(own ? code : TerrainClass(code)) : 0;
            line += c ? c : '?';
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> CodeText(const CGameMap& m, int x1, int y1, int x2, int y2) {
    std::vector<std::string> out;
    // Both corners are included; y1 above y2 gives no rows.
    for (int y = y2; y >= y1; --y) {
        std::string line;
        for (int x = x1; x <= x2; ++x) {
            char buf[16];
            // The padding lines up codes of up to three digits: 5 and 43 give "  5 43".
            std::snprintf(buf, sizeof buf, "%3d", m.CodeAt(x, y));
            line += buf;
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> CodeText(const CGameMap& m) {
    return CodeText(m, m.left + 1, m.bottom + 1, m.right - 1, m.top - 1);
}

std::vector<std::string> OwnerText(const CGameMap& m) {
    std::vector<std::string> out;
    for (int y = m.top - 1; y > m.bottom; --y) {
        std::string line;
        for (int x = m.left + 1; x < m.right; ++x) {
            const MapCell& cell = m.CellAt(x, y);
            // A village's cell holds its own number in cell.village, which is no owner; taking it
            // here prints its city or '.', not a letter.
            if (cell.code == kVillage || cell.city)
                line += cell.city >= 1 && cell.city <= 9 ? static_cast<char>('0' + cell.city) : cell.city ? '#' : '.';
            else if (cell.village)
                line += cell.village <= 26 ? static_cast<char>('a' + cell.village - 1) : '#';
            else
                line += '.';
        }
        out.push_back(line);
    }
    return out;
}
