// Cities, villages, their names, the selection and cell ownership.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/GameMap.h"
#include "model/GameMapInternal.h"

namespace gamemap {

// Keeps the object tables and the cell grid in step. An object lives in two places, as a record
// with its position and as a cell, and cells name their owners by table index. Adding fills a free
// record, removing frees one and clears the links to it, and moving or assigning cells starts from
// the selected cell. Each of these changes clears areaCountsValid, so that the next GetObjectArea
// counts afresh. Compact closes the gaps in the numbering and rewrites every link to match.
int CityOnCell(const CGameMap& m, int x, int y) {
    if (!InGrid(m, x, y)) return 0;
    const int c = m.CellAt(x, y).city;
    if (CityInUse(m, c) && m.cities[c].x == x && m.cities[c].y == y) return c;
    return m.FindCityAt(x, y);
}

int VillageOnCell(const CGameMap& m, int x, int y) {
    if (!InGrid(m, x, y)) return 0;
    const int v = m.CellAt(x, y).village;
    // The position is compared as well, because a cell's link also names the owner of ordinary
    // land; only a record that stands on this very cell is the object here.
    if (VillageInUse(m, v) && m.villages[v].x == x && m.villages[v].y == y) return v;
    return m.FindVillageAt(x, y);
}

}  // namespace gamemap

using namespace gamemap;

namespace {

template <typename Record>
std::string StoredName(const std::vector<Record>& table, int i) {
    if (i < 0 || i >= static_cast<int>(table.size())) return std::string();
    const Record& r = table[i];
    // The stored text has no guaranteed end mark, so the length byte decides; it can hold up to
    // 255 and is capped at the 30 bytes of the field.
    return std::string(r.name, std::min<size_t>(r.nameLength, sizeof r.name));
}

template <typename Record>
int StoreName(std::vector<Record>& table, int i, const std::string& text) {
    if (i < 0 || i >= static_cast<int>(table.size())) return 0;
    Record& r = table[i];
    // Longer text is cut at 30 bytes, counted as bytes and not as characters. The field is zeroed
    // first so that a shorter name leaves no tail of the old one.
    const size_t n = std::min(text.size(), sizeof r.name);
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, text.data(), n);
    r.nameLength = static_cast<uint8_t>(n);
    return 1;
}

}  // namespace

// ---- Finding objects ------------------------------------------------------

int CGameMap::FindCityAt(int x, int y) const {
    // The number must be tested along with the position, since a removed record keeps its old x
    // and y.
    for (int i = 1; i <= maxCities && i < static_cast<int>(cities.size()); ++i)
        if (cities[i].number != 0 && cities[i].x == x && cities[i].y == y) return i;
    return 0;
}

int CGameMap::FindVillageAt(int x, int y) const {
    for (int i = 1; i <= maxVillages && i < static_cast<int>(villages.size()); ++i)
        if (villages[i].number != 0 && villages[i].x == x && villages[i].y == y) return i;
    return 0;
}

// Either output may be null when the caller needs only one coordinate or just the test that the
// entry is in use.
int CGameMap::GetCityPos(int i, int* x, int* y) const {
    if (!CityInUse(*this, i)) return 0;
    if (x) *x = cities[i].x;
    if (y) *y = cities[i].y;
    return 1;
}

int CGameMap::GetVillagePos(int i, int* x, int* y) const {
    if (!VillageInUse(*this, i)) return 0;
    if (x) *x = villages[i].x;
    if (y) *y = villages[i].y;
    return 1;
}

std::string CGameMap::GetCityName(int i) const { return StoredName(cities, i); }
std::string CGameMap::GetVillageName(int i) const { return StoredName(villages, i); }
int CGameMap::SetCityName(int i, const std::string& text) { return StoreName(cities, i, text); }
int CGameMap::SetVillageName(int i, const std::string& text) {
    return StoreName(villages, i, text);
}

// ---- Adding and removing --------------------------------------------------

