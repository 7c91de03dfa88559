// Small maps drawn as text, in both directions, with one character table.
//
// Rows run north to south and cover the playable area only; the border ring
// is added around them. Characters and the codes they stand for:
//   x No Land   . Land   ~ Sea   d Desert   s Swamp   f Forest
//   M mountain interior   ^ single-cell mountain
//   7 8 9 / 4 6 / 1 2 3 the massif's border tiles as on a numeric keypad
//     (7 north-west corner, 8 north side, ..., 3 south-east corner)
//   p P closed passes (43, 44)   o O open passes (45, 46)
//   C city   V village
// Cities and villages are added in reading order (west to east, north to
// south), so the first C is city 1.
//
// The optional owner drawing has the same size: '1'..'9' a cell owned by that
// city directly (on a V: the village's owner city), 'a'..'z' a cell owned by
// village 1..26 directly; any other character owns nothing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/GameMap.h"
#include "support/MapParams.h"

struct Cell {
    int x, y;
};

// (x, y) of the character at column col, row row of the drawing.
inline Cell At(const CGameMap& m, int col, int row) { return {m.left + 1 + col, m.top - 1 - row}; }

// The code of a drawing character; throws std::invalid_argument for others.
int CodeOfChar(char c);
// The character of a code, or 0 when the table has none (edge and shore tiles).
char CharOfCode(int code);

// The drawn map; p gives the rule parameters (and, when set, a shape that
// must match the drawing's). Throws std::invalid_argument for a bad drawing.
std::unique_ptr<CGameMap> DrawMap(const std::vector<std::string>& terrain,
                                  const std::vector<std::string>& owners = {}, const MapParams& p = {});

// The playable area drawn back by terrain class: an edge or shore tile
// prints as its plain class, every mountain tile but the single one as M,
// a code out of range as '?'.
std::vector<std::string> ClassText(const CGameMap& m);

// The exact codes of a block of cells, north row first, "%3d" each.
std::vector<std::string> CodeText(const CGameMap& m, int x1, int y1, int x2, int y2);
// The codes of the whole playable area.
std::vector<std::string> CodeText(const CGameMap& m);

// The direct owners of the playable area in the owner drawing's characters:
// '1'..'9' a city's cell, 'a'..'z' a village's, '.' none, '#' an owner the
// characters cannot show.
std::vector<std::string> OwnerText(const CGameMap& m);
