// The land masses of a map as the validity check's first rule reads them:
// passable cells joined through any of their eight neighbours, with no
// condition on the cells beside a corner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CGameMap;

struct LandMasses {
    int columns = 0;
    int rows = 0;
    // Per stored cell (column * rows + row, as CellIndex gives them): the
    // number of its mass, 1, 2, ... in the order a column-by-column scan
    // meets them; 0 for a cell that is not passable.
    std::vector<int32_t> label;
    std::vector<int32_t> size;  // cells of each mass; size[0] stays 0
    int largest = 0;            // the largest mass (the first met on a tie); 0 without land

    int32_t LabelAt(int column, int row) const { return label[static_cast<size_t>(column) * rows + row]; }
    int Count() const { return static_cast<int>(size.size()) - 1; }
};

LandMasses FindLandMasses(const CGameMap& map);
