/*
 * Checks the numbers for a new or resized map, builds maps from them, cleans names and derives the
 * start-up seed. Each check returns the first failing message, and an empty string means success.
 * Both the new-map and the resize paths end in CheckMapShape, so they share one shape rule. Range
 * checks come before it, and MakeNewMap runs no check of its own, so its caller must have done so.
 */
#include "model/EditorRules.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <type_traits>

#include "model/GameMap.h"

const char* const kMapTooLargeMessage = "Map can't have more than 4096 columns or rows";
const char* const kComputationOutOfMemoryMessage =
    "Not enough memory to finish the computation. The map is unchanged.";

std::string FieldRangeMessage(FieldRange range) {
    // The fixed text is 38 characters and two ints take at most 11 each, so 61 bytes with the
    // terminator fit.
    char text[80];
    std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", range.low, range.high);
    return text;
}

// ---- New Map ----------------------------------------------------------------

long long& NewMapNumbers::At(NewMapField field) {
    // Returns a reference into the struct, which lets the const overload in the header share this
    // switch. The last field leaves by break, so every path reaches a return.
    switch (field) {
        case NewMapField::kCities: return cities;
        case NewMapField::kVillages: return villages;
        case NewMapField::kVillPerCity: return villPerCity;
        case NewMapField::kColumns: return columns;
        case NewMapField::kRows: return rows;
        case NewMapField::kAreaPerCity: return areaPerCity;
        case NewMapField::kAreaPerVill: break;
    }
    return areaPerVill;
}

std::string CheckNewMapNumbers(const NewMapNumbers& n) {
    return CheckMapShape(n.columns, n.rows, n.cities, n.villages, n.villPerCity, n.areaPerCity, n.areaPerVill);
}

std::string CheckNewMap(const NewMapNumbers& numbers) {
    // Ranges go first because they bound the factors that CheckMapShape multiplies.
    for (const NewMapFieldRule& rule : kNewMapFields)
        if (!rule.range.Holds(numbers.At(rule.field))) return FieldRangeMessage(rule.range);
    return CheckNewMapNumbers(numbers);
}

std::unique_ptr<CGameMap> MakeNewMap(const NewMapNumbers& n, const std::string& name) {
    const int columns = static_cast<int>(n.columns), rows = static_cast<int>(n.rows);
    // The origin is minus half the size, with integer division: 60 and 61 columns both start at
    // -30. The narrowing casts rely on numbers already checked. The area sizes are the game's
    // constants, not the ones in n.
    auto map = std::make_unique<CGameMap>(columns, rows, -(columns / 2), -(rows / 2), static_cast<int>(n.cities),
                                          static_cast<int>(n.villages), static_cast<int>(n.villPerCity),
                                          kGameAreaPerCity, kGameAreaPerVill);
    map->name = name;
    map->hasName = true;
    return map;
}

// ---- Change Map Properties -------------------------------------------------

long long& PropertiesNumbers::At(PropertiesField field) {
    switch (field) {
        case PropertiesField::kCities: return cities;
        case PropertiesField::kVillages: return villages;
        case PropertiesField::kAddBottom: return addBottom;
        case PropertiesField::kAddLeft: return addLeft;
        case PropertiesField::kAddRight: return addRight;
        case PropertiesField::kAddTop: return addTop;
        case PropertiesField::kOldColumns: return oldColumns;
        case PropertiesField::kOldRows: break;
    }
    return oldRows;
}

PropertiesNumbers PropertiesOf(const CGameMap& map) {
    // The add fields keep their default of 0, so these numbers handed back unchanged make
    // PropertiesResizes return false.
    PropertiesNumbers n;
    n.cities = map.maxCities;
    n.villages = map.maxVillages;
    n.oldColumns = map.columns;
    n.oldRows = map.rows;
    return n;
}

std::string CheckPropertiesFields(const PropertiesNumbers& numbers) {
    for (const PropertiesFieldRule& rule : kPropertiesFields)
        if (!rule.range.Holds(numbers.At(rule.field))) return FieldRangeMessage(rule.range);
    return std::string();
}

