// The one in-memory model of a map: the cell grid, the city and village
// tables, the rule parameters and the name. Every other layer reads and
// edits maps only through this class.
//
// Coordinates: x grows east, y grows north. Storage is by column; the cell
// (x, y) is cells[x - left][top - y]. The border ring holds No Land and only
// cells strictly inside it are playable; every query answers 0 outside.
//
// Results follow one convention: 1 for success, 0 for refusal / not found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sixteen bits hold every terrain code and table number (the tables have at
// most 1000 and 3000 entries, and every reader refuses larger numbers), so
// that a 4096 x 4096 grid takes 100 MB, not 200. No padding: cells compare
// as plain memory.
struct MapCell {
    int16_t code = 0;     // terrain code 0..56
    int16_t village = 0;  // village that owns this cell directly; 0 = none
    int16_t city = 0;     // city that owns this cell directly; 0 = none
};
static_assert(sizeof(MapCell) == 6, "a cell is three 16-bit fields");

// Terrain codes and their classes.
enum TerrainCode : int32_t {
    kNoLand = 0,
    kCity = 1,
    kVillage = 2,
    kLand = 3,
    kDesert = 4,    // 4 plain, 5..13 edge tiles
    kSwamp = 14,    // 14 plain, 15..23 edge tiles
    kForest = 24,   // 24 plain, 25..33 edge tiles
    kMountain = 34, // 34..47 mountain tiles
    kMountainNE = 35,
    kMountainNW = 36,
    kMountainSE = 37,
    kMountainSW = 38,
    kMountainN = 39,
    kMountainE = 40,
    kMountainW = 41,
    kMountainS = 42,
    kPassNWSE = 43,     // closed pass, massifs to the north-west and south-east
    kPassNESW = 44,     // closed pass, massifs to the north-east and south-west
    kPassNWSEOpen = 45, // 43 opened
    kPassNESWOpen = 46, // 44 opened
    kMountainSingle = 47,
    kSea = 48,      // 48 open sea, 49..56 shore tiles
    kMaxCode = 56,
};

// Base code of the terrain class of a code (0, 3, 4, 14, 24, 34 or 48).
// Inline: the shore repairs ask it for every neighbour of every edit.
inline int TerrainClass(int code) {
    if (code >= 1 && code <= 3) return kLand;
    if (code >= 4 && code <= 13) return kDesert;
    if (code >= 14 && code <= 23) return kSwamp;
    if (code >= 24 && code <= 33) return kForest;
    if (code >= 34 && code <= 47) return kMountain;
    if (code >= 48 && code <= 56) return kSea;
    return kNoLand;
}

// An opened pass, which units cross; a closed one is mountain to them.
inline bool IsOpenPass(int code) { return code == kPassNWSEOpen || code == kPassNESWOpen; }

// The tools of CanApplyTool and ApplyTool.
enum ToolKind : int {
    kToolNone = 0,
    kToolMountainSingle = 1,
    kToolMountain2x2 = 2,
    kToolMountain3x2 = 3,
    kToolMountain2x3 = 4,
    kToolMountain3x3 = 5,
    kToolTogglePass = 6,
    kToolMoveObject = 7,  // the selected object to another cell
};

// Sides of a cell, as bits of a side set and of the low half of an edge mask.
enum Side : int {
    kSideNorth = 1,
    kSideWest = 2,
    kSideSouth = 4,
    kSideEast = 8,
};

// The edge-tile table: offset from a class's base code of the tile for a
// side set (the sides that border another terrain). 9 means "any other
// combination", which sea has no tile for.
int EdgeTileOffset(int sides);

struct CellCensus {
    int32_t total = 0;
    int32_t passable = 0;
    int32_t noLand = 0;
    int32_t sea = 0;
    int32_t land = 0;
    int32_t forest = 0;
    int32_t desert = 0;
    int32_t swamp = 0;
    int32_t mountains = 0;
    int32_t passes = 0;
};

// Field layout of the game's own records; the editor keeps extra and params
// unchanged and never interprets them.
struct CityRecord {
    int16_t number = 0;  // table index; 0 = free entry
    int16_t extra = 0;
    uint8_t nameLength = 0;
    char name[30] = {};
    int16_t x = 0;
    int16_t y = 0;
    int16_t params[17] = {};
    int32_t colour = 0;      // political-view colour number (ColourCities)
    int32_t areaCount = -1;  // cached direct cell count, valid while areaCountsValid
};

struct VillageRecord {
    int16_t number = 0;  // table index; 0 = free entry
    int16_t ownerCity = 0;
    int16_t extra = 0;
    uint8_t nameLength = 0;
    char name[30] = {};
    int16_t x = 0;
    int16_t y = 0;
    int32_t areaCount = -1;
};

// One dominion entry of the map file and of the old-format area files.
struct AreaRecord {
    int16_t owner = 0;
    int16_t x = 0;
    int16_t y = 0;
};

