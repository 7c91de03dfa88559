// The map file: a format line and the members "geo", "city", "village",
// "cityarea" and "villarea", in that order, inside one gzip stream.
#include "files/MapFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "files/MapText.h"
#include "files/MemberArchive.h"
#include "files/SafeFile.h"
#include "files/TextFormat.h"
#include "model/EditorRules.h"
#include "model/GameMap.h"
#include "model/Messages.h"

// ---------------------------------------------------------------------------
// Writing

namespace {

// A byte that would break the line or field structure of the file is
// written as a blank, so that everything the editor writes reads back.
std::string WritableName(const char* bytes, size_t length, bool fieldSeparator) {
    std::string out(bytes, length);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\0' || (fieldSeparator && c == '$')) c = ' ';
    }
    return out;
}

// Appends the cell text of a playable cell; false for a code that has none.
bool AppendCellText(std::string& out, int code) {
    if (code < 0) return false;
    if (code == kNoLand) {
        out += 'n';
    } else if (code >= kSea) {
        out += 'S';
    } else if (code <= kLand) {
        out += 'G';
    } else if (code < kSwamp) {
        out += 'D';
    } else if (code < kForest) {
        out += 'W';
    } else if (code < kMountain) {
        out += 'F';
    } else if (IsOpenPass(code)) {
        out += 'P';
    } else {
        out += 'M';
        out += MountainLetter(code);
    }
    return true;
}

// One "cityarea" or "villarea" line.
int AreaLine(char (&out)[24], const AreaRecord& r) {
    return std::snprintf(out, sizeof out, "%d$%d$%d\n", r.owner, r.x, r.y);
}

// The area members hold a line per owned cell, the bulk of a large map's
// file: their size is counted first and the text written in pieces, never
// built whole in memory.
bool WriteAreaMember(gzFile file, const char* name, const std::vector<AreaRecord>& records) {
    char line[24];
    long long size = 0;
    for (const AreaRecord& r : records) size += AreaLine(line, r);
    if (size > INT_MAX || gzprintf(file, ":%s:%d:\n", name, static_cast<int>(size)) <= 0) return false;
    constexpr size_t kPiece = 1 << 16;
    std::string piece;
    piece.reserve(kPiece + sizeof line);
    auto flush = [&] {
        const bool written = piece.empty() || gzwrite(file, piece.data(), static_cast<unsigned>(piece.size())) ==
                                                  static_cast<int>(piece.size());
        piece.clear();
        return written;
    };
    for (const AreaRecord& r : records) {
        piece.append(line, static_cast<size_t>(AreaLine(line, r)));
        if (piece.size() >= kPiece && !flush()) return false;
    }
    return flush();
}

// The area records of every owned cell, grouped by owner.
void CollectAreaRecords(const CGameMap& map, std::vector<AreaRecord>& cityAreas,
                        std::vector<AreaRecord>& villageAreas) {
    // The record of a cell, if it has one: (true, record) for a city area.
    auto recordOf = [&map](int x, int y, bool* city, AreaRecord* r) {
        if (!map.IsGround(x, y) || !map.IsPassable(x, y)) return false;
        const MapCell& cell = map.CellAt(x, y);
        r->x = static_cast<int16_t>(x);
        r->y = static_cast<int16_t>(y);
        int owner;
        if (cell.code == kCity || (cell.code != kVillage && cell.city != 0)) {
            *city = true;
            owner = cell.city;
        } else if (cell.code == kVillage || cell.village != 0) {
            *city = false;
            owner = cell.village;
        } else {
            return false;
        }
        r->owner = static_cast<int16_t>(owner);
        return owner >= 1 && owner <= (*city ? map.maxCities : map.maxVillages);
    };
    // Owner by owner, walk order kept inside each owner: a stable bucket sort
    // that counts in one walk and places in a second, so that no second copy
    // of the records is ever held.
    std::vector<size_t> cityStart(static_cast<size_t>(map.maxCities) + 2, 0);
    std::vector<size_t> villageStart(static_cast<size_t>(map.maxVillages) + 2, 0);
    bool city = false;
    AreaRecord r;
    for (int y = map.top; y >= map.bottom; --y)
        for (int x = map.left; x <= map.right; ++x)
            if (recordOf(x, y, &city, &r)) ++(city ? cityStart : villageStart)[static_cast<size_t>(r.owner) + 1];
    for (size_t i = 1; i < cityStart.size(); ++i) cityStart[i] += cityStart[i - 1];
    for (size_t i = 1; i < villageStart.size(); ++i) villageStart[i] += villageStart[i - 1];
    cityAreas.assign(cityStart.back(), AreaRecord());
    villageAreas.assign(villageStart.back(), AreaRecord());
    for (int y = map.top; y >= map.bottom; --y) {
        for (int x = map.left; x <= map.right; ++x) {
            if (!recordOf(x, y, &city, &r)) continue;
            if (city) cityAreas[cityStart[static_cast<size_t>(r.owner)]++] = r;
            else villageAreas[villageStart[static_cast<size_t>(r.owner)]++] = r;
        }
    }
}

