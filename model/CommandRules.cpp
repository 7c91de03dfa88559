/*
 * Answers from a map's counts, and for the village commands from its city-area check, whether a
 * command may run. Commands that need no map are settled before the null test, because everything
 * after it dereferences the map.
 */
#include "model/CommandRules.h"

#include "model/GameMap.h"

bool RuleChecksWholeMap(MapCommand command) {
    // Lists exactly the commands for which CommandAllowed calls CheckCityAreas, so a new case
    // there that runs the check belongs here too.
    return command == MapCommand::PlaceVillages || command == MapCommand::VillageAreas ||
           command == MapCommand::VillageStatistics;
}

bool CommandAllowed(MapCommand command, const CGameMap* map) {
    switch (command) {
        case MapCommand::MapStatistic:
        case MapCommand::Export:
            return true;
        default:
            break;
    }
    if (!map) return false;
    switch (command) {
        case MapCommand::PlaceCities:
            // With 23 of 24 cities, placing is allowed and city statistics are refused; at 24 the
            // two swap.
            return map->cityCount < map->maxCities;
        case MapCommand::CityStatistics:
        case MapCommand::CityAreas:
            return map->cityCount == map->maxCities;
        case MapCommand::GotoCity:
            return map->cityCount > 0;
        case MapCommand::GotoVillage:
            return map->villageCount > 0;
        // Villages go into city areas that pass the checks on cities; their
        // own areas and statistics need every area check passed.
        case MapCommand::PlaceVillages:
            return map->CheckCityAreas(nullptr, 1) == 1;
        case MapCommand::VillageAreas:
        case MapCommand::VillageStatistics:
            return map->CheckCityAreas(nullptr, 0) == 1;
        default:
            return true;
    }
}
