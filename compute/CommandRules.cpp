#include "compute/CommandRules.h"

#include "compute/Validity.h"
#include "model/GameMap.h"

bool RuleChecksWholeMap(MapCommand command) {
    return command == MapCommand::PlaceVillages || command == MapCommand::VillageAreas ||
           command == MapCommand::VillageStatistics;
}

bool CCommandRules::CityAreasPass() {
    if (citiesPass < 0) citiesPass = CheckCityAreas(*map, nullptr, 1) == 1;
    return citiesPass == 1;
}

bool CCommandRules::AllAreasPass() {
    // The full check includes the checks on cities: either answer may spare
    // the other its run.
    if (allPass < 0) {
        allPass = citiesPass == 0 ? 0 : CheckCityAreas(*map, nullptr, 0) == 1;
        if (allPass == 1) citiesPass = 1;
    }
    return allPass == 1;
}

bool CCommandRules::Allowed(MapCommand command) {
    if (command == MapCommand::MapStatistic || command == MapCommand::Export) return true;
    if (!map) return false;
    switch (command) {
        case MapCommand::PlaceCities:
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
            return CityAreasPass();
        case MapCommand::VillageAreas:
        case MapCommand::VillageStatistics:
            return AllAreasPass();
        default:
            return true;
    }
}
