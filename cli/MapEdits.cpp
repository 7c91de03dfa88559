#include "cli/MapEdits.h"

#include <cstdio>

#include "compute/Validity.h"
#include "generate/LandGenerator.h"
#include "model/MapLimits.h"
#include "model/Messages.h"

std::string DialogText(const std::string& typed) {
    std::string out;
    for (char c : typed) {
        if (c == '$' || c == '\r' || c == '\n' || c == '\0') continue;
        if (out.size() == 30) break;
        out += c;
    }
    return out;
}

bool CheckField(long long value, int low, int high) {
    if (value >= low && value <= high) return true;
    char text[80];
    std::snprintf(text, sizeof text, "Please enter an integer between %d and %d.", low, high);
    ShowMessage(text);
    return false;
}

std::unique_ptr<CGameMap> StartupMap() {
    auto map = std::make_unique<CGameMap>(60, 40, -30, -20, 24, 72, 3, 21, 10);
    map->name = "Untitled";
    map->hasName = true;
    return map;
}

std::unique_ptr<CGameMap> NewMapFromDialog(const NewMapValues& v) {
    // The dialog's fields in their order: name (cut by the edit control),
    // cities, villages, villages per city, size x, size y.
    std::string name = DialogText(v.name);
    if (!CheckField(v.cities, 1, 1000) || !CheckField(v.villages, 1, 3000) || !CheckField(v.villPerCity, 1, 10) ||
        !CheckField(v.columns, 1, 1000) || !CheckField(v.rows, 1, 1000))
        return nullptr;
    const int areaPerCity = 21, areaPerVill = 10;
    const std::string refusal =
        CheckMapShape(v.columns, v.rows, v.cities, v.villages, v.villPerCity, areaPerCity, areaPerVill);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return nullptr;
    }
    int columns = static_cast<int>(v.columns), rows = static_cast<int>(v.rows);
    auto map = std::make_unique<CGameMap>(columns, rows, -(columns / 2), -(rows / 2), static_cast<int>(v.cities),
                                          static_cast<int>(v.villages), static_cast<int>(v.villPerCity), areaPerCity,
                                          areaPerVill);
    map->name = name;
    map->hasName = true;
    if (v.random) {
        // The editor ignores the generator's answer: the map keeps the land
        // the run produced.
        CLandGenerator generator(*map, nullptr, v.oneMass);
        generator.Generate();
    }
    return map;
}

// ---------------------------------------------------------------------------
// Operations

namespace {

bool ParseNumber(const std::string& text, long long* value) {
    if (text.empty()) return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > 2147483648LL) return false;  // beyond any int: not a number we take
    }
    v = negative ? -v : v;
    if (v > 2147483647LL) return false;
    *value = v;
    return true;
}

// "A,B,C": exactly `count` numbers.
bool ParseNumbers(const std::string& text, long long* values, int count) {
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        size_t comma = text.find(',', start);
        bool last = i == count - 1;
        if (last != (comma == std::string::npos)) return false;
        std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!ParseNumber(part, &values[i])) return false;
        start = comma + 1;
    }
    return true;
}

}  // namespace

bool ParseMapOperation(const std::string& arg, MapOperation* op) {
    op->original = arg;
    if (arg == "remove-areas") {
        op->kind = MapOperation::kRemoveAreas;
        return true;
    }
    size_t colon = arg.find(':');
    if (colon == std::string::npos) return false;
    std::string key = arg.substr(0, colon);
    std::string rest = arg.substr(colon + 1);
    struct Shape {
        const char* key;
        MapOperation::Kind kind;
        int numbers;
    };
    static const Shape shapes[] = {
        {"paint", MapOperation::kPaint, 3},   {"tool", MapOperation::kTool, 3},
        {"select", MapOperation::kSelect, 2}, {"assign", MapOperation::kAssign, 2},
        {"move", MapOperation::kMove, 2},     {"swap", MapOperation::kSwap, 2},
        {"resize", MapOperation::kResize, 6},
    };
    for (const Shape& s : shapes) {
        if (key == s.key) {
            op->kind = s.kind;
            return ParseNumbers(rest, op->values, s.numbers);
        }
    }
    if (key == "name") {
        op->kind = MapOperation::kName;
        op->text = rest;
        return true;
    }
    if (key == "city-name" || key == "village-name") {
        op->kind = key == "city-name" ? MapOperation::kCityName : MapOperation::kVillageName;
        size_t comma = rest.find(',');
        if (comma == std::string::npos) return false;
        op->text = rest.substr(comma + 1);
        return ParseNumber(rest.substr(0, comma), &op->values[0]);
    }
    return false;
}

