/*
 * Records what an edit changed in a map and plays it back in either direction. CMapChange::Record
 * compares the baseline with the map, stores the differing cells as patches and the differing
 * table records as before/after pairs, and brings the baseline up to the map on the way, so the
 * next Record starts from there. CMapChange::Apply writes one side of that record into both map
 * and baseline, which keeps them in step. A patch is filled by AddCell or AddValue in rising index
 * order and closed with Finish, which may deflate it; CCellPatch::Apply unpacks it and reads the
 * values in the order they were added.
 */
#include "model/MapChange.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Value blocks above this size are deflated: a computation's new ownership
// repeats the same few numbers over long stretches.
constexpr size_t kPackAbove = 16 * 1024;

// The result is a bit mask, 0 for equal cells: if code and city differ it is 1 | 4 = 5.
uint8_t DifferingFields(const MapCell& a, const MapCell& b) {
    uint8_t fields = 0;
    if (a.code != b.code) fields |= CCellPatch::kCode;
    if (a.village != b.village) fields |= CCellPatch::kVillage;
    if (a.city != b.city) fields |= CCellPatch::kCity;
    return fields;
}

// The assertion rules out padding, whose bytes could make equal cells look different. The empty
// test comes before memcmp because data() of an empty vector may be null.
bool SameColumn(const std::vector<MapCell>& a, const std::vector<MapCell>& b) {
    static_assert(sizeof(MapCell) == 3 * sizeof(int16_t), "cells compare as plain memory");
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(MapCell)) == 0);
}

// The first column stands for the whole grid, so the columns must have equal length.
int RowsOf(const std::vector<std::vector<MapCell>>& grid) {
    return grid.empty() ? 0 : static_cast<int>(grid[0].size());
}

// Positions outside the grid read as a default cell. Record uses this to decide which cells to
// store and Apply uses it to fill the new grid, so both must get the same value for cells without
// a counterpart.
MapCell CellOrEmpty(const std::vector<std::vector<MapCell>>& grid, int c, int r) {
    if (c < 0 || c >= static_cast<int>(grid.size()) || r < 0 ||
        r >= static_cast<int>(grid[c].size()))
        return MapCell{};
    return grid[c][r];
}

// A copy of `values` that keeps the current caches of `current`.
CityRecord KeepCaches(CityRecord values, const CityRecord& current) {
    // The recorded copy holds the caches of the time of recording; the ones now in the table stay
    // instead.
    values.colour = current.colour;
    values.areaCount = current.areaCount;
    return values;
}
VillageRecord KeepCaches(VillageRecord values, const VillageRecord& current) {
    values.areaCount = current.areaCount;
    return values;
}

template <typename Record, typename Change>
void DiffTable(std::vector<Record>& base, const std::vector<Record>& now,
               std::vector<Change>& changes) {
    // Where one table is shorter, its missing records count as default ones. Going from 3 to 5
    // records compares entries 3 and 4 with Record{}, so an added record that is still blank gives
    // no change.
    const size_t n = std::max(base.size(), now.size());
    for (size_t i = 0; i < n; ++i) {
        const Record before = i < base.size() ? base[i] : Record{};
        const Record after = i < now.size() ? now[i] : Record{};
        if (!SameRecord(before, after))
            changes.push_back({static_cast<uint32_t>(i), {before, after}});
    }
    // The size test is needed because added or removed blank records leave the change list empty.
    // If just the caches differ, the baseline keeps its old ones, which SameRecord does not look
    // at.
    if (!changes.empty() || base.size() != now.size())
        base = now;
    changes.shrink_to_fit();
}

template <typename Record, typename Change>
void RestoreTable(std::vector<Record>& table, size_t size, const std::vector<Change>& changes,
                  int pick) {
    table.resize(size);
    for (const Change& change : changes)
        if (change.index < table.size())
            table[change.index] = KeepCaches(change.values[pick], table[change.index]);
}

}  // namespace

// ---- Header and records -------------------------------------------------------

MapHeader MapHeader::Of(const CGameMap& m) {
    // Of and ApplyTo must list the same fields; one missing from ApplyTo would not come back on
    // undo.
    MapHeader h;
    h.columns = m.columns;
    h.rows = m.rows;
    h.left = m.left;
    h.right = m.right;
    h.top = m.top;
    h.bottom = m.bottom;
    h.villPerCity = m.villPerCity;
    h.maxVillages = m.maxVillages;
    h.maxCities = m.maxCities;
    h.villageCount = m.villageCount;
    h.cityCount = m.cityCount;
    h.areaPerVill = m.areaPerVill;
    h.areaPerCity = m.areaPerCity;
    h.name = m.name;
    h.hasName = m.hasName;
    h.lastEditX = m.lastEditX;
    h.lastEditY = m.lastEditY;
    h.selectedX = m.selectedX;
    h.selectedY = m.selectedY;
    h.passesUnchecked = m.passesUnchecked;
    return h;
}

