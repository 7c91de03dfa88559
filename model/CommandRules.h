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

// Whether the command may run on this map; null stands for no map open.
// Map Statistic and Export decide for themselves and are always allowed.
bool CommandAllowed(MapCommand command, const CGameMap* map);
