// Which Map and File commands a map allows. The editor's menus and the
// command-line tool decide by these rules alone, so that both offer a
// command on exactly the same maps.
#pragma once

class CGameMap;

enum class MapCommand {
    CheckMap,
    CheckCityAreas,
    CityStatistics,
    VillageStatistics,
    MapStatistic,
    PlaceCities,
    CityAreas,
    PlaceVillages,
    VillageAreas,
    GotoCity,
    GotoVillage,
    Properties,
    RemoveAreas,
    Export,
};

// True when the command's rule runs the city-area check over the whole map:
// the editor asks it only as the Map menu opens and before the command runs.
bool RuleChecksWholeMap(MapCommand command);

// The rules asked of one map state (null: no map open), each city-area check
// run at most once however many commands ask for it. Map Statistic and
// Export decide for themselves and are always allowed.
class CCommandRules {
public:
    explicit CCommandRules(const CGameMap* map) : map(map) {}
    bool Allowed(MapCommand command);

private:
    bool CityAreasPass();  // the checks on cities alone
    bool AllAreasPass();   // and on villages

    const CGameMap* map;
    int citiesPass = -1;  // -1: not checked yet
    int allPass = -1;
};

// One command's answer for this map.
inline bool CommandAllowed(MapCommand command, const CGameMap* map) {
    return CCommandRules(map).Allowed(command);
}
