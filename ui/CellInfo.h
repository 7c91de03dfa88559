// Words for a cell: its terrain as the properties window names it, and the
// one-line description the status bar shows under the pointer.
#pragma once

#include <QString>

class CGameMap;

// "Land", "Sea", "No Land", "Desert", "Swamp", "Forest", "Mountain" or
// "Mountain Pass"; cities and villages stand on Land.
QString CellTypeName(const CGameMap& map, int x, int y);

// "x, y  Terrain  owner", e.g. "12, -3  Forest  City 4, Village 9", or
// "City 4" / "Village 9" for the objects themselves.
QString DescribeCell(const CGameMap& map, int x, int y);