int CGameMap::AddCity(int x, int y) {
    // Only the record is filled here; the cell's code and its city link stay as they were. The
    // result is the new table index, or 0 when a city is already recorded at this position or the
    // table is full.
    if (FindCityAt(x, y) != 0 || cityCount >= maxCities) return 0;
    areaCountsValid = 0;
    // The lowest free entry is taken, so with 1 and 3 in use the new city becomes number 2.
    int i = 1;
    while (i <= maxCities && i < static_cast<int>(cities.size()) && cities[i].number != 0) ++i;
    if (i > maxCities || i >= static_cast<int>(cities.size())) return 0;
    CityRecord& r = cities[i];
    r.number = static_cast<int16_t>(i);
    r.x = static_cast<int16_t>(x);
    r.y = static_cast<int16_t>(y);
    char text[32];
    std::snprintf(text, sizeof text, "City #%d", i);
    StoreName(cities, i, text);
    ++cityCount;
    return i;
}

int CGameMap::AddVillage(int x, int y) {
    if (FindVillageAt(x, y) != 0 || villageCount >= maxVillages) return 0;
    areaCountsValid = 0;
    int i = 1;
    while (i <= maxVillages && i < static_cast<int>(villages.size()) && villages[i].number != 0)
        ++i;
    if (i > maxVillages || i >= static_cast<int>(villages.size())) return 0;
    VillageRecord& r = villages[i];
    r.number = static_cast<int16_t>(i);
    // A new village starts without a city; AssignCell gives it one later.
    r.ownerCity = 0;
    r.x = static_cast<int16_t>(x);
    r.y = static_cast<int16_t>(y);
    char text[32];
    std::snprintf(text, sizeof text, "Village #%d", i);
    StoreName(villages, i, text);
    ++villageCount;
    return i;
}

int CGameMap::RemoveCity(int x, int y) {
    const int i = FindCityAt(x, y);
    if (i == 0 || cityCount == 0) return 0;
    areaCountsValid = 0;
    cities[i].number = 0;
    --cityCount;
    // The ring is never written, even for a record that a file put there.
    if (IsInside(x, y)) CellAt(x, y).code = kLand;
    // The entry can be reused by AddCity, so villages that still named it would pass to an
    // unrelated new city. Cells held through those villages need no change, as their city is
    // looked up through ownerCity.
    for (int v = 1; v <= maxVillages && v < static_cast<int>(villages.size()); ++v)
        if (villages[v].ownerCity == i) villages[v].ownerCity = 0;
    for (int cx = left + 1; cx < right; ++cx) {
        for (int cy = bottom + 1; cy < top; ++cy) {
            MapCell& cell = CellAt(cx, cy);
            if (cell.code >= 1 && cell.code <= 47 && cell.city == i) cell.city = 0;
        }
    }
    return 1;
}

int CGameMap::RemoveVillage(int x, int y) {
    const int i = FindVillageAt(x, y);
    if (i == 0 || villageCount == 0) return 0;
    areaCountsValid = 0;
    villages[i].number = 0;
    villages[i].ownerCity = 0;
    --villageCount;
    if (IsInside(x, y)) CellAt(x, y).code = kLand;
    for (int cx = left + 1; cx < right; ++cx) {
        for (int cy = bottom + 1; cy < top; ++cy) {
            MapCell& cell = CellAt(cx, cy);
            if (cell.code >= 1 && cell.code <= 47 && cell.village == i) {
                // Both links go: the village's own cell carries its number and its city, and
                // without the village that city has no claim to the cell.
                cell.village = 0;
                cell.city = 0;
            }
        }
    }
    return 1;
}

// ---- Selection ------------------------------------------------------------

int CGameMap::SelectObject(int x, int y) {
    // A refused call leaves the earlier selection as it was.
    if (!IsCity(x, y) && !IsVillage(x, y)) return 0;
    selectedX = x;
    selectedY = y;
    return 1;
}

void CGameMap::ClearSelection() {
    // The corner of the border ring can never pass IsInside, so SelectionIsObject answers 0 from
    // here on.
    selectedX = right;
    selectedY = top;
}

