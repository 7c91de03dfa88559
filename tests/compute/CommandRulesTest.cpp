#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "compute/CalcFixture.h"
#include "compute/CommandRules.h"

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
    std::unique_ptr<CGameMap> maps[5];
    for (int column = 0; column < 5; ++column) maps[column] = ColumnMap(column);
    // Asked one by one, and all of a map at once as the menus ask them (in
    // the table's order and backwards: the checks shared between commands
    // must not depend on which asks first).
    std::string forward[5], backward[5];
    for (int column = 0; column < 5; ++column) {
        CCommandRules first(maps[column].get()), second(maps[column].get());
        for (const RuleCase& c : kRules) forward[column] += first.Allowed(c.command) ? '1' : '0';
        for (auto c = std::rbegin(kRules); c != std::rend(kRules); ++c)
            backward[column].insert(0, 1, second.Allowed(c->command) ? '1' : '0');
    }
    for (size_t row = 0; row < std::size(kRules); ++row) {
        const RuleCase& c = kRules[row];
        std::string alone, together, reversed;
        for (int column = 0; column < 5; ++column) {
            alone += CommandAllowed(c.command, maps[column].get()) ? '1' : '0';
            together += forward[column][row];
            reversed += backward[column][row];
        }
        EXPECT_EQ(alone, c.allowed) << "command " << static_cast<int>(c.command);
        EXPECT_EQ(together, c.allowed) << "command " << static_cast<int>(c.command);
        EXPECT_EQ(reversed, c.allowed) << "command " << static_cast<int>(c.command);
        EXPECT_EQ(RuleChecksWholeMap(c.command), c.wholeMap) << "command " << static_cast<int>(c.command);
    }
}

}  // namespace