class CGameMap {
public:
    CGameMap(int columns, int rows, int left, int bottom, int maxCities, int maxVillages,
             int villPerCity, int areaPerCity, int areaPerVill);
    ~CGameMap();
    // A map is a value: a copy holds every cell, record and field.
    CGameMap(const CGameMap&) = default;
    CGameMap& operator=(const CGameMap&) = default;
    CGameMap(CGameMap&&) = default;
    CGameMap& operator=(CGameMap&&) = default;

    // ---- Geometry and classification -------------------------------------
    int IsInside(int x, int y) const { return left < x && x < right && bottom < y && y < top; }
    // Storage indices (column, row) of (x, y); no range test.
    void CellIndex(int x, int y, int* column, int* row) const {
        *column = x - left;
        *row = top - y;
    }
    int CodeAt(int x, int y) const { return cells[x - left][top - y].code; }
    MapCell& CellAt(int x, int y) { return cells[x - left][top - y]; }
    const MapCell& CellAt(int x, int y) const { return cells[x - left][top - y]; }

    int IsNoLand(int x, int y) const;
    int IsCity(int x, int y) const;
    int IsVillage(int x, int y) const;
    int IsObject(int x, int y) const;
    int IsLand(int x, int y) const;
    int IsGround(int x, int y) const;
    int IsSea(int x, int y) const;
    int IsPassable(int x, int y) const;
    // The one passability rule; inline, since the land counts ask it of
    // every cell around every edit.
    static int IsPassableCode(int code) {
        return (code >= 1 && code <= 33) || IsOpenPass(code);
    }

    int CountPassable() const;
    int RequiredLandCells() const;
    void CountCellTypes(CellCensus& census) const;

    // ---- Objects and ownership -------------------------------------------
    int FindCityAt(int x, int y) const;
    int FindVillageAt(int x, int y) const;
    int GetCityPos(int i, int* x, int* y) const;
    int GetVillagePos(int i, int* x, int* y) const;
    std::string GetCityName(int i) const;
    std::string GetVillageName(int i) const;
    int SetCityName(int i, const std::string& text);
    int SetVillageName(int i, const std::string& text);

    int AddCity(int x, int y);
    int AddVillage(int x, int y);
    int RemoveCity(int x, int y);
    int RemoveVillage(int x, int y);

    int SelectObject(int x, int y);
    void ClearSelection();
    int SelectionIsObject() const;

    int AssignCell(int x, int y);
    void RemoveAllAreas();
    int MoveObject(int x, int y);
    int SwapObject(int x, int y);

    int GetOwners(int x, int y, int* city, int* village) const;
    int GetOwnerCity(int x, int y) const;
    int SameOwnerCity(int x1, int y1, int x2, int y2) const;
    int SameDominion(int x1, int y1, int x2, int y2) const;
    int IsUnowned(int x, int y) const;
    int GetObjectArea(int x, int y, int* have, int* need);
    int CountUnclaimed() const;

    void Compact();

    // ---- Terrain editing and transitions -----------------------------------
    int IsIllegalSea(int x, int y, int* mask) const;
    int FixTransitions(int x1, int y1, int x2, int y2);
    void WidenSea(int x, int y);
    int ReplaceCellCode(int x, int y, int code);
    int SetCellCode(int x, int y, int code);
    int RemoveMassif(int x, int y, int code);
    int CanApplyTool(int kind, int x, int y) const;
    int ApplyTool(int kind, int x, int y);
    void RevalidatePasses();

    // ---- Resize --------------------------------------------------------------
    int Resize(int newMaxCities, int newMaxVillages, int addLeft, int addRight, int addTop,
               int addBottom);

    // ---- City area colouring -------------------------------------------------
    int ColourCities();
    int GetCityColour(int i, int* colour) const;

    // ---- Data -------------------------------------------------------------
    std::vector<std::vector<MapCell>> cells;  // cells[column][row]
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t villPerCity = 0;
    std::vector<VillageRecord> villages;  // maxVillages + 1 entries, [0] unused
    std::vector<CityRecord> cities;       // maxCities + 1 entries, [0] unused
    int32_t maxVillages = 0;
    int32_t maxCities = 0;
    int32_t villageCount = 0;
    int32_t cityCount = 0;
    int32_t areaPerVill = 0;
    int32_t areaPerCity = 0;
    int32_t areaCountsValid = 0;
    std::string name;
    bool hasName = false;  // the name is "null" until the creator sets it
    int32_t lastEditX = 0;
    int32_t lastEditY = 0;
    int32_t selectedX = 0;
    int32_t selectedY = 0;
    // Open passes may stand anywhere without their massifs (a fresh, loaded or
    // resized map): the next paint then checks every pass, later ones only
    // the passes next to what they changed.
    int32_t passesUnchecked = 1;
};
