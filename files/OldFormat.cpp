// Import of the game's own five data files. geo.dta is text; the other four
// are arrays of little-endian binary records.
#include "files/OldFormat.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "files/MapText.h"
#include "files/MemberArchive.h"
#include "files/TextFormat.h"
#include "model/GameMap.h"
#include "model/Messages.h"

namespace {

// Every failure path shows its message before throwing, because ImportOldFormat catches
// LoadFailure silently and only turns it into null.
[[noreturn]] void Fail(const char* message) {
    ShowMessage(message);
    throw LoadFailure();
}

// For the failures that have no message of their own: the import still
// says which file it could not read.
[[noreturn]] void FailReading(const std::string& geoPath) {
    ShowMessage(Format("Error reading map %s.\n", geoPath.c_str()));
    throw LoadFailure();
}

// Reads at most `limit` bytes: records beyond the tables are never read.
bool ReadWholeFile(const std::string& path, std::string* data, size_t limit = SIZE_MAX) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t got;
    // The size test comes first, so fread is not called once the limit is reached, and min() trims
    // the last request so data never grows past the limit. With a limit of 70000, the first call
    // asks for 65536 bytes and, if that is filled, the next for 4464.
    while (data->size() < limit &&
           (got = std::fread(buffer, 1, std::min(sizeof buffer, limit - data->size()), f)) > 0)
        data->append(buffer, got);
    // fread returns 0 both at the end of the file and on a read error; ferror tells them apart, so
    // a short or empty file still counts as success.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// geo.dta read as a text stream: CR LF becomes LF, then lines (of any
// length, LF kept as fgets keeps it) and scanf-style formatted reads share
// one position.
class TextStream {
public:
    explicit TextStream(std::string data) {
        text_.reserve(data.size());
        for (size_t i = 0; i < data.size(); ++i) {
            // Only a CR directly before an LF is dropped; a lone CR stays in the text and will,
            // for example, fail as a map cell.
            if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') continue;
            text_ += data[i];
        }
    }

    // fgets: the next line with its LF; false at the end of the text.
    bool GetLine(std::string* line) {
        if (pos_ >= text_.size()) {
            line->clear();
            return false;
        }
        // A last line without an LF is still returned, just without one, so callers can't assume
        // that the final character is a line end.
        size_t lf = text_.find('\n', pos_);
        size_t end = lf == std::string::npos ? text_.size() : lf + 1;
        line->assign(text_, pos_, end - pos_);
        pos_ = end;
        return true;
    }