void MapHeader::ApplyTo(CGameMap& m) const {
    m.columns = columns;
    m.rows = rows;
    m.left = left;
    m.right = right;
    m.top = top;
    m.bottom = bottom;
    m.villPerCity = villPerCity;
    m.maxVillages = maxVillages;
    m.maxCities = maxCities;
    m.villageCount = villageCount;
    m.cityCount = cityCount;
    m.areaPerVill = areaPerVill;
    m.areaPerCity = areaPerCity;
    m.name = name;
    m.hasName = hasName;
    m.lastEditX = lastEditX;
    m.lastEditY = lastEditY;
    m.selectedX = selectedX;
    m.selectedY = selectedY;
    m.passesUnchecked = passesUnchecked;
}

// Names are compared over their whole buffer, so a difference in the bytes behind nameLength
// counts as a change too.
bool SameRecord(const CityRecord& a, const CityRecord& b) {
    return a.number == b.number && a.extra == b.extra && a.nameLength == b.nameLength &&
           std::memcmp(a.name, b.name, sizeof a.name) == 0 && a.x == b.x && a.y == b.y &&
           std::memcmp(a.params, b.params, sizeof a.params) == 0;
}

bool SameRecord(const VillageRecord& a, const VillageRecord& b) {
    return a.number == b.number && a.ownerCity == b.ownerCity && a.extra == b.extra &&
           a.nameLength == b.nameLength && std::memcmp(a.name, b.name, sizeof a.name) == 0 &&
           a.x == b.x && a.y == b.y;
}

void CMapBaseline::Take(const CGameMap& map) {
    header = MapHeader::Of(map);
    cells = map.cells;
    cities = map.cities;
    villages = map.villages;
}

// ---- Cell patches ---------------------------------------------------------------

void CCellPatch::Push(uint32_t index, uint8_t fields) {
    // A run grows just while the index follows on, the fields are the same and the 16-bit count
    // has room. Indices 7, 8 and 9 with fields 1 become {7, 3, 1}; index 10 with fields 3 starts a
    // new run. Runs may cross from one column's end into the next, as indices are continuous.
    if (!runs.empty()) {
        Run& last = runs.back();
        if (last.start + last.count == index && last.fields == fields && last.count < 0xFFFF) {
            ++last.count;
            return;
        }
    }
    runs.push_back({index, 1, fields});
}

void CCellPatch::AddCell(uint32_t index, const MapCell& before, const MapCell& after) {
    perField = 2;
    const uint8_t fields = DifferingFields(before, after);
    if (!fields) return;
    Push(index, fields);
    // Pairs go in as code, village, city, before ahead of after. CCellPatch::Apply relies on this
    // order, since the values carry no labels.
    if (fields & kCode) values.insert(values.end(), {before.code, after.code});
    if (fields & kVillage) values.insert(values.end(), {before.village, after.village});
    if (fields & kCity) values.insert(values.end(), {before.city, after.city});
}

// The reference just decides which fields are listed; its values are not stored. Whoever applies
// the patch must first have the reference values in the grid.
void CCellPatch::AddValue(uint32_t index, const MapCell& reference, const MapCell& value) {
    perField = 1;
    const uint8_t fields = DifferingFields(reference, value);
    if (!fields) return;
    Push(index, fields);
    if (fields & kCode) values.push_back(value.code);
    if (fields & kVillage) values.push_back(value.village);
    if (fields & kCity) values.push_back(value.city);
}