int CGameMap::SelectionIsObject() const { return IsObject(selectedX, selectedY); }

// ---- Ownership changes ----------------------------------------------------

int CGameMap::AssignCell(int x, int y) {
    if (!IsPassable(x, y) || IsCity(x, y)) return 0;
    areaCountsValid = 0;
    MapCell& cell = CellAt(x, y);
    if (IsVillage(x, y)) {
        if (!IsCity(selectedX, selectedY)) return 0;
        const int c = CityOnCell(*this, selectedX, selectedY);
        if (c == 0) return 0;
        const int v = VillageOnCell(*this, x, y);
        // The record and the cell are both updated: the village's land finds its city through the
        // record, while GetOwnerCity reads the cell's own link first.
        if (v != 0) villages[v].ownerCity = static_cast<int16_t>(c);
        cell.city = c;
        return 1;
    }
    if (IsCity(selectedX, selectedY)) {
        const int c = CityOnCell(*this, selectedX, selectedY);
        if (c != 0) {
            cell.city = c;
            // A village link left here would make GetObjectArea count the cell for that village
            // instead of the city.
            cell.village = 0;
        }
    } else if (IsVillage(selectedX, selectedY)) {
        const int v = VillageOnCell(*this, selectedX, selectedY);
        if (v != 0) {
            // The city is not stored, since GetOwnerCity finds it through the village; handing the
            // village to another city then takes all its land along without touching the cells.
            cell.city = 0;
            cell.village = v;
        }
    }
    return 1;
}

void CGameMap::RemoveAllAreas() {
    for (int x = left + 1; x < right; ++x) {
        for (int y = bottom + 1; y < top; ++y) {
            MapCell& cell = CellAt(x, y);
            // Object cells keep their links because these name the object itself; Compact removes
            // a record whose cell no longer points back to it.
            if (cell.code == kCity || cell.code == kVillage) continue;
            cell.city = 0;
            cell.village = 0;
        }
    }
    areaCountsValid = 0;
}

namespace {

// Shared by MoveObject and SwapObject; swap decides what the old cell gets.
int MoveSelected(CGameMap& m, int x, int y, bool swap) {
    if (!m.SelectionIsObject()) return 0;
    const int sx = m.selectedX, sy = m.selectedY;
    // Staying in place counts as success and must be tested first, as the object's own cell is not
    // plain Land and would be refused below.
    if (x == sx && y == sy) return 1;
    if (!m.IsInside(x, y) || m.CodeAt(x, y) != kLand) return 0;
    const bool isCity = m.CodeAt(sx, sy) == kCity;
    const int number = isCity ? CityOnCell(m, sx, sy) : VillageOnCell(m, sx, sy);
    if (number == 0) return 0;  // an object cell without a record: nothing to move
    m.areaCountsValid = 0;
    MapCell& from = m.CellAt(sx, sy);
    MapCell& to = m.CellAt(x, y);
    // The target is copied before it is overwritten, because a swap puts its former code and
    // owners on the old cell.
    const MapCell before = to;
    if (isCity) {
        m.cities[number].x = static_cast<int16_t>(x);
        m.cities[number].y = static_cast<int16_t>(y);
        to.code = kCity;
        to.city = number;
        to.village = 0;
    } else {
        m.villages[number].x = static_cast<int16_t>(x);
        m.villages[number].y = static_cast<int16_t>(y);
        to.code = kVillage;
        to.city = m.villages[number].ownerCity;
        to.village = number;
    }
    if (swap) {
        from = before;
    } else {
        from.code = kLand;
        // The vacated land stays with the object. When village 5 of city 2 moves, its new cell
        // holds city 2 and village 5, and the old one keeps village 5 with city 0, the form
        // AssignCell gives to village land.
        if (!isCity) from.city = 0;
    }
    // The selection follows the object, so a further move continues with the same one.
    m.selectedX = m.lastEditX = x;
    m.selectedY = m.lastEditY = y;
    return 1;
}

}  // namespace