    // fscanf(KEY "%d\n"): the key matched byte for byte, the number, then
    // every white space after it.
    bool ScanKey(const char* key, long long* value) {
        size_t k = std::strlen(key);
        // The key must stand exactly at the current position, so keys can't be reordered or
        // skipped. On a mismatch or a bad number the position stays where it was.
        if (text_.compare(pos_, k, key) != 0) return false;
        const char* start = text_.c_str() + pos_ + k;
        const char* end;
        if (!ParseDecimal(start, value, &end)) return false;
        pos_ += k + static_cast<size_t>(end - start);
        while (pos_ < text_.size() && std::strchr(" \t\n\v\f\r", text_[pos_])) ++pos_;
        return true;
    }

private:
    std::string text_;
    size_t pos_ = 0;
};

// DropLast removes the last character whatever it is, while DropLineEnd removes only an LF. A
// header compared through DropLast therefore matches only when a line end follows it: "[MAP]" as
// the very last bytes becomes "[MAP" and is refused. "[EOF]" goes through DropLineEnd and may end
// the file.
std::string DropLast(const std::string& line) { return line.empty() ? line : line.substr(0, line.size() - 1); }
std::string DropLineEnd(const std::string& line) {
    return !line.empty() && line.back() == '\n' ? line.substr(0, line.size() - 1) : line;
}

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. Bytes FE FF
// give 65534, which becomes -2.
int16_t Int16At(const unsigned char* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// Opens one of the four binary files whole; at most `limit` records count.
std::string ReadRecords(const std::string& directory, const char* name, size_t recordSize, long long limit) {
    std::string data;
    if (!ReadWholeFile(directory + name, &data, static_cast<size_t>(limit) * recordSize)) {
        ShowMessage(Format("Error open file %s", name));
        throw LoadFailure();
    }
    // The division drops an incomplete record at the end: 150 bytes of 73-byte records count as 2,
    // and the data is cut to 146 bytes. Callers can then step by the record size without reading
    // past the end.
    size_t records = data.size() / recordSize;
    if (static_cast<long long>(records) > limit) records = static_cast<size_t>(limit);
    data.resize(records * recordSize);
    return data;
}

std::unique_ptr<CGameMap> Import(const std::string& directory) {
    std::string geoData;
    // The largest geo.dta that a map within the limits needs (its header,
    // and one character per cell and CR LF per row), and one byte more to
    // tell a longer file; so a device or a runaway file cannot fill memory.
    const size_t geoLimit = 8192 + size_t(kMaxGridSide) * (size_t(kMaxGridSide) + 2);
    if (!ReadWholeFile(directory + "geo.dta", &geoData, geoLimit + 1)) Fail("Error open file geo.dta");
    if (geoData.size() > geoLimit) Fail("Error: bad file geo.dta");
    const size_t geoSize = geoData.size();
    TextStream geo(std::move(geoData));
    const char* badGeo = "Error: bad file geo.dta";

    std::string line;
    geo.GetLine(&line);
    if (DropLast(line) != "[CORNERS]") FailReading(directory + "geo.dta");
    if (!geo.GetLine(&line) || line.compare(0, 5, "GAME=") != 0) Fail(badGeo);
    std::string name = DropLineEnd(line.substr(5));
    if (name.size() > kMaxFileMapName) Fail(badGeo);
    long long week, left, right, top, bottom;
    if (!geo.ScanKey("WEEK=", &week) || !geo.ScanKey("LEFT=", &left) || !geo.ScanKey("RIGHT=", &right) ||
        !geo.ScanKey("TOP=", &top) || !geo.ScanKey("END=", &bottom))
        Fail(badGeo);

    long long maxCities = 24, maxVillages = 72;
    geo.GetLine(&line);
    if (DropLast(line) != "[MAP]") {
        if (!ParseKeyValue(DropLast(line), "CITIES=", &maxCities)) FailReading(directory + "geo.dta");
        if (!geo.ScanKey("VILLAGES=", &maxVillages)) FailReading(directory + "geo.dta");
        geo.GetLine(&line);
        if (DropLast(line) != "[MAP]") FailReading(directory + "geo.dta");
    }
    auto badTableSize = [&] {
        return maxCities < 1 || maxCities > kMaxTableCities || maxVillages < 1 || maxVillages > kMaxTableVillages;
    };
    if (badTableSize() || !GridBoundsValid(left, right, bottom, top)) Fail(badGeo);
    int columns = static_cast<int>(right - left + 1);
    int rows = static_cast<int>(top - bottom + 1);
    if (geoSize > 8192 + size_t(rows) * (size_t(columns) + 2)) Fail(badGeo);

    // The rows are decoded before the grid is allocated, so that memory
    // follows what the file really holds.
    std::vector<std::vector<uint8_t>> codes;
    for (int r = 0; r < rows; ++r) {
        geo.GetLine(&line);
        std::vector<uint8_t> row(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            char ch = static_cast<size_t>(c) < line.size() ? line[static_cast<size_t>(c)] : '\0';
            if (ch == 'G') {
                row[static_cast<size_t>(c)] = kLand;
            } else if (ch == 'S') {
                row[static_cast<size_t>(c)] = kSea;
            } else if (ch == 'n') {
                row[static_cast<size_t>(c)] = kNoLand;
            } else {
                Fail("Invalid value in saved game");
            }
        }
        codes.push_back(std::move(row));
    }
    geo.GetLine(&line);
    if (DropLineEnd(line) != "[EOF]") FailReading(directory + "geo.dta");
    if (geo.GetLine(&line)) {
        ParseKeyValue(DropLast(line), "CITIES=", &maxCities);
        geo.ScanKey("VILLAGES=", &maxVillages);
        if (badTableSize()) Fail(badGeo);
    }

    auto map = std::make_unique<CGameMap>(columns, rows, static_cast<int>(left), static_cast<int>(bottom),
                                          static_cast<int>(maxCities), static_cast<int>(maxVillages), 3, 21, 10);
    FillCodesFromRows(*map, codes);
    codes.clear();
    auto inGrid = [&](int x, int y) { return map->left <= x && x <= map->right && map->bottom <= y && y <= map->top; };

    // city.dta: 73-byte records, the leading fields of CityRecord.
    std::string data = ReadRecords(directory, "city.dta", 73, map->maxCities);
    std::vector<bool> seenCity(static_cast<size_t>(map->maxCities) + 1, false);
    for (size_t off = 0; off < data.size(); off += 73) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + off;
        int number = Int16At(p);
        int x = Int16At(p + 35), y = Int16At(p + 37);
        if (number < 1 || number > map->maxCities || seenCity[static_cast<size_t>(number)] || !inGrid(x, y))
            Fail("Error in file city.dta");
        seenCity[static_cast<size_t>(number)] = true;
        CityRecord& c = map->cities[static_cast<size_t>(number)];
        c.number = static_cast<int16_t>(number);
        c.extra = Int16At(p + 2);
        c.nameLength = p[4] > 30 ? 30 : p[4];
        std::memcpy(c.name, p + 5, 30);
        c.x = static_cast<int16_t>(x);
        c.y = static_cast<int16_t>(y);
        for (int i = 0; i < 17; ++i) c.params[i] = Int16At(p + 39 + 2 * i);
        MapCell& cell = map->CellAt(x, y);
        cell.code = kCity;
        cell.city = number;
        cell.village = 0;
    }
    map->cityCount = static_cast<int32_t>(data.size() / 73);

    // village.dta: 41-byte records, the leading fields of VillageRecord.
    data = ReadRecords(directory, "village.dta", 41, map->maxVillages);
    std::vector<bool> seenVillage(static_cast<size_t>(map->maxVillages) + 1, false);
    for (size_t off = 0; off < data.size(); off += 41) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + off;
        int number = Int16At(p);
        int owner = Int16At(p + 2);
        int x = Int16At(p + 37), y = Int16At(p + 39);
        if (number < 1 || number > map->maxVillages || seenVillage[static_cast<size_t>(number)] || !inGrid(x, y) ||
            owner < 0 || owner > map->maxCities)
            Fail("Error in file village.dta");
        seenVillage[static_cast<size_t>(number)] = true;
        VillageRecord& v = map->villages[static_cast<size_t>(number)];
        v.number = static_cast<int16_t>(number);
        v.ownerCity = static_cast<int16_t>(owner);
        v.extra = Int16At(p + 4);
        v.nameLength = p[6] > 30 ? 30 : p[6];
        std::memcpy(v.name, p + 7, 30);
        v.x = static_cast<int16_t>(x);
        v.y = static_cast<int16_t>(y);
        MapCell& cell = map->CellAt(x, y);
        cell.code = kVillage;
        cell.city = owner;
        cell.village = number;
    }
    map->villageCount = static_cast<int32_t>(data.size() / 41);