bool WriteMembers(const CGameMap& map, gzFile file, int placedOnly) {
    CellCensus census;
    map.CountCellTypes(census);
    int level = (census.passable == census.land && census.total - census.passable == census.noLand + census.sea)
                    ? 2
                    : 3;
    if (gzprintf(file, "Quivarne Map:%d:%d\n", level, 1) <= 0) return false;

    std::string text;
    text += "[CORNERS]\n";
    text += "GAME=" + WritableName(map.name.data(), std::min(map.name.size(), kMaxFileMapName), false) + "\n";
    text += "WEEK=0\n";
    text += Format("LEFT=%d\nRIGHT=%d\nTOP=%d\nEND=%d\n", map.left, map.right, map.top, map.bottom);
    text += "[MAP]\n";
    for (int y = map.top; y >= map.bottom; --y) {
        for (int x = map.left; x <= map.right; ++x) {
            if (!map.IsInside(x, y)) {
                text += 'n';
            } else if (!AppendCellText(text, map.CodeAt(x, y))) {
                return false;
            }
        }
        text += '\n';
    }
    text += "[EOF]\n";
    text += Format("CITIES=%d\nVILLAGES=%d\n", map.maxCities, map.maxVillages);
    if (!WriteArchiveMember(file, "geo", text.data(), static_cast<int>(text.size()))) return false;

    // Free entries are never written: a line numbered 0 could not be read
    // back. After Compact() they all come after the entries in use.
    int cityLines = placedOnly ? map.cityCount : map.maxCities;
    text.clear();
    for (int i = 1; i <= cityLines && i <= map.maxCities; ++i) {
        const CityRecord& c = map.cities[i];
        if (c.number == 0) continue;
        size_t length = c.nameLength > 30 ? 30 : c.nameLength;
        text += Format("%d$%d$", c.number, c.extra);
        text += WritableName(c.name, length, true);
        text += Format("$%d$%d", c.x, c.y);
        for (int16_t p : c.params) text += Format("$%d", p);
        text += '\n';
    }
    if (!WriteArchiveMember(file, "city", text.data(), static_cast<int>(text.size()))) return false;

    int villageLines = placedOnly ? map.villageCount : map.maxVillages;
    text.clear();
    for (int i = 1; i <= villageLines && i <= map.maxVillages; ++i) {
        const VillageRecord& v = map.villages[i];
        if (v.number == 0) continue;
        size_t length = v.nameLength > 30 ? 30 : v.nameLength;
        text += Format("%d$%d$%d$", v.number, v.ownerCity, v.extra);
        text += WritableName(v.name, length, true);
        text += Format("$%d$%d\n", v.x, v.y);
    }
    if (!WriteArchiveMember(file, "village", text.data(), static_cast<int>(text.size()))) return false;

    std::vector<AreaRecord> cityAreas, villageAreas;
    CollectAreaRecords(map, cityAreas, villageAreas);
    return WriteAreaMember(file, "cityarea", cityAreas) && WriteAreaMember(file, "villarea", villageAreas);
}

}  // namespace

