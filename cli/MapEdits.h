// The editor's commands as the command-line tool runs them without a
// window: New Map and Properties with the rules the editor's dialogs call
// (model/EditorRules.h), the editing operations of `edit` and `dump`, and
// the model dump.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "model/EditorRules.h"
#include "model/GameMap.h"

// The New Map command with the dialog's values: its checks in their order
// (model/EditorRules.h), then the construction (and the random land when
// asked for). Null after a refusal, whose message has been shown.
struct NewMapValues {
    std::string name = kUntitledName;
    NewMapNumbers numbers;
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

