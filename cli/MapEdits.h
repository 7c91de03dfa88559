// The editor's own rules as the command-line tool applies them without a
// window: the New Map and Properties dialogs' validation and the document's
// checks, the editing operations of `edit` and `dump`, the menu's enabling
// rules and the model dump.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "model/GameMap.h"

// Typed text as the name fields take it: "$", CR, LF and NUL are dropped,
// the rest is cut to 30 characters.
std::string DialogText(const std::string& typed);

// A dialog's number field: shows "Please enter an integer between %1 and
// %2." and answers false when the value lies outside [low, high].
bool CheckField(long long value, int low, int high);

// The map the editor shows at start-up.
std::unique_ptr<CGameMap> StartupMap();

// The New Map command with the dialog's values: the dialog's validation in
// its field order, then the document's two checks, then the construction
// (and the random land when asked for). Null after a refusal, whose message
// has been shown.
struct NewMapValues {
    std::string name = "Untitled";
    long long cities = 24;
    long long villages = 72;
    long long villPerCity = 3;
    long long columns = 0;
    long long rows = 0;
    bool random = false;
    bool oneMass = false;  // with random: land in one piece
};
std::unique_ptr<CGameMap> NewMapFromDialog(const NewMapValues& values);

// One operation of `edit` and `dump`.
struct MapOperation {
    enum Kind {
        kPaint,
        kTool,
        kSelect,
        kAssign,
        kMove,
        kSwap,
        kRemoveAreas,
        kResize,
        kName,
        kCityName,
        kVillageName,
    };
    Kind kind = kPaint;
    long long values[6] = {};
    std::string text;
    std::string original;  // the argument as given, for "refused: OP"
};

// False for an argument that is no well-formed operation.
bool ParseMapOperation(const std::string& arg, MapOperation* op);

// Applies one operation; a refusal by the model writes "refused: OP" to err.
void ApplyMapOperation(CGameMap& map, const MapOperation& op, std::ostream& err);

// The menu items whose enabling rule the tool honours.
enum class MenuCommand {
    kCheckMap,
    kCheckCityAreas,
    kCityStatistics,
    kVillageStatistics,
    kCellStatistics,
    kCityAreas,
    kPlaceVillages,
    kVillageAreas,
    kExport,
    kPlaceCities,
};
// 1 when the editor's menu shows the command enabled for this map.
int MenuCommandEnabled(const CGameMap& map, MenuCommand command);