int CGameMap::MoveObject(int x, int y) { return MoveSelected(*this, x, y, false); }
int CGameMap::SwapObject(int x, int y) { return MoveSelected(*this, x, y, true); }

// ---- Queries --------------------------------------------------------------

int CGameMap::GetOwners(int x, int y, int* city, int* village) const {
    if (!IsInside(x, y)) return 0;
    const MapCell& cell = CellAt(x, y);
    if (city) *city = cell.city;
    if (village) *village = cell.village;
    return 1;
}

int CGameMap::GetOwnerCity(int x, int y) const {
    if (!IsPassable(x, y)) return 0;
    // Numbers beyond the tables (damaged data) name no city, so that every
    // caller may index the city table with the answer.
    const int tableSize = static_cast<int>(cities.size());
    const MapCell& cell = CellAt(x, y);
    // The direct link wins, then the village's city: a cell with city 0 and village 5 answers 2
    // when village 5 belongs to city 2.
    int c = cell.city;
    if (c == 0 && cell.village >= 1 && cell.village < static_cast<int>(villages.size()))
        c = villages[cell.village].ownerCity;
    return c > 0 && c < tableSize ? c : 0;
}

int CGameMap::SameOwnerCity(int x1, int y1, int x2, int y2) const {
    const int c = GetOwnerCity(x1, y1);
    // Two cells without a city do not count as sharing one.
    return c != 0 && c == GetOwnerCity(x2, y2);
}

int CGameMap::SameDominion(int x1, int y1, int x2, int y2) const {
    if (!IsInside(x1, y1) || !IsInside(x2, y2)) return 0;
    const MapCell& a = CellAt(x1, y1);
    const MapCell& b = CellAt(x2, y2);
    if ((a.city == 0 && a.village == 0) || (b.city == 0 && b.village == 0)) return 0;
    // A village cell carries its city's number, so it matches the city's own cell. Land held
    // through that village has city 0 and does not.
    if (a.code == kCity || b.code == kCity) return a.city == b.city;
    // The village's cell may hold city 2 and village 5 while its land holds 0 and 5, so only the
    // village numbers are compared.
    if (a.code == kVillage || b.code == kVillage) return a.village == b.village;
    return a.city == b.city && a.village == b.village;
}

int CGameMap::IsUnowned(int x, int y) const {
    if (!IsInside(x, y)) return 0;
    const MapCell& cell = CellAt(x, y);
    // A village cell is judged by its city link alone, since its village link names the village
    // itself.
    if (cell.code == kVillage) return cell.city == 0;
    if (cell.code == kCity) return 0;
    return cell.city == 0 && cell.village == 0;
}

int CGameMap::GetObjectArea(int x, int y, int* have, int* need) {
    // One pass over the map fills the counts of all objects, and later queries reuse them until a
    // change clears the flag. Code that alters owners or passability must clear it, or old counts
    // are returned.
    if (!areaCountsValid) {
        for (int i = 1; i < static_cast<int>(cities.size()); ++i) cities[i].areaCount = 0;
        for (int i = 1; i < static_cast<int>(villages.size()); ++i) villages[i].areaCount = 0;
        for (int cx = left + 1; cx < right; ++cx) {
            for (int cy = bottom + 1; cy < top; ++cy) {
                const MapCell& cell = CellAt(cx, cy);
                if (!IsPassableCode(cell.code)) continue;
                // Owners outside the tables (a damaged file) count for nobody.
                if (cell.village != 0) {
                    // The village link is tested first, so a village cell with city 2 and village
                    // 5 adds to village 5 and not to city 2. Objects stand on passable codes, so
                    // their own cells are included.
                    if (cell.village > 0 && cell.village < static_cast<int>(villages.size()))
                        ++villages[cell.village].areaCount;
                } else if (cell.city > 0 && cell.city < static_cast<int>(cities.size())) {
                    ++cities[cell.city].areaCount;
                }
            }
        }
        areaCountsValid = 1;
    }
    if (IsCity(x, y)) {
        const int c = CellAt(x, y).city;
        if (c < 1 || c >= static_cast<int>(cities.size())) return 0;
        if (have) *have = cities[c].areaCount;
        if (need) *need = areaPerCity;
        return 1;
    }
    if (IsVillage(x, y)) {
        const int v = CellAt(x, y).village;
        if (v < 1 || v >= static_cast<int>(villages.size())) return 0;
        if (have) *have = villages[v].areaCount;
        if (need) *need = areaPerVill;
        return 1;
    }
    return 0;
}

