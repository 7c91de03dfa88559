// The commands of qvn2map that run the editor's checks, reports,
// computations and the picture export on an open map.
#pragma once

#include <ostream>
#include <string>

#include "compute/CityAreasCommand.h"

class CGameMap;

struct CliContext {
    std::ostream& out;
    std::ostream& err;
};

// False for a command whose engine this build does not contain.
bool CommandAvailable(const std::string& command);

// File Save without asking: the validity check without a report, then the
// writer with "placed only" for an invalid map; "Error save map" on failure.
int SaveLikeFileSave(CGameMap& map, const std::string& path);

// Check Map Validity (cityAreas false) or Check only City Areas.
int RunCheck(CliContext& c, CGameMap& map, bool cityAreas, int citiesOnly);
int RunCellStatistics(CliContext& c, CGameMap& map);
int RunStatistics(CliContext& c, CGameMap& map, bool villages);
int RunCityAreas(CliContext& c, CGameMap& map, const std::string& outPath,
                 CityAreasMethod method = CityAreasMethod::kAuto);
int RunPlaceVillages(CliContext& c, CGameMap& map, const std::string& outPath);
int RunVillageAreas(CliContext& c, CGameMap& map, const std::string& outPath);
int RunPlaceCities(CliContext& c, CGameMap& map, const std::string& outPath);
// A new map made complete: on a failed step its message (and, for the
// check, the report on standard output) and nothing saved.
int RunCompleteMap(CliContext& c, CGameMap& map, const std::string& outPath);

struct ExportChoices {
    bool mini = false;
    long long scale = 6;
    bool border = true;
    int tileset = 1;  // 1 Winter, 2 Summer, 3 Desert
    bool political = false;
    bool lines = false;
    std::string mapPath;  // the map read: the picture never replaces it
};
int RunExport(CliContext& c, CGameMap& map, const std::string& pngPath, const ExportChoices& choices);