int SaveToFile(CGameMap& map, const std::string& path, int placedOnly) {
    map.Compact();
    // The new file takes the old one's place only when everything was
    // written, so that a failed save never destroys the previous file.
    CSafeFile out;
    if (out.Open(path) != CSafeFile::kOpened) {
        ShowMessage(Format("Error open or create file %s.\n", path.c_str()));
        return 0;
    }
    // zlib closes the descriptor it is given; the safe file needs its own
    // until the file has its name.
    int fd = dup(out.Descriptor());
    gzFile file = fd >= 0 ? gzdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0) close(fd);
        ShowMessage(Format("Error open or create file %s.\n", path.c_str()));
        return 0;
    }
    bool ok;
    try {
        ok = WriteMembers(map, file, placedOnly);
    } catch (const std::bad_alloc&) {
        gzclose(file);
        ShowMessage(SaveOutOfMemoryMessage(path) + "\n");
        return 0;
    }
    if (gzclose(file) != Z_OK) ok = false;
    if (!ok) return 0;
    if (!out.Commit()) {
        ShowMessage(Format("Error open or create file %s.\n", path.c_str()));
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Reading

namespace {

[[noreturn]] void Fail(const std::string& message) {
    ShowMessage(message);
    throw LoadFailure();
}

// For the failures that have no message of their own: every failed read
// still says which file it was.
[[noreturn]] void FailReading(const std::string& path) { Fail(Format("Error reading map %s.\n", path.c_str())); }

// Largest member bodies that a map within the limits can need, so that a
// small file cannot ask for gigabytes. The frame of "geo" is its header
// (the name line included) and its trailer; a row holds at most two
// characters per cell and its line end (CR LF included).
constexpr long long kGeoFrame = 8192;
long long GeoLimit(long long columns, long long rows) { return kGeoFrame + rows * (2 * columns + 2); }
// A city line as the old 255-character line reader could take it (a
// village line is shorter), with room to spare.
constexpr long long kObjectLine = 512;
// "%d$%d$%d\n" of three 16-bit values.
constexpr long long kAreaLine = 21;

// A member's text ends at its first NUL, as a C string would be read.
std::string_view TextBeforeNul(const std::string& body) {
    return std::string_view(body).substr(0, body.find('\0'));
}

// "Quivarne Map:%d:%d" as scanf matches it: the blank in the pattern
// matches any run of white space, none included.
bool ParseFormatLine(const char* line, long long* level, long long* version) {
    const char* p = line;
    if (std::strncmp(p, "Quivarne", 8) != 0) return false;
    p += 8;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    if (std::strncmp(p, "Map:", 4) != 0) return false;
    p += 4;
    if (!ParseDecimal(p, level, &p)) return false;
    if (*p != ':') return false;
    return ParseDecimal(p + 1, version);
}

bool InStoredGrid(const CGameMap& map, int x, int y) {
    return map.left <= x && x <= map.right && map.bottom <= y && y <= map.top;
}

// Reads "%hd$%hd$...": `count` values separated by single "$".
bool ParseShorts(const char* p, int16_t* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != '$') return false;
            ++p;
        }
        if (!ParseShort(p, &values[i], &p)) return false;
    }
    return true;
}

// Cuts the next "$"-terminated field off the front of *p; false when the
// line has no further "$".
bool TakeField(const char** p, std::string* field) {
    const char* dollar = std::strchr(*p, '$');
    if (!dollar) return false;
    field->assign(*p, dollar - *p);
    *p = dollar + 1;
    return true;
}

int16_t FieldValue(const std::string& field) {
    int16_t v = 0;
    if (!ParseShort(field.c_str(), &v)) v = 0;
    return v;
}