    // The two area files: 6-byte records {owner, x, y}.
    long long cellCount = static_cast<long long>(columns) * rows;
    for (int pass = 0; pass < 2; ++pass) {
        bool cityAreas = pass == 0;
        data = ReadRecords(directory, cityAreas ? "cityarea.dta" : "villarea.dta", 6, cellCount);
        int maxOwner = cityAreas ? map->maxCities : map->maxVillages;
        for (size_t off = 0; off < data.size(); off += 6) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + off;
            int owner = Int16At(p), x = Int16At(p + 2), y = Int16At(p + 4);
            if (!map->IsPassable(x, y))
                Fail(cityAreas ? "Error: dependence cityarea.dta on unpassable"
                               : "Error: dependence villarea.dta on unpassable");
            if (owner < 0 || owner > maxOwner) Fail(cityAreas ? "Error in file cityarea.dta" : "Error in file villarea.dta");
            MapCell& cell = map->CellAt(x, y);
            if (cityAreas) {
                cell.city = owner;
                cell.village = 0;
            } else {
                cell.village = owner;
            }
        }
    }

    map->FixTransitions(map->left, map->bottom, map->right, map->top);
    map->name = name;
    map->hasName = true;
    map->areaCountsValid = 0;
    return map;
}

}  // namespace

// File names are appended directly to the directory, so it must already end with a separator.
// Returns null after any LoadFailure, whose message has been shown by then.
std::unique_ptr<CGameMap> ImportOldFormat(const std::string& directory) {
    try {
        return Import(directory);
    } catch (const LoadFailure&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        // Running out of memory has shown no message yet, so unlike the branch above this one must
        // show its own. It covers every allocation in Import, not just those for geo.dta.
        ShowMessage("Error: bad file geo.dta");
        return nullptr;
    }
}