void CCellPatch::Finish() {
    // The counts outlive the vectors: once those are emptied, Empty and Unpack depend on them.
    runCount = runs.size();
    valueCount = values.size();
    const size_t runBytes = runs.size() * sizeof(Run);
    const size_t valueBytes = values.size() * sizeof(int32_t);
    // Runs and values count together. One run of 3000 cells with a changed code has 6000 values,
    // 24000 bytes without the run itself, which is above 16384 and gets deflated.
    if (runBytes + valueBytes > kPackAbove) {
        std::vector<unsigned char> raw(runBytes + valueBytes);
        if (runBytes) std::memcpy(raw.data(), runs.data(), runBytes);
        if (valueBytes) std::memcpy(raw.data() + runBytes, values.data(), valueBytes);
        // Going into compress2, size is the room in the buffer; coming out, it is the length
        // written.
        uLongf size = compressBound(static_cast<uLong>(raw.size()));
        std::vector<unsigned char> out(size);
        // Level 1 favours speed. If deflating fails or does not make the block smaller, the plain
        // vectors stay as they are and nothing is lost.
        if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 1) == Z_OK &&
            size < raw.size()) {
            out.resize(size);
            out.shrink_to_fit();
            packed = std::move(out);
            // Assigning new vectors gives the memory back, which clear() would not do.
            runs = std::vector<Run>();
            values = std::vector<int32_t>();
            return;
        }
    }
    runs.shrink_to_fit();
    values.shrink_to_fit();
}

void CCellPatch::Unpack(std::vector<Run>& outRuns, std::vector<int32_t>& outValues) const {
    // An empty packed block means that Finish kept the plain form.
    if (packed.empty()) {
        outRuns = runs;
        outValues = values;
        return;
    }
    const size_t runBytes = runCount * sizeof(Run);
    const size_t valueBytes = valueCount * sizeof(int32_t);
    std::vector<unsigned char> raw(runBytes + valueBytes);
    // The deflated block does not tell its full size, so it comes from the two counts. Any other
    // length is refused before the output vectors are touched.
    uLongf size = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != raw.size())
        throw std::runtime_error("damaged undo record");
    outRuns.resize(runCount);
    outValues.resize(valueCount);
    if (runBytes) std::memcpy(outRuns.data(), raw.data(), runBytes);
    if (valueBytes) std::memcpy(outValues.data(), raw.data() + runBytes, valueBytes);
}

size_t CCellPatch::Bytes() const {
    return runs.size() * sizeof(Run) + values.size() * sizeof(int32_t) + packed.size();
}

// `rows` must be the row count the indices were made with, and the grid must hold all listed
// cells.
void CCellPatch::Apply(std::vector<std::vector<MapCell>>& grid, int rows, int pick) const {
    if (Empty() || rows <= 0) return;
    std::vector<Run> allRuns;
    std::vector<int32_t> all;
    Unpack(allRuns, all);
    // One-sided patches have a single value per field, so pick has no effect on them.
    const int offset = perField == 2 ? pick : 0;
    // k moves on by perField for each listed field. With two values per field and code and city
    // listed, code comes from all[0 + pick], city from all[2 + pick], and the next cell starts at
    // 4.
    size_t k = 0;
    for (const Run& run : allRuns) {
        for (uint32_t j = 0; j < run.count; ++j) {
            const uint32_t index = run.start + j;
            // With 40 rows, index 85 is column 2, row 5.
            MapCell& cell = grid[index / rows][index % rows];
            if (run.fields & kCode) {
                cell.code = all[k + offset];
                k += perField;
            }
            if (run.fields & kVillage) {
                cell.village = all[k + offset];
                k += perField;
            }
            if (run.fields & kCity) {
                cell.city = all[k + offset];
                k += perField;
            }
        }
    }
}

// ---- Changes ------------------------------------------------------------------------