void StoreName(const std::string& field, char* name, uint8_t* nameLength) {
    size_t length = field.size() > 30 ? 30 : field.size();
    std::memcpy(name, field.data(), length);
    *nameLength = static_cast<uint8_t>(length);
}

struct GeoHeader {
    std::string name;
    long long left = 0, right = 0, top = 0, bottom = 0;
    long long maxCities = 24, maxVillages = 72;
    std::vector<std::vector<uint8_t>> rows;  // codes, row by row from the top
};

GeoHeader ReadGeo(gzFile file, const std::string& path) {
    const std::string bad = Format("Error: bad sub-file \"geo\" in %s", path.c_str());
    const std::string invalid = Format("Error: invalid value in sub-file \"geo\" in %s", path.c_str());
    const std::string body = ReadArchiveMember(file, "geo", path, GeoLimit(kMaxGridSide, kMaxGridSide), bad);
    const std::string_view text = TextBeforeNul(body);
    GeoHeader geo;
    LineReader lines(text);
    std::string_view line;
    lines.Next(&line);
    if (line != "[CORNERS]") Fail(bad);
    lines.Next(&line);
    if (line.substr(0, 5) != "GAME=") Fail(bad);
    geo.name.assign(line.substr(5));
    if (geo.name.size() > kMaxFileMapName) Fail(bad);
    long long week;
    const char* keys[] = {"WEEK=", "LEFT=", "RIGHT=", "TOP=", "END="};
    long long* values[] = {&week, &geo.left, &geo.right, &geo.top, &geo.bottom};
    for (int i = 0; i < 5; ++i) {
        lines.Next(&line);
        if (!ParseKeyValue(line, keys[i], values[i])) Fail(bad);
    }
    lines.Next(&line);
    if (line != "[MAP]") {
        if (!ParseKeyValue(line, "CITIES=", &geo.maxCities)) Fail(bad);
        lines.Next(&line);
        if (!ParseKeyValue(line, "VILLAGES=", &geo.maxVillages)) Fail(bad);
        lines.Next(&line);
        if (line != "[MAP]") Fail(bad);
    }
    auto badTableSize = [&] {
        return geo.maxCities < 1 || geo.maxCities > kMaxTableCities || geo.maxVillages < 1 ||
               geo.maxVillages > kMaxTableVillages;
    };
    if (badTableSize()) Fail(bad);
    if (!GridBoundsValid(geo.left, geo.right, geo.bottom, geo.top)) Fail(bad);
    int columns = static_cast<int>(geo.right - geo.left + 1);
    int rows = static_cast<int>(geo.top - geo.bottom + 1);
    if (static_cast<long long>(body.size()) > GeoLimit(columns, rows)) Fail(bad);

    // Rows are decoded before the map exists, so that a header promising a
    // large grid costs memory only as far as the text really holds rows.
    for (int r = 0; r < rows; ++r) {
        lines.Next(&line);
        std::vector<uint8_t> row(static_cast<size_t>(columns));
        const std::vector<uint8_t>* above = r > 0 ? &geo.rows[static_cast<size_t>(r) - 1] : nullptr;
        size_t pos = 0;
        for (int c = 0; c < columns; ++c) {
            if (pos >= line.size()) Fail(invalid);
            char ch = line[pos++];
            int code = CellCodeOfLetter(ch);
            if (code >= 0) {
                row[static_cast<size_t>(c)] = static_cast<uint8_t>(code);
            } else if (ch == 'M') {
                code = pos < line.size() ? MountainCodeOfLetter(line[pos++]) : -1;
                if (code < 0) Fail(invalid);
                row[static_cast<size_t>(c)] = static_cast<uint8_t>(code);
            } else if (ch == 'P') {
                // Only a mountain inside the border counts: the writer writes
                // every border cell as No Land, so a pass that leans on one
                // there could not be read back.
                auto mountain = [&](int column) {
                    return above && r - 1 > 0 && column > 0 && column < columns - 1 &&
                           TerrainClass((*above)[static_cast<size_t>(column)]) == kMountain;
                };
                if (mountain(c - 1)) {
                    row[static_cast<size_t>(c)] = kPassNWSEOpen;
                } else if (mountain(c + 1)) {
                    row[static_cast<size_t>(c)] = kPassNESWOpen;
                } else {
                    Fail(Format("Error: invalid combination in sub-file \"geo\" in %s", path.c_str()));
                }
            } else {
                Fail(invalid);
            }
        }
        geo.rows.push_back(std::move(row));
    }
    lines.Next(&line);
    if (line != "[EOF]") FailReading(path);
    if (!lines.AtEnd()) {
        lines.Next(&line);
        ParseKeyValue(line, "CITIES=", &geo.maxCities);
        lines.Next(&line);
        ParseKeyValue(line, "VILLAGES=", &geo.maxVillages);
        if (badTableSize()) Fail(bad);
    }
    return geo;
}

