/*
 * Builds a new map from dialog values, and turns an argument such as "paint:3,4,2" into a
 * MapOperation that is then applied to an open map. Parsing checks only the form: the key, the
 * count of numbers and that each fits an int. Whether the values suit the map is decided when the
 * operation is applied, by range tests here and by the map's own methods. A refusal by the model
 * goes to the caller's stream, while the New Map and Properties checks report through ShowMessage.
 */
#include "cli/MapEdits.h"

#include <cstdio>

#include "compute/Validity.h"
#include "generate/LandGenerator.h"
#include "model/Messages.h"

// Only the numbers can cause a refusal; the name just passes through TypedName. The checks run
// before anything is built, and the caller owns the map returned.
std::unique_ptr<CGameMap> NewMapFromDialog(const NewMapValues& v) {
    // The name as the dialog's edit control takes it.
    const std::string name = TypedName(v.name);
    const std::string refusal = CheckNewMap(v.numbers);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return nullptr;
    }
    auto map = MakeNewMap(v.numbers, name);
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

// Accepts a decimal int with an optional sign and nothing else: blanks, a lone sign or trailing
// text fail. *value is written only on success.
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
        // Tested after each digit, so v cannot overflow long long however long the text is.
        // 2147483648 itself must pass here because -2147483648 is a valid int; the test after the
        // sign is applied refuses the positive one.
        if (v > 2147483648LL) return false;  // beyond any int: not a number we take
    }
    v = negative ? -v : v;
    if (v > 2147483647LL) return false;
    *value = v;
    return true;
}

// "A,B,C": exactly `count` numbers.
bool ParseNumbers(const std::string& text, long long* values, int count) {
    // Numbers read before a bad one stay in values, so they mean nothing after a false answer.
    size_t start = 0;
    for (int i = 0; i < count; ++i) {
        size_t comma = text.find(',', start);
        bool last = i == count - 1;
        // Each number but the last needs a comma after it, and the last must have none: for count
        // 3, "1,2" fails at the second number and "1,2,3,4" at the third.
        if (last != (comma == std::string::npos)) return false;
        std::string part = text.substr(start, last ? std::string::npos : comma - start);
        if (!ParseNumber(part, &values[i])) return false;
        start = comma + 1;
    }
    return true;
}

}  // namespace

bool ParseMapOperation(const std::string& arg, MapOperation* op) {
    // Set before any test, while kind, text and values may be half filled when the answer is
    // false.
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
        // Only the first comma separates, so a name may contain commas: "city-name:3,Hill, Upper"
        // gives number 3 and the text "Hill, Upper".
        size_t comma = rest.find(',');
        if (comma == std::string::npos) return false;
        op->text = rest.substr(comma + 1);
        return ParseNumber(rest.substr(0, comma), &op->values[0]);
    }
    return false;
}

namespace {

// The Properties command for a resize: the dialog's validation, its
// checks, then Resize as the command calls it. -1: refused by a message
// already shown; otherwise the model's answer.
int PropertiesResize(CGameMap& map, long long cities, long long villages, long long addLeft, long long addRight,
                     long long addTop, long long addBottom) {
    // Starts from the map's present properties, so the checks see the six new values together with
    // the fields that a resize leaves alone.
    PropertiesNumbers n = PropertiesOf(map);
    n.cities = cities;
    n.villages = villages;
    n.addLeft = addLeft;
    n.addRight = addRight;
    n.addTop = addTop;
    n.addBottom = addBottom;
    std::string refusal = CheckPropertiesFields(n);
    if (refusal.empty()) refusal = CheckPropertiesChange(map, n);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return -1;
    }
    // Values that change no size count as success without a call of Resize.
    if (!PropertiesResizes(map, n)) return 1;
    return map.Resize(static_cast<int>(cities), static_cast<int>(villages), static_cast<int>(addLeft),
                      static_cast<int>(addRight), static_cast<int>(addTop), static_cast<int>(addBottom));
}

}  // namespace

void ApplyMapOperation(CGameMap& map, const MapOperation& op, std::ostream& err) {
    const long long* v = op.values;
    auto i = [&](int k) { return static_cast<int>(v[k]); };
    // Stays 1 for remove-areas and name, which are never refused.
    int result = 1;
    switch (op.kind) {
        case MapOperation::kPaint:
            result = map.SetCellCode(i(0), i(1), i(2));
            break;
        case MapOperation::kTool:
            // The tool number must be 1 to 6 before the map is asked, and ApplyTool runs only if
            // CanApplyTool agrees.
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
            map.name = TypedName(op.text);
            map.hasName = true;
            break;
        case MapOperation::kCityName:
            // The range test must come first because the number indexes the table. A free entry,
            // whose number is 0, is refused too.
            result = v[0] >= 1 && v[0] <= map.maxCities && map.cities[static_cast<size_t>(v[0])].number != 0
                         ? map.SetCityName(i(0), TypedName(op.text))
                         : 0;
            break;
        case MapOperation::kVillageName:
            result = v[0] >= 1 && v[0] <= map.maxVillages && map.villages[static_cast<size_t>(v[0])].number != 0
                         ? map.SetVillageName(i(0), TypedName(op.text))
                         : 0;
            break;
    }
    if (!result) err << "refused: " << op.original << "\n";
}