std::string CheckPropertiesChange(const CGameMap& map, const PropertiesNumbers& n) {
    // The sides are widened before adding, and negative additions shrink them: 60 columns with -20
    // left and 5 right give 45. Villages per city and the area sizes come from the map, since this
    // command does not change them.
    return CheckMapShape(static_cast<long long>(map.columns) + n.addLeft + n.addRight,
                         static_cast<long long>(map.rows) + n.addTop + n.addBottom, n.cities, n.villages,
                         map.villPerCity, map.areaPerCity, map.areaPerVill);
}

bool PropertiesResizes(const CGameMap& map, const PropertiesNumbers& n) {
    // The villages follow the cities (CheckMapShape), so they need no test.
    return n.cities != map.maxCities || n.addLeft != 0 || n.addRight != 0 || n.addTop != 0 || n.addBottom != 0;
}

std::string CheckMapShape(long long columns, long long rows, long long cities, long long villages,
                          long long villPerCity, long long areaPerCity, long long areaPerVill) {
    if (villages != cities * villPerCity) return "Number of cities * VillPerCity != number of villages";
    // A side that would vanish counts as no room at all (two negative
    // extents must not multiply into a positive area).
    const long long width = columns - 2, height = rows - 2;
    // The border takes one cell on each side. A 60 x 40 map has 58 * 38 = 2204 cells of room, and
    // 24 cities with 3 villages each need 24 * (21 + 3 * 10) = 1224, so it passes.
    const long long room = width > 0 && height > 0 ? width * height : 0;
    if (room < cities * (areaPerCity + villPerCity * areaPerVill))
        return "Map is too small for given number of cities and villages";
    if (!MapSizeFits(columns, rows, cities, villages)) return kMapTooLargeMessage;
    return std::string();
}

// ---- Names ------------------------------------------------------------------

namespace {

// Counted in the string's own units: bytes for qvn2map's arguments, UTF-16
// units for the editor's fields, as each program always counted them.
template <class Char>
std::basic_string<Char> Typed(std::basic_string_view<Char> typed) {
    std::basic_string<Char> out;
    for (Char c : typed) {
        // Forbidden characters are skipped before the length test, so they use up none of the 30
        // places: "a$b" becomes "ab".
        if (IsForbiddenNameChar(static_cast<std::make_unsigned_t<Char>>(c))) continue;
        if (out.size() == kMaxNameLength) break;
        out += c;
    }
    return out;
}

template <class Char>
std::basic_string<Char> Shown(std::basic_string_view<Char> name) {
    // The cut comes first and blanks then replace characters one for one, so positions are kept:
    // "a$b" becomes "a b". substr accepts names shorter than the limit, including empty ones.
    std::basic_string<Char> out(name.substr(0, kMaxNameLength));
    for (Char& c : out)
        if (IsForbiddenNameChar(static_cast<std::make_unsigned_t<Char>>(c))) c = Char(' ');
    return out;
}

}  // namespace

std::string TypedName(std::string_view typed) { return Typed(typed); }
std::u16string TypedName(std::u16string_view typed) { return Typed(typed); }
std::string ShownName(std::string_view name) { return Shown(name); }
std::u16string ShownName(std::u16string_view name) { return Shown(name); }

// ---- Start-up -----------------------------------------------------------------

std::unique_ptr<CGameMap> MakeStartupMap() {
    // Columns and rows default to 0 and must be set here; the other defaults already agree with
    // each other, as 24 * 3 = 72.
    NewMapNumbers n;
    n.columns = 60;
    n.rows = 40;
    return MakeNewMap(n, kUntitledName);
}

int StartupSeed(int hours, int minutes, int seconds) {
    // The sum lands in the upper 16 bits and the lower 16 stay zero. For 01:02:03 it is 1536 + 32
    // + 1 = 1569, giving 102825984. Unsigned arithmetic keeps the multiplication defined for any
    // sum. Hours above 15 reach into the minutes' bits, so 16:00:00 and 00:01:00 give the same
    // seed.
    return static_cast<int32_t>(static_cast<uint32_t>(seconds * 512 + minutes * 16 + hours) * 65536u);
}

int StartupSeedNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return StartupSeed(utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// ---- Running out of memory ---------------------------------------------------

std::string SaveOutOfMemoryMessage(const std::string& path) {
    return "Not enough memory to save map " + path + ".";
}