// Reads an object member ("city" or "village", at most kObjectLine bytes
// per table entry) and walks its lines: each line's
// leading number names its table entry and must lie in 1..maxNumber, within
// the member's line count and appear only once. `read` takes the entry's
// number, the line and the member's invalid-format message. Returns the
// number of lines read.
template <typename ReadLine>
int ReadObjectLines(gzFile file, const char* member, int maxNumber, const std::string& path, ReadLine read) {
    const std::string badNumber = Format("Bad unit number in sub-file \"%s\" in %s\n", member, path.c_str());
    const std::string invalid = Format("Invalid string format in sub-file \"%s\" in %s\n", member, path.c_str());
    const std::string body = ReadArchiveMember(file, member, path, kObjectLine * maxNumber, invalid);
    const std::string_view text = TextBeforeNul(body);
    long long lineFeeds = 0;
    for (char c : text) lineFeeds += c == '\n';
    std::vector<bool> seen(static_cast<size_t>(maxNumber) + 1, false);
    LineReader lines(text);
    std::string_view view;
    int count = 0;
    while (lines.Next(&view)) {
        ++count;
        std::string line(view);
        long long n;
        if (!ParseDecimal(line.c_str(), &n)) n = 0;
        if (n < 1 || n > lineFeeds || n > maxNumber || seen[static_cast<size_t>(n)]) Fail(badNumber);
        seen[static_cast<size_t>(n)] = true;
        read(static_cast<int>(n), line, invalid);
    }
    return count;
}

void ReadCities(CGameMap& map, gzFile file, const std::string& path) {
    map.cityCount = ReadObjectLines(file, "city", map.maxCities, path,
                                    [&](int n, const std::string& line, const std::string& invalid) {
        const char* p = line.c_str();
        std::string number, extra, name;
        if (!TakeField(&p, &number) || !TakeField(&p, &extra) || !TakeField(&p, &name)) FailReading(path);
        int16_t values[19];
        if (!ParseShorts(p, values, 19)) Fail(invalid);
        int x = values[0], y = values[1];
        if (!InStoredGrid(map, x, y)) Fail(invalid);
        CityRecord& c = map.cities[static_cast<size_t>(n)];
        c.number = FieldValue(number);
        c.extra = FieldValue(extra);
        StoreName(name, c.name, &c.nameLength);
        c.x = values[0];
        c.y = values[1];
        for (int i = 0; i < 17; ++i) c.params[i] = values[2 + i];
        MapCell& cell = map.CellAt(x, y);
        cell.code = kCity;
        cell.city = n;
        cell.village = 0;
    });
}

