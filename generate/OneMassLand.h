// Land in one piece: the flooded height field's largest land mass kept, the
// other masses turned to sea, and the kept mass grown back along its coast,
// highest sea cells first, to exactly the land the map's cities and villages
// need. The land thereby keeps the shapes of the height field.
#pragma once

#include <cstdint>
#include <vector>

class CGameMap;

// heights: the height field per stored cell (column * rows + row). Every
// change goes through SetCellCode, so the shores stay legal. 1 when the map
// ends with exactly RequiredLandCells() passable cells in one mass (as the
// validity check's first rule joins cells), 0 otherwise.
int GrowOneMass(CGameMap& map, const std::vector<int32_t>& heights);
