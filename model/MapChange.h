// What one edit did to a map, kept as small as the edit: the cells and the
// city and village records that differ, with their values before and after,
// and the map's few header fields. A change is measured against a baseline,
// a copy of the map as the previous change left it, so that no editing code
// has to report what it touched (painting repairs edges, shores and passes
// well away from the painted cell).
//
// The per-object area counts and the political colours are caches that the
// map rebuilds on demand; they are neither compared nor restored, and an
// undone or redone change leaves the area counts to be counted again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/GameMap.h"

struct MapHeader {
    int32_t columns = 0, rows = 0, left = 0, right = 0, top = 0, bottom = 0;
    int32_t villPerCity = 0, maxVillages = 0, maxCities = 0, villageCount = 0, cityCount = 0;
    int32_t areaPerVill = 0, areaPerCity = 0;
    std::string name;
    bool hasName = false;
    int32_t lastEditX = 0, lastEditY = 0, selectedX = 0, selectedY = 0, passesUnchecked = 0;

    static MapHeader Of(const CGameMap& map);
    void ApplyTo(CGameMap& map) const;
    bool operator==(const MapHeader&) const = default;
};

// The records' own fields, caches left out.
bool SameRecord(const CityRecord& a, const CityRecord& b);
bool SameRecord(const VillageRecord& a, const VillageRecord& b);

class CMapBaseline {
public:
    // A full copy of the map's content.
    void Take(const CGameMap& map);
    const MapHeader& Header() const { return header; }

private:
    friend class CMapChange;
    MapHeader header;
    std::vector<std::vector<MapCell>> cells;
    std::vector<CityRecord> cities;
    std::vector<VillageRecord> villages;
};

// Cell values of a set of cells, packed: runs of neighbouring cells (in
// storage order, column by column) that changed the same fields, and their
// values. Large value blocks are kept deflated.
class CCellPatch {
public:
    enum Field : uint8_t { kCode = 1, kVillage = 2, kCity = 4 };
    struct Run {
        uint32_t start;  // column * rows + row
        uint16_t count;
        uint8_t fields;
    };

    bool Empty() const { return runCount == 0 && runs.empty(); }
    size_t Bytes() const;

    // Builds from an in-place comparison: each changed field keeps its value
    // before and after.
    void AddCell(uint32_t index, const MapCell& before, const MapCell& after);
    // Builds a one-sided patch: each listed field keeps one value.
    void AddValue(uint32_t index, const MapCell& reference, const MapCell& value);
    void Finish();

    // Sets the listed cells of a grid of `rows` rows to their values; pick 0
    // for the first of two values (before), 1 for the second (after).
    void Apply(std::vector<std::vector<MapCell>>& grid, int rows, int pick) const;

private:
    void Push(uint32_t index, uint8_t fields);
    // The runs and values, unpacked when they were deflated.
    void Unpack(std::vector<Run>& runs, std::vector<int32_t>& values) const;

    int perField = 2;
    std::vector<Run> runs;              // while building, and when small
    std::vector<int32_t> values;
    std::vector<unsigned char> packed;  // deflated runs, then values
    size_t runCount = 0;
    size_t valueCount = 0;
};

class CMapChange {
public:
    // The difference between the baseline and the map, after which the
    // baseline equals the map. For a resize, (shiftColumns, shiftRows) is
    // where a cell kept from the old grid moved in storage.
    static CMapChange Record(CMapBaseline& baseline, const CGameMap& map, int shiftColumns = 0,
                             int shiftRows = 0);

    // Nothing but the selection or the last edit's place moved.
    bool Empty() const;
    // Takes the map (and the baseline with it) back to before the change,
    // or forward to after it.
    void Undo(CGameMap& map, CMapBaseline& baseline) const { Apply(map, baseline, 0); }
    void Redo(CGameMap& map, CMapBaseline& baseline) const { Apply(map, baseline, 1); }
    // Memory the change keeps.
    size_t Bytes() const;
    bool ChangesGeometry() const { return geometry; }

private:
    template <typename Record>
    struct RecordChange {
        uint32_t index;
        Record values[2];
    };

    void Apply(CGameMap& map, CMapBaseline& baseline, int pick) const;

    MapHeader headers[2];
    bool geometry = false;
    int shiftColumns = 0, shiftRows = 0;
    // Same geometry: one patch with both values. Otherwise patches[0] holds
    // the old grid's cells that differ from the new one moved back, and
    // patches[1] the new grid's cells that differ from the old one moved on.
    CCellPatch patches[2];
    size_t tableSizes[2][2] = {};  // [before/after][cities/villages]
    std::vector<RecordChange<CityRecord>> cityChanges;
    std::vector<RecordChange<VillageRecord>> villageChanges;
};