void ReadVillages(CGameMap& map, gzFile file, const std::string& path) {
    map.villageCount = ReadObjectLines(file, "village", map.maxVillages, path,
                                       [&](int n, const std::string& line, const std::string& invalid) {
        const char* p = line.c_str();
        std::string number, owner, extra, name;
        if (!TakeField(&p, &number) || !TakeField(&p, &owner) || !TakeField(&p, &extra) ||
            !TakeField(&p, &name))
            FailReading(path);
        int16_t values[2];
        if (!ParseShorts(p, values, 2)) Fail(invalid);
        int x = values[0], y = values[1];
        int16_t ownerCity = FieldValue(owner);
        if (!InStoredGrid(map, x, y) || ownerCity < 0 || ownerCity > map.maxCities) Fail(invalid);
        VillageRecord& v = map.villages[static_cast<size_t>(n)];
        v.number = FieldValue(number);
        v.ownerCity = ownerCity;
        v.extra = FieldValue(extra);
        StoreName(name, v.name, &v.nameLength);
        v.x = values[0];
        v.y = values[1];
        MapCell& cell = map.CellAt(x, y);
        cell.code = kVillage;
        cell.city = ownerCity;
        cell.village = n;
    });
}

void ReadAreas(CGameMap& map, gzFile file, const std::string& path, bool cityAreas) {
    const char* member = cityAreas ? "cityarea" : "villarea";
    const std::string invalid = Format("Invalid string format in sub-file \"%s\" in %s\n", member, path.c_str());
    int maxOwner = cityAreas ? map.maxCities : map.maxVillages;
    // One line per cell at most in a map the editor wrote; taken line by
    // line, since on a large map the member is the largest part of the file.
    const long long limit = kAreaLine * map.columns * map.rows;
    std::string line;
    ReadArchiveMemberLines(file, member, path, limit, invalid, [&](std::string_view view) {
        line.assign(view);
        int16_t values[3];
        if (!ParseShorts(line.c_str(), values, 3)) Fail(invalid);
        int owner = values[0], x = values[1], y = values[2];
        if (owner < 0 || owner > maxOwner || !InStoredGrid(map, x, y)) Fail(invalid);
        MapCell& cell = map.CellAt(x, y);
        if (cityAreas) {
            cell.city = owner;
            cell.village = 0;
        } else {
            cell.village = owner;
        }
    });
}

std::unique_ptr<CGameMap> ReadMap(gzFile file, const std::string& path) {
    char line[300];
    long long level, version;
    if (!gzgets(file, line, sizeof line) || !ParseFormatLine(line, &level, &version))
        Fail(Format("Bad format file %s.\n", path.c_str()));
    if (level > 3 || version > 1) Fail(Format("Can't read new format file %s.\n", path.c_str()));

    GeoHeader geo = ReadGeo(file, path);
    int columns = static_cast<int>(geo.right - geo.left + 1);
    int rows = static_cast<int>(geo.top - geo.bottom + 1);
    auto map = std::make_unique<CGameMap>(columns, rows, static_cast<int>(geo.left), static_cast<int>(geo.bottom),
                                          static_cast<int>(geo.maxCities), static_cast<int>(geo.maxVillages), 3,
                                          21, 10);
    FillCodesFromRows(*map, geo.rows);
    geo.rows.clear();

    ReadCities(*map, file, path);
    ReadVillages(*map, file, path);
    ReadAreas(*map, file, path, true);
    ReadAreas(*map, file, path, false);

    map->FixTransitions(map->left, map->bottom, map->right, map->top);
    map->areaCountsValid = 0;
    map->name = geo.name;
    map->hasName = true;
    return map;
}

}  // namespace

std::unique_ptr<CGameMap> LoadFromFile(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) {
        ShowMessage(Format("Error open file %s.\n", path.c_str()));
        return nullptr;
    }
    std::unique_ptr<CGameMap> map;
    try {
        map = ReadMap(file, path);
    } catch (const LoadFailure&) {
        map.reset();
    } catch (const std::bad_alloc&) {
        ShowMessage(Format("Error reading map %s.\n", path.c_str()));
        map.reset();
    }
    gzclose(file);
    return map;
}
