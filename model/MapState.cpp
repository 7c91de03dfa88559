/*
 * Writes a map's content as lines of text in a fixed order and condenses that text into a 64-bit
 * number, so two maps can be compared by either. DescribeMapState starts with the dump of names,
 * rules, used records and cells, and adds the raw tables and remaining fields when complete detail
 * is asked for. Both parts write through one StateWriter that appends to a single string.
 * MapStateFingerprint hashes that text, so a change to the text format changes the fingerprints as
 * well.
 */
#include "model/MapState.h"

#include <charconv>
#include <cstring>

#include "model/GameMap.h"

namespace {

// Appends numbers and words to one string; to_chars because a 1000 x 1000
// map has three million of them.
class StateWriter {
public:
    // Holds a reference, so the string must outlive the writer.
    explicit StateWriter(std::string& out) : out_(out) {}
    StateWriter& Word(const char* text) {
        out_ += text;
        return *this;
    }
    StateWriter& Char(char c) {
        out_ += c;
        return *this;
    }
    StateWriter& Text(const std::string& text) {
        out_ += text;
        return *this;
    }
    StateWriter& Num(long long v) {
        // A long long takes at most 20 characters with its sign, so 24 cannot run out. to_chars
        // writes no closing zero; r.ptr marks the end.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out_.append(buf, r.ptr);
        return *this;
    }
    // " " then the number.
    StateWriter& Field(long long v) {
        out_ += ' ';
        return Num(v);
    }
    StateWriter& Hex(const char* bytes, size_t n) {
        static const char kDigits[] = "0123456789abcdef";
        out_ += ' ';
        for (size_t i = 0; i < n; ++i) {
            // Where char is signed, a byte from 0x80 up would shift to a negative index without
            // this cast. 0xE9 comes out as "e9".
            const auto b = static_cast<unsigned char>(bytes[i]);
            out_ += kDigits[b >> 4];
            out_ += kDigits[b & 15];
        }
        return *this;
    }
    void End() { out_ += '\n'; }

private:
    std::string& out_;
};

void DescribeDump(const CGameMap& map, StateWriter& w) {
    w.Word("name ").Text(map.name).End();
    w.Word("bounds").Field(map.left).Field(map.right).Field(map.bottom).Field(map.top).End();
    w.Word("params").Field(map.maxCities).Field(map.maxVillages).Field(map.villPerCity);
    w.Field(map.areaPerCity).Field(map.areaPerVill).End();
    w.Word("counts").Field(map.cityCount).Field(map.villageCount).End();
    w.Word("selected").Field(map.selectedX).Field(map.selectedY).End();
    // Entries count from 1 and the last is maxCities itself, so the table needs maxCities + 1
    // records. Entry 0 appears in DescribeRest alone.
    for (int i = 1; i <= map.maxCities; ++i) {
        const CityRecord& c = map.cities[static_cast<size_t>(i)];
        // Entries with number 0 are left out here, but the complete form lists them.
        if (c.number == 0) continue;
        w.Word("city").Field(i).Field(c.extra).Field(c.x).Field(c.y).Char(' ').Text(map.GetCityName(i)).End();
    }
    for (int i = 1; i <= map.maxVillages; ++i) {
        const VillageRecord& v = map.villages[static_cast<size_t>(i)];
        if (v.number == 0) continue;
        w.Word("village").Field(i).Field(v.ownerCity).Field(v.extra).Field(v.x).Field(v.y);
        w.Char(' ').Text(map.GetVillageName(i)).End();
    }
    // Rows run from top down to bottom, both included. A cell with code 5, city 2 and village 7
    // reads " 5:2:7".
    for (int y = map.top; y >= map.bottom; --y) {
        w.Word("row").Field(y);
        for (int x = map.left; x <= map.right; ++x) {
            const MapCell& cell = map.CellAt(x, y);
            w.Field(cell.code).Char(':').Num(cell.city).Char(':').Num(cell.village);
        }
        w.End();
    }
}

void DescribeRest(const CGameMap& map, StateWriter& w) {
    w.Word("size").Field(map.columns).Field(map.rows).End();
    w.Word("named").Field(map.hasName ? 1 : 0).End();
    w.Word("last-edit").Field(map.lastEditX).Field(map.lastEditY).End();
    w.Word("passes-unchecked").Field(map.passesUnchecked).End();
    for (size_t i = 0; i < map.cities.size(); ++i) {
        const CityRecord& c = map.cities[i];
        w.Word("city-entry").Field(static_cast<long long>(i)).Field(c.number).Field(c.extra);
        w.Field(c.nameLength).Field(c.x).Field(c.y);
        for (int16_t p : c.params) w.Field(p);
        // The whole name buffer goes out, including bytes behind nameLength, and as hex no byte in
        // it can break the line.
        w.Hex(c.name, sizeof c.name).End();
    }
    for (size_t i = 0; i < map.villages.size(); ++i) {
        const VillageRecord& v = map.villages[i];
        w.Word("village-entry").Field(static_cast<long long>(i)).Field(v.number).Field(v.ownerCity);
        w.Field(v.extra).Field(v.nameLength).Field(v.x).Field(v.y);
        w.Hex(v.name, sizeof v.name).End();
    }
}

}  // namespace

std::string DescribeMapState(const CGameMap& map, MapStateDetail detail) {
    std::string out;
    // Seven characters a cell is an estimate that saves regrowing; longer text still fits by
    // growing. The casts come before the multiplication so that it is not done in int.
    out.reserve(static_cast<size_t>(map.columns) * static_cast<size_t>(map.rows) * 7 + 4096);
    StateWriter w(out);
    DescribeDump(map, w);
    if (detail == MapStateDetail::kComplete) DescribeRest(map, w);
    return out;
}

uint64_t MapStateFingerprint(const CGameMap& map) {
    const std::string text = DescribeMapState(map);
    // Eight bytes a step: a large map's text runs to megabytes.
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        // memcpy reads the word at any alignment. Its value follows the machine's byte order, so
        // fingerprints compare only between machines of the same order.
        std::memcpy(&word, text.data() + i, 8);
        h = (h ^ word) * 1099511628211ull;
    }
    // Up to seven bytes remain: 20 characters make two words and four single steps.
    for (; i < text.size(); ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
    return (h ^ text.size()) * 1099511628211ull;
}