namespace {

// The Properties command for a resize: the dialog's validation in its field
// order (cities, villages, bottom, left, right, top), its two checks, then
// Resize as the command calls it. -1: refused by a message already shown;
// otherwise the model's answer.
int PropertiesResize(CGameMap& map, long long cities, long long villages, long long addLeft, long long addRight,
                     long long addTop, long long addBottom) {
    if (!CheckField(cities, 1, 1000) || !CheckField(villages, 1, 3000) || !CheckField(addBottom, -20, 20) ||
        !CheckField(addLeft, -20, 20) || !CheckField(addRight, -20, 20) || !CheckField(addTop, -20, 20))
        return -1;
    const std::string refusal = CheckMapShape(map.columns + addLeft + addRight, map.rows + addTop + addBottom,
                                              cities, villages, map.villPerCity, map.areaPerCity, map.areaPerVill);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return -1;
    }
    if (cities == map.maxCities && addLeft == 0 && addRight == 0 && addTop == 0 && addBottom == 0) return 1;
    return map.Resize(static_cast<int>(cities), static_cast<int>(villages), static_cast<int>(addLeft),
                      static_cast<int>(addRight), static_cast<int>(addTop), static_cast<int>(addBottom));
}

}  // namespace

void ApplyMapOperation(CGameMap& map, const MapOperation& op, std::ostream& err) {
    const long long* v = op.values;
    auto i = [&](int k) { return static_cast<int>(v[k]); };
    int result = 1;
    switch (op.kind) {
        case MapOperation::kPaint:
            result = map.SetCellCode(i(0), i(1), i(2));
            break;
        case MapOperation::kTool:
            result = v[0] >= 1 && v[0] <= 6 && map.CanApplyTool(i(0), i(1), i(2)) ? map.ApplyTool(i(0), i(1), i(2)) : 0;
            break;
        case MapOperation::kSelect:
            result = map.SelectObject(i(0), i(1));
            break;
        case MapOperation::kAssign:
            result = map.AssignCell(i(0), i(1));
            break;
        case MapOperation::kMove:
            result = map.MoveObject(i(0), i(1));
            break;
        case MapOperation::kSwap:
            result = map.SwapObject(i(0), i(1));
            break;
        case MapOperation::kRemoveAreas:
            map.RemoveAllAreas();
            break;
        case MapOperation::kResize:
            result = PropertiesResize(map, v[0], v[1], v[2], v[3], v[4], v[5]);
            if (result < 0) return;  // its message says why
            break;
        case MapOperation::kName:
            map.name = DialogText(op.text);
            map.hasName = true;
            break;
        case MapOperation::kCityName:
            result = v[0] >= 1 && v[0] <= map.maxCities && map.cities[static_cast<size_t>(v[0])].number != 0
                         ? map.SetCityName(i(0), DialogText(op.text))
                         : 0;
            break;
        case MapOperation::kVillageName:
            result = v[0] >= 1 && v[0] <= map.maxVillages && map.villages[static_cast<size_t>(v[0])].number != 0
                         ? map.SetVillageName(i(0), DialogText(op.text))
                         : 0;
            break;
    }
    if (!result) err << "refused: " << op.original << "\n";
}

int MenuCommandEnabled(const CGameMap& map, MenuCommand command) {
    switch (command) {
        case MenuCommand::kPlaceCities:
            return map.cityCount < map.maxCities;
        case MenuCommand::kCityStatistics:
        case MenuCommand::kCityAreas:
            return map.cityCount == map.maxCities;
        case MenuCommand::kVillageStatistics:
        case MenuCommand::kVillageAreas:
            return CheckCityAreas(map, nullptr, 0) == 1;
        case MenuCommand::kPlaceVillages:
            return CheckCityAreas(map, nullptr, 1) == 1;
        case MenuCommand::kCheckMap:
        case MenuCommand::kCheckCityAreas:
        case MenuCommand::kCellStatistics:
        case MenuCommand::kExport:
            return 1;
    }
    return 0;
}

std::string DumpMap(const CGameMap& map) {
    std::string out;
    char line[160];
    out += "name " + map.name + "\n";
    std::snprintf(line, sizeof line, "bounds %d %d %d %d\n", map.left, map.right, map.bottom, map.top);
    out += line;
    std::snprintf(line, sizeof line, "params %d %d %d %d %d\n", map.maxCities, map.maxVillages, map.villPerCity,
                  map.areaPerCity, map.areaPerVill);
    out += line;
    std::snprintf(line, sizeof line, "counts %d %d\n", map.cityCount, map.villageCount);
    out += line;
    std::snprintf(line, sizeof line, "selected %d %d\n", map.selectedX, map.selectedY);
    out += line;
    for (int i = 1; i <= map.maxCities; ++i) {
        const CityRecord& c = map.cities[static_cast<size_t>(i)];
        if (c.number == 0) continue;
        std::snprintf(line, sizeof line, "city %d %d %d %d ", i, c.extra, c.x, c.y);
        out += line + map.GetCityName(i) + "\n";
    }
    for (int i = 1; i <= map.maxVillages; ++i) {
        const VillageRecord& v = map.villages[static_cast<size_t>(i)];
        if (v.number == 0) continue;
        std::snprintf(line, sizeof line, "village %d %d %d %d %d ", i, v.ownerCity, v.extra, v.x, v.y);
        out += line + map.GetVillageName(i) + "\n";
    }
    for (int y = map.top; y >= map.bottom; --y) {
        std::snprintf(line, sizeof line, "row %d", y);
        out += line;
        for (int x = map.left; x <= map.right; ++x) {
            const MapCell& cell = map.CellAt(x, y);
            std::snprintf(line, sizeof line, " %d:%d:%d", cell.code, cell.city, cell.village);
            out += line;
        }
        out += '\n';
    }
    return out;
}