CMapChange CMapChange::Record(CMapBaseline& baseline, const CGameMap& map, int shiftColumns,
                              int shiftRows) {
    CMapChange change;
    change.headers[0] = baseline.header;
    change.headers[1] = MapHeader::Of(map);
    auto& base = baseline.cells;
    const auto& now = map.cells;
    // A shift counts as new geometry even at equal size, because the cells have moved in storage.
    change.geometry = base.size() != now.size() || RowsOf(base) != RowsOf(now) ||
                      shiftColumns != 0 || shiftRows != 0;
    if (!change.geometry) {
        const int rows = RowsOf(now);
        for (size_t c = 0; c < now.size(); ++c) {
            // Most of the saving for a small edit is here: an unchanged column costs one memory
            // comparison.
            if (SameColumn(base[c], now[c])) continue;
            for (int r = 0; r < rows; ++r) {
                if (std::memcmp(&base[c][r], &now[c][r], sizeof(MapCell)) == 0) continue;
                change.patches[0].AddCell(static_cast<uint32_t>(c * rows + r), base[c][r],
                                          now[c][r]);
                // This must follow AddCell, which still needs the old value.
                base[c][r] = now[c][r];
            }
        }
        change.patches[0].Finish();
    } else {
        change.shiftColumns = shiftColumns;
        change.shiftRows = shiftRows;
        const int oldRows = RowsOf(base), newRows = RowsOf(now);
        // Old cells are compared with the new grid moved back. With shiftColumns 1, old column 4
        // is held against new column 5; a cell cut off by the resize is held against an empty one
        // and so kept if it had content.
        for (size_t c = 0; c < base.size(); ++c)
            for (int r = 0; r < oldRows; ++r)
                change.patches[0].AddValue(
                    static_cast<uint32_t>(c * oldRows + r),
                    CellOrEmpty(now, static_cast<int>(c) + shiftColumns, r + shiftRows),
                    base[c][r]);
        // The opposite direction: new column 5 is held against old column 4. Both loops need the
        // old grid, so the baseline is replaced after them.
        for (size_t c = 0; c < now.size(); ++c)
            for (int r = 0; r < newRows; ++r)
                change.patches[1].AddValue(
                    static_cast<uint32_t>(c * newRows + r),
                    CellOrEmpty(base, static_cast<int>(c) - shiftColumns, r - shiftRows),
                    now[c][r]);
        change.patches[0].Finish();
        change.patches[1].Finish();
        base = now;
    }
    // The sizes are read before DiffTable, which may overwrite the baseline's tables.
    change.tableSizes[0][0] = baseline.cities.size();
    change.tableSizes[0][1] = baseline.villages.size();
    change.tableSizes[1][0] = map.cities.size();
    change.tableSizes[1][1] = map.villages.size();
    DiffTable(baseline.cities, map.cities, change.cityChanges);
    DiffTable(baseline.villages, map.villages, change.villageChanges);
    baseline.header = change.headers[1];
    return change;
}

bool CMapChange::Empty() const {
    // Where the selection and the last edit are is no change of its own.
    MapHeader before = headers[0];
    before.lastEditX = headers[1].lastEditX;
    before.lastEditY = headers[1].lastEditY;
    before.selectedX = headers[1].selectedX;
    before.selectedY = headers[1].selectedY;
    // Looking at patches[0] is enough, as patches[1] is filled only for new geometry. The sizes
    // are compared because blank records added to a table leave no entry in the change lists.
    return !geometry && patches[0].Empty() && cityChanges.empty() && villageChanges.empty() &&
           before == headers[1] && tableSizes[0][0] == tableSizes[1][0] &&
           tableSizes[0][1] == tableSizes[1][1];
}

// Capacities are counted rather than sizes, since they are what the vectors and strings hold on
// to.
size_t CMapChange::Bytes() const {
    return sizeof(*this) + headers[0].name.capacity() + headers[1].name.capacity() +
           patches[0].Bytes() + patches[1].Bytes() +
           cityChanges.capacity() * sizeof(cityChanges[0]) +
           villageChanges.capacity() * sizeof(villageChanges[0]);
}

// The map and baseline must be in the state on the other side of this change, since cells and
// records not listed are left as they are or moved along.
void CMapChange::Apply(CGameMap& map, CMapBaseline& baseline, int pick) const {
    const MapHeader& target = headers[pick];
    if (!geometry) {
        patches[0].Apply(map.cells, RowsOf(map.cells), pick);
        patches[0].Apply(baseline.cells, RowsOf(baseline.cells), pick);
    } else {
        // The grid of the other geometry, its kept cells moved into place,
        // then the cells that the move does not give.
        const int sign = pick == 1 ? -1 : 1;
        const int columns = std::max(target.columns, 0);
        const int rows = std::max(target.rows, 0);
        std::vector<std::vector<MapCell>> grid(columns, std::vector<MapCell>(rows));
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                grid[c][r] =
                    CellOrEmpty(map.cells, c + sign * shiftColumns, r + sign * shiftRows);
        // The pick selects the patch here; within it there is one value per field, hence the 0.
        patches[pick].Apply(grid, rows, 0);
        map.cells.swap(grid);
        baseline.cells = map.cells;
    }
    RestoreTable(map.cities, tableSizes[pick][0], cityChanges, pick);
    RestoreTable(map.villages, tableSizes[pick][1], villageChanges, pick);
    // The baseline gets the same records as the map, or the next Record would report this undo or
    // redo as an edit.
    RestoreTable(baseline.cities, tableSizes[pick][0], cityChanges, pick);
    RestoreTable(baseline.villages, tableSizes[pick][1], villageChanges, pick);
    target.ApplyTo(map);
    baseline.header = target;
    // The records kept their present area counts while the cells under them may have changed, so
    // the counts are marked for recounting.
    map.areaCountsValid = 0;
}