int CGameMap::CountUnclaimed() const {
    int n = 0;
    for (int x = left + 1; x < right; ++x) {
        for (int y = bottom + 1; y < top; ++y) {
            const MapCell& cell = CellAt(x, y);
            // A village without a city is not counted here, as its cell still carries the village
            // link; IsUnowned does report it.
            if (IsPassableCode(cell.code) && cell.city == 0 && cell.village == 0) ++n;
        }
    }
    return n;
}

// ---- Renumbering ----------------------------------------------------------

void CGameMap::Compact() {
    // Works in a fixed order: drop records that their cells do not confirm, renumber cities,
    // renumber villages, then rewrite the cells. The removals come first because they clear links
    // by the old numbers.
    areaCountsValid = 0;
    for (int i = 1; i <= maxCities && i < static_cast<int>(cities.size()); ++i) {
        if (cities[i].number == 0) continue;
        const int x = cities[i].x, y = cities[i].y;
        // InGrid has to be asked first, since CellAt indexes the grid without a range test.
        if (!InGrid(*this, x, y) || CellAt(x, y).city != cities[i].number) RemoveCity(x, y);
    }
    for (int i = 1; i <= maxVillages && i < static_cast<int>(villages.size()); ++i) {
        if (villages[i].number == 0) continue;
        const int x = villages[i].x, y = villages[i].y;
        if (!InGrid(*this, x, y) || CellAt(x, y).village != villages[i].number)
            RemoveVillage(x, y);
    }

    const int cityTable = static_cast<int>(cities.size());
    const int villageTable = static_cast<int>(villages.size());
    // These map an old number to its new one; 0 stands for an entry that is gone.
    std::vector<int> cityMap(cityTable, 0), villageMap(villageTable, 0);
    int k = 0;
    for (int i = 1; i < cityTable; ++i) {
        if (cities[i].number == 0) continue;
        const int old = cities[i].number;
        ++k;
        // k never passes i, so a record moves only onto an entry already handled. With 1, 3 and 4
        // in use, 3 becomes 2 and 4 becomes 3.
        if (k != i) cities[k] = cities[i];
        cities[k].number = static_cast<int16_t>(k);
        if (old > 0 && old < cityTable) cityMap[old] = k;
    }
    // Entries above the last one kept may still hold records that were copied down, and would
    // otherwise appear twice.
    for (int i = k + 1; i < cityTable; ++i) cities[i].number = 0;
    cityCount = k;

    k = 0;
    for (int i = 1; i < villageTable; ++i) {
        if (villages[i].number == 0) continue;
        const int old = villages[i].number;
        ++k;
        if (k != i) villages[k] = villages[i];
        VillageRecord& r = villages[k];
        r.number = static_cast<int16_t>(k);
        // The finished city map is needed here, which is why the cities are renumbered before the
        // villages.
        r.ownerCity = static_cast<int16_t>(
            r.ownerCity > 0 && r.ownerCity < cityTable ? cityMap[r.ownerCity] : 0);
        if (old > 0 && old < villageTable) villageMap[old] = k;
    }
    for (int i = k + 1; i < villageTable; ++i) villages[i].number = 0;
    villageCount = k;

    // Each cell is translated exactly once, ring included; a second pass would map the new numbers
    // as if they were old. Owners outside the tables become 0.
    for (auto& column : cells) {
        for (MapCell& cell : column) {
            cell.city = cell.city > 0 && cell.city < cityTable ? cityMap[cell.city] : 0;
            cell.village =
                cell.village > 0 && cell.village < villageTable ? villageMap[cell.village] : 0;
        }
    }
}
