#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "compute/CalcFixture.h"
#include "model/CommandRules.h"

namespace {

// Two cities of 3 cells with one village of 2 cells each.
MapParams TwoCities() {
    MapParams p;
    p.maxCities = 2;
    p.maxVillages = 2;
    p.villPerCity = 1;
    p.areaPerCity = 3;
    p.areaPerVill = 2;
    return p;
}

// The maps of the columns below, from no map to a valid one.
std::unique_ptr<CGameMap> ColumnMap(int column) {
    switch (column) {
    case 1:  // one of two cities
        return DrawMap({"C....", "....."}, {}, TwoCities());
    case 2:  // both cities, nothing owned
        return DrawMap({"C...C", "....."}, {}, TwoCities());
    case 3:  // full city areas, no villages yet
        return DrawMap({"C...C", "....."}, {"11122", "11222"}, TwoCities());
    case 4:  // valid: a village of its own cells in each city area
        return DrawMap({"C...C", "V..V."}, {"11122", "1ab22"}, TwoCities());
    default:  // no map open
        return nullptr;
    }
}

struct RuleCase {
    MapCommand command;
    const char* allowed;  // per column: none, a city missing, cities, city areas, valid
    bool wholeMap;
};

const RuleCase kRules[] = {
    {MapCommand::CheckMap, "01111", false},
    {MapCommand::CheckCityAreas, "01111", false},
    {MapCommand::CityStatistics, "00111", false},
    {MapCommand::VillageStatistics, "00001", true},
    {MapCommand::MapStatistic, "11111", false},
    {MapCommand::PlaceCities, "01000", false},
    {MapCommand::CityAreas, "00111", false},
    {MapCommand::PlaceVillages, "00011", true},
    {MapCommand::VillageAreas, "00001", true},
    {MapCommand::GotoCity, "01111", false},
    {MapCommand::GotoVillage, "00001", false},
    {MapCommand::Properties, "01111", false},
    {MapCommand::RemoveAreas, "01111", false},
    {MapCommand::Export, "11111", false},
};

TEST(CommandRules, EachCommandIsAllowedOnTheMapsItsRuleNames) {
    for (const RuleCase& c : kRules) {
        std::string allowed;
        for (int column = 0; column < 5; ++column) {
            const std::unique_ptr<CGameMap> map = ColumnMap(column);
            allowed += CommandAllowed(c.command, map.get()) ? '1' : '0';
        }
        EXPECT_EQ(allowed, c.allowed) << "command " << static_cast<int>(c.command);
        EXPECT_EQ(RuleChecksWholeMap(c.command), c.wholeMap) << "command " << static_cast<int>(c.command);
    }
}

}  // namespace
