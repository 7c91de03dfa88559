// Construction, classification of cells and the counts over the map.
#include "model/GameMap.h"

#include "model/GameMapInternal.h"

// Builds a fresh map and tells what kind of terrain its cells hold. The constructor lays plain
// Land inside a ring of No Land and leaves both object tables free. The queries on a single cell
// test IsInside before they read a code, because CodeAt indexes the grid without a range test. The
// counting loops run strictly inside the ring and can therefore read directly.
CGameMap::CGameMap(int columns_, int rows_, int left_, int bottom_, int maxCities_,
                   int maxVillages_, int villPerCity_, int areaPerCity_, int areaPerVill_)
    : columns(columns_),
      rows(rows_),
      left(left_),
      bottom(bottom_),
      villPerCity(villPerCity_),
      maxVillages(maxVillages_),
      maxCities(maxCities_),
      areaPerVill(areaPerVill_),
      areaPerCity(areaPerCity_) {
    // Both limits are inclusive and name the ring itself: 10 columns from left 0 give right 9, so
    // columns 1 to 8 are playable.
    right = left + columns - 1;
    top = bottom + rows - 1;
    // Negative sizes would make no sense as storage; they give an empty grid
    // and empty tables, over which every query answers 0.
    const int storedColumns = columns > 0 ? columns : 0;
    const int storedRows = rows > 0 ? rows : 0;
    cells.assign(storedColumns, std::vector<MapCell>(storedRows));
    for (int i = 0; i < storedColumns; ++i) {
        for (int j = 0; j < storedRows; ++j) {
            const bool ring = i == 0 || j == 0 || i == columns - 1 || j == rows - 1;
            cells[i][j].code = ring ? kNoLand : kLand;
        }
    }
    // The extra entry keeps index 0 unused, so that 0 can mean no owner in a cell.
    villages.assign(maxVillages > 0 ? maxVillages + 1 : 1, VillageRecord{});
    cities.assign(maxCities > 0 ? maxCities + 1 : 1, CityRecord{});
}

CGameMap::~CGameMap() = default;

int CGameMap::IsNoLand(int x, int y) const { return IsInside(x, y) && CodeAt(x, y) == kNoLand; }
int CGameMap::IsCity(int x, int y) const { return IsInside(x, y) && CodeAt(x, y) == kCity; }
int CGameMap::IsVillage(int x, int y) const { return IsInside(x, y) && CodeAt(x, y) == kVillage; }

int CGameMap::IsObject(int x, int y) const {
    if (!IsInside(x, y)) return 0;
    const int code = CodeAt(x, y);
    return code == kCity || code == kVillage;
}

int CGameMap::IsLand(int x, int y) const {
    if (!IsInside(x, y)) return 0;
    const int code = CodeAt(x, y);
    // Codes 1 and 2 are objects, so a cell under a city or village counts as Land too.
    return code >= 1 && code <= 3;
}

int CGameMap::IsGround(int x, int y) const {
    if (!IsInside(x, y)) return 0;
    const int code = CodeAt(x, y);
    // This takes in mountains and passes, and leaves out just No Land and sea.
    return code >= 1 && code <= 47;
}

int CGameMap::IsSea(int x, int y) const { return IsInside(x, y) && CodeAt(x, y) >= kSea; }

int CGameMap::IsPassable(int x, int y) const {
    return IsInside(x, y) && IsPassableCode(CodeAt(x, y));
}

int CGameMap::CountPassable() const {
    int n = 0;
    for (int x = left + 1; x < right; ++x)
        for (int y = bottom + 1; y < top; ++y) n += IsPassableCode(CodeAt(x, y));
    return n;
}

int CGameMap::RequiredLandCells() const {
    // The figure rests on the table sizes, not on the objects placed: 20 cells per city, 10 per
    // village, 3 villages per city and 4 cities need (20 + 10 * 3) * 4 = 200.
    return (areaPerCity + areaPerVill * villPerCity) * maxCities;
}

// The counts are added to what the census already holds, so a caller who wants plain totals passes
// a fresh one. City and village cells fall under land through TerrainClass.
void CGameMap::CountCellTypes(CellCensus& census) const {
    for (int x = left + 1; x < right; ++x) {
        for (int y = bottom + 1; y < top; ++y) {
            const int code = CodeAt(x, y);
            ++census.total;
            switch (TerrainClass(code)) {
            case kLand: ++census.land; ++census.passable; break;
            case kDesert: ++census.desert; ++census.passable; break;
            case kSwamp: ++census.swamp; ++census.passable; break;
            case kForest: ++census.forest; ++census.passable; break;
            case kSea: ++census.sea; break;
            case kMountain:
                if (code >= kPassNWSE && code <= kPassNESWOpen) {
                    ++census.passes;
                    ++census.passable;
                } else {
                    ++census.mountains;
                }
                break;
            default: ++census.noLand; break;
            }
        }
    }
}
