// The editor's own rules, in one place for both programs: what the New Map
// and Change Map Properties commands take and refuse (with their messages),
// how a name field cleans a name, the map and the random seed of start-up,
// and the texts of running out of memory. The editor's dialogs and qvn2map
// call these; neither writes a rule out again.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "model/MapLimits.h"

class CGameMap;

// ---- Number fields ---------------------------------------------------------

struct FieldRange {
    int low;
    int high;
    constexpr bool Holds(long long value) const { return value >= low && value <= high; }
};

// "Please enter an integer between LOW and HIGH.", a field's refusal.
std::string FieldRangeMessage(FieldRange range);

// The sizes of a city's and a village's area: the game's, whatever the New
// Map dialog shows.
inline constexpr int kGameAreaPerCity = 21;
inline constexpr int kGameAreaPerVill = 10;

// ---- New Map ----------------------------------------------------------------

enum class NewMapField { kCities, kVillages, kVillPerCity, kColumns, kRows, kAreaPerCity, kAreaPerVill };

struct NewMapFieldRule {
    NewMapField field;
    FieldRange range;
};

// The dialog's number fields in the order it checks them. `columns` and
// `rows` count the grid with its border.
inline constexpr NewMapFieldRule kNewMapFields[] = {
    {NewMapField::kCities, {1, kMaxMapCities}},  {NewMapField::kVillages, {1, kMaxMapVillages}},
    {NewMapField::kVillPerCity, {1, 10}},         {NewMapField::kColumns, {1, 1000}},
    {NewMapField::kRows, {1, 1000}},              {NewMapField::kAreaPerCity, {1, 1000}},
    {NewMapField::kAreaPerVill, {1, 1000}},
};

// The dialog's values; the defaults are what it shows when it opens.
struct NewMapNumbers {
    long long cities = 24;
    long long villages = 72;
    long long villPerCity = 3;
    long long columns = 0;
    long long rows = 0;
    long long areaPerCity = kGameAreaPerCity;
    long long areaPerVill = kGameAreaPerVill;

    long long& At(NewMapField field);
    long long At(NewMapField field) const { return const_cast<NewMapNumbers*>(this)->At(field); }
};

// The numbers against each other and the size, after the fields' ranges:
// the message to show, or empty when they fit. The dialog checks this on OK,
// the document again before it makes the map.
std::string CheckNewMapNumbers(const NewMapNumbers& numbers);

// Everything the New Map command checks, in its order: each field's range,
// then CheckNewMapNumbers. The first message, or empty.
std::string CheckNewMap(const NewMapNumbers& numbers);

// The new map, centred on (0, 0), with the game's area sizes, named `name`.
// The numbers must have passed CheckNewMap.
std::unique_ptr<CGameMap> MakeNewMap(const NewMapNumbers& numbers, const std::string& name);

// ---- Change Map Properties -------------------------------------------------

enum class PropertiesField { kCities, kVillages, kAddBottom, kAddLeft, kAddRight, kAddTop, kOldColumns, kOldRows };

struct PropertiesFieldRule {
    PropertiesField field;
    FieldRange range;
};

// The dialog's number fields in the order it checks them. The old size is
// shown read-only; its range is what a map file may hold, so that the
// dialog of a large opened map can still be confirmed.
inline constexpr PropertiesFieldRule kPropertiesFields[] = {
    {PropertiesField::kCities, {1, kMaxMapCities}}, {PropertiesField::kVillages, {1, kMaxMapVillages}},
    {PropertiesField::kAddBottom, {-20, 20}},       {PropertiesField::kAddLeft, {-20, 20}},
    {PropertiesField::kAddRight, {-20, 20}},        {PropertiesField::kAddTop, {-20, 20}},
    {PropertiesField::kOldColumns, {1, kMaxMapSide}}, {PropertiesField::kOldRows, {1, kMaxMapSide}},
};

// The dialog's values: the tables' sizes, and the columns and rows to add
// (positive) or remove (negative) on each side.
struct PropertiesNumbers {
    long long cities = 0;
    long long villages = 0;
    long long addLeft = 0;
    long long addRight = 0;
    long long addTop = 0;
    long long addBottom = 0;
    long long oldColumns = 0;
    long long oldRows = 0;

    long long& At(PropertiesField field);
    long long At(PropertiesField field) const { return const_cast<PropertiesNumbers*>(this)->At(field); }
};

// What the dialog shows for `map`: its tables, its size, nothing to add.
PropertiesNumbers PropertiesOf(const CGameMap& map);

// Each field's range in the dialog's order: the first message, or empty.
std::string CheckPropertiesFields(const PropertiesNumbers& numbers);

// The command's checks of the new shape after the dialog: the message to
// show, or empty when the map may take it.
std::string CheckPropertiesChange(const CGameMap& map, const PropertiesNumbers& numbers);

// The command resizes only when the tables or the sides change.
bool PropertiesResizes(const CGameMap& map, const PropertiesNumbers& numbers);

// The map-shape rule that both commands end with: the villages match the
// cities, the playable area holds every city's and village's area, and the
// grid fits the limits of MapLimits.h. `columns` and `rows` count the stored
// grid with its border. The message of the first check that fails, or empty.
std::string CheckMapShape(long long columns, long long rows, long long cities, long long villages,
                          long long villPerCity, long long areaPerCity, long long areaPerVill);

extern const char* const kMapTooLargeMessage;

// ---- Export -------------------------------------------------------------------

// The Export dialog's fields that qvn2map's export takes: the mini-map's
// pixels per cell, and the longest file name.
inline constexpr FieldRange kExportScaleField{2, 32};
inline constexpr int kMaxExportFileName = 260;

// ---- Names ------------------------------------------------------------------

// Map, city and village names end up in the map file, where "$" separates
// fields and CR, LF and NUL end lines; a name field takes at most 30
// characters.
inline constexpr int kMaxNameLength = 30;

constexpr bool IsForbiddenNameChar(char32_t c) { return c == U'$' || c == U'\r' || c == U'\n' || c == U'\0'; }

// Typed text as a name field takes it: the forbidden characters dropped,
// the rest cut to kMaxNameLength characters. The editor's field does this
// as the text is typed; qvn2map's operations call it.
std::string TypedName(std::string_view typed);
std::u16string TypedName(std::u16string_view typed);

// A stored name as a name field shows it: the forbidden characters become
// blanks (as the map file writer stores them), the text is cut to
// kMaxNameLength characters.
std::string ShownName(std::string_view name);
std::u16string ShownName(std::u16string_view name);

// ---- Start-up -----------------------------------------------------------------

// The name of a map (and the title of a document) that has none of its own.
inline constexpr char kUntitledName[] = "Untitled";

// The map the editor shows at start-up: 60 x 40 cells, 24 cities with 3
// villages each, named "Untitled".
std::unique_ptr<CGameMap> MakeStartupMap();

// The seed of the program-wide random numbers at start-up, from a UTC time
// of day, computed in 32 bits as the game's tools always did.
int StartupSeed(int hours, int minutes, int seconds);
// The same from the clock.
int StartupSeedNow();

// ---- Running out of memory ---------------------------------------------------

// A computation that ran out of memory; the map stays as it was.
extern const char* const kComputationOutOfMemoryMessage;

// A save that ran out of memory: "Not enough memory to save map PATH."
std::string SaveOutOfMemoryMessage(const std::string& path);
