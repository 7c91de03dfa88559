// The city and village statistics reports, compared as whole texts on small
// maps drawn as text.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/Statistics.h"
#include "model/GameMap.h"
#include "support/MapParams.h"

namespace {

// Filled by position, so the field order matters to the braced sets below. A city's quota is its
// own area plus that of its villages: {21, 10, 3} gives 21 + 3 * 10 = 51 cells, and {1, 1, 2}
// gives 1 + 2 * 1 = 3.
struct Rules {
    int areaPerCity;
    int areaPerVill;
    int villPerCity;
};
const Rules kDefaultRules = {21, 10, 3};  // city quota 51
const Rules kSmallRules = {5, 2, 3};      // city quota 11

// Draws a map from text, north row first: '.' Land, '~' sea, '#' No Land,
// 'A'.. cities (A is city 1, B city 2, ...), 'a'.. villages owned by the city
// of the same letter, numbered in reading order. The ring is added around.
std::unique_ptr<CGameMap> DrawMap(const std::vector<std::string>& text, Rules rules) {
    // The first line sets the width of the whole map, so text must hold at least one line and the
    // others must be as long as the first; the lookups below do not check.
    const int height = static_cast<int>(text.size());
    const int width = static_cast<int>(text[0].size());
    // Cities and villages are counted before the map exists, because their numbers go into the
    // parameters it is made with.
    int cities = 0, villages = 0;
    for (const std::string& line : text)
        for (char ch : line) {
            if (ch >= 'A' && ch <= 'Z') ++cities;
            if (ch >= 'a' && ch <= 'z') ++villages;
        }
    // Two extra columns and rows leave one ring cell on each side, so the drawing fills 1 to width
    // and 1 to height. A drawing without villages still asks for room for one.
    auto map = NewMap({.columns = width + 2, .rows = height + 2, .left = 0, .bottom = 0, .maxCities = cities,
                       .maxVillages = std::max(villages, 1), .villPerCity = rules.villPerCity,
                       .areaPerCity = rules.areaPerCity, .areaPerVill = rules.areaPerVill});
    auto at = [&](int column, int row) -> MapCell& { return map->CellAt(column + 1, height - row); };
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            char ch = text[row][column];
            // Letters become land for now, as does any character other than '~' and '#'; the
            // passes below turn them into cities and villages.
            at(column, row).code = ch == '~' ? kSea : ch == '#' ? kNoLand : kLand;
        }
    // Going letter by letter, not cell by cell, lets the letter decide the number: a B drawn north
    // of A is still city 2.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (text[row][column] == letter) {
                    int c = map->AddCity(column + 1, height - row);
                    // A village's owner is worked out from its letter alone, so each city's number
                    // must match its letter. With A and C but no B, C would have to be 3 although
                    // it is the second city added; a letter drawn twice would need one number for
                    // two cities.
                    EXPECT_EQ(c, letter - 'A' + 1) << "cities must be lettered without gaps";
                    at(column, row).code = kCity;
                    at(column, row).city = c;
                }
    // One pass numbers the villages of all cities together, so the village numbers in the expected
    // reports follow position on the map, not owner.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            char ch = text[row][column];
            if (ch < 'a' || ch > 'z') continue;
            int v = map->AddVillage(column + 1, height - row);
            EXPECT_GT(v, 0);
            int owner = ch - 'a' + 1;
            // The owner is kept twice, in the village record and in the cell's city field below,
            // and the two must name the same city.
            map->villages[v].ownerCity = static_cast<int16_t>(owner);
            at(column, row).code = kVillage;
            at(column, row).village = v;
            at(column, row).city = owner;
        }
    return map;
}

// Draws a map that lives only for this call, runs the report on it and returns the text. The
// result code goes out through ok, which must not be null.
std::string CityReport(const std::vector<std::string>& text, Rules rules, int* ok) {
    auto map = DrawMap(text, rules);
    std::string shown;
    *ok = CityStatisticsReport(*map, &shown);
    return shown;
}

std::string VillageReport(const std::vector<std::string>& text, Rules rules, int* ok) {
    auto map = DrawMap(text, rules);
    std::string shown;
    *ok = VillageStatisticsReport(*map, &shown);
    return shown;
}

// One map with its rules and the whole text expected for it. The name becomes part of the test's
// name, so it must be unique in its suite and hold only letters, digits and underscores.
struct ReportCase {
    const char* name;
    std::vector<std::string> map;
    Rules rules;
    std::string expected;
};

// GoogleTest finds this overload through the namespace of ReportCase and shows the short name for
// a failed case; without it the parameter would be printed as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class CityStatisticsText : public ::testing::TestWithParam<ReportCase> {};

TEST_P(CityStatisticsText, MatchesWholeReport) {
    const ReportCase& c = GetParam();
    // Starts at the opposite of the expected result, so a value left untouched could not pass.
    int ok = 0;
    EXPECT_EQ(CityReport(c.map, c.rules, &ok), c.expected);
    EXPECT_EQ(ok, 1);
}

// A straight step costs 1.00 and a diagonal one 1.41: cities 2 and 3 of AveragesTruncate lie five
// columns and two rows apart, 2 * 1.41 + 3 = 5.82. The neighbour distance in these texts is the
// largest nearest-city distance plus 5.00, there 10.82. In PathsAroundTheSea, B reaches D through
// the gap in 3.82 + 2.41 = 6.23, and A needs 7.82 + 2.41 = 10.23. Only lines holding the map's
// smallest distance carry (Min), and neighbours are listed from near to far.
INSTANTIATE_TEST_SUITE_P(
    Maps, CityStatisticsText,
    ::testing::Values(
        // Two cities ten steps apart: every figure is the one distance.
        ReportCase{"TwoCitiesInOpenLand",
                   {".....................", ".....................", ".....A.........B.....",
                    ".....................", "....................."},
                   kDefaultRules,
                   "City statistics\r\n"
                   "\r\n"
                   "Map Radius (maximal distance from land to city) 5.82\r\n"
                   "\r\n"
                   "Distance between nearest cities:\r\n"
                   "Min: 10.00, Max: 10.00, Average 10.00\r\n"
                   "\r\n"
                   "Number of neighbour cities (neighbour distance 15.00):\r\n"
                   "Min: 1, Max: 1, Average 1.00\r\n"
                   "\r\n"
                   "Maximum sum of distances to other cities: 10.00\r\n"
                   "\r\n"
                   "City 1, sum of distances to other cities: 10.00\r\n"
                   "City 1, number of neighbour cities 1.\r\n"
                   "    City  2, dist 10.00 (Min)\r\n"
                   "City 2, sum of distances to other cities: 10.00\r\n"
                   "City 2, number of neighbour cities 1.\r\n"
                   "    City  1, dist 10.00 (Min)\r\n"},
        // The sea forces every path between north and south through one gap;
        // D lies within the neighbour distance of A but beyond the spread
        // radius, so A does not list it.
        ReportCase{"PathsAroundTheSea",
                   {"A...B....", ".........", "~~~~~~~.~", ".........", "C.....D.."},
                   kSmallRules,
                   "City statistics\r\n"
                   "\r\n"
                   "Map Radius (maximal distance from land to city) 4.00\r\n"
                   "\r\n"
                   "Distance between nearest cities:\r\n"
                   "Min: 4.00, Max: 6.00, Average 5.00\r\n"
                   "\r\n"
                   "Number of neighbour cities (neighbour distance 11.00):\r\n"
                   "Min: 1, Max: 2, Average 1.50\r\n"
                   "\r\n"
                   "Maximum sum of distances to other cities: 33.28\r\n"
                   "\r\n"
                   "City 1, sum of distances to other cities: 29.87\r\n"
                   "City 1, number of neighbour cities 1.\r\n"
                   "    City  2, dist 4.00 (Min)\r\n"
                   "City 2, sum of distances to other cities: 21.87\r\n"
                   "City 2, number of neighbour cities 2.\r\n"
                   "    City  1, dist 4.00 (Min)\r\n"
                   "    City  4, dist 6.23\r\n"
                   "City 3, sum of distances to other cities: 33.28\r\n"
                   "City 3, number of neighbour cities 1.\r\n"
                   "    City  4, dist 6.00\r\n"
                   "City 4, sum of distances to other cities: 22.46\r\n"
                   "City 4, number of neighbour cities 2.\r\n"
                   "    City  3, dist 6.00\r\n"
                   "    City  2, dist 6.23\r\n"},
        // Averages are truncated: 1382 / 3 reads 4.60 and 4 / 3 neighbours 1.33.
        ReportCase{"AveragesTruncate",
                   {"...........", ".A...B.....", "...........", "..........C", "..........."},
                   kSmallRules,
                   "City statistics\r\n"
                   "\r\n"
                   "Map Radius (maximal distance from land to city) 3.82\r\n"
                   "\r\n"
                   "Distance between nearest cities:\r\n"
                   "Min: 4.00, Max: 5.82, Average 4.60\r\n"
                   "\r\n"
                   "Number of neighbour cities (neighbour distance 10.82):\r\n"
                   "Min: 1, Max: 2, Average 1.33\r\n"
                   "\r\n"
                   "Maximum sum of distances to other cities: 15.64\r\n"
                   "\r\n"
                   "City 1, sum of distances to other cities: 13.82\r\n"
                   "City 1, number of neighbour cities 1.\r\n"
                   "    City  2, dist 4.00 (Min)\r\n"
                   "City 2, sum of distances to other cities: 9.82\r\n"
                   "City 2, number of neighbour cities 2.\r\n"
                   "    City  1, dist 4.00 (Min)\r\n"
                   "    City  3, dist 5.82\r\n"
                   "City 3, sum of distances to other cities: 15.64\r\n"
                   "City 3, number of neighbour cities 1.\r\n"
                   "    City  2, dist 5.82\r\n"},
        // Cities more than 99.99 apart: the minimum is the true one, not a
        // starting value, and the lines still carry their marker.
        ReportCase{"NearestBeyond9999",
                   {std::string(50, '.') + "A" + std::string(100, '.') + "B" + std::string(50, '.')},
                   {50, 10, 3},
                   "City statistics\r\n"
                   "\r\n"
                   "Map Radius (maximal distance from land to city) 50.00\r\n"
                   "\r\n"
                   "Distance between nearest cities:\r\n"
                   "Min: 101.00, Max: 101.00, Average 101.00\r\n"
                   "\r\n"
                   "Number of neighbour cities (neighbour distance 106.00):\r\n"
                   "Min: 1, Max: 1, Average 1.00\r\n"
                   "\r\n"
                   "Maximum sum of distances to other cities: 101.00\r\n"
                   "\r\n"
                   "City 1, sum of distances to other cities: 101.00\r\n"
                   "City 1, number of neighbour cities 1.\r\n"
                   "    City  2, dist 101.00 (Min)\r\n"
                   "City 2, sum of distances to other cities: 101.00\r\n"
                   "City 2, number of neighbour cities 1.\r\n"
                   "    City  1, dist 101.00 (Min)\r\n"}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST(VillageStatisticsText, MatchesWholeReport) {
    int ok = 0;
    // The averages at the head cover the whole map and are cut off, not rounded. The six distances
    // between villages of one city add up to 27.64, and a sixth of that reads 4.60, not 4.61; the
    // two army paths average 5.115, shown as 5.11.
    std::string shown = VillageReport({".a....a.....",
                                       "...A........",
                                       ".a..........",
                                       "~~~~~~~~.~~~",
                                       "......b.....",
                                       "..b.B....b..",
                                       "............"},
                                      kDefaultRules, &ok);
    // Village 5 holds the map's smallest city-village distance, village 6 the
    // largest; city 1's villages hold neither, so they carry no marker.
    EXPECT_EQ(shown,
              "Village statistics\r\n"
              "\r\n"
              "Distance between villages and central city:\r\n"
              "Min: 2.00, Max: 5.00, Average 2.94\r\n"
              "\r\n"
              "Distances between villages of one city:\r\n"
              "Min: 2.00, Max: 7.00, Average 4.60\r\n"
              "\r\n"
              "Army path to visit 2 villages:\r\n"
              "Min: 4.41, Max: 5.82, Average 5.11\r\n"
              "\r\n"
              "City 1.\r\n"
              "Distances to villages:\r\n"
              "Min: 2.41, Max: 3.41, Average 2.74\r\n"
              "Average distance between villages:4.27\r\n"
              "\r\n"
              "Army path to visit 2 villages:4.41\r\n"
              "\r\n"
              "    Village  1, dist 2.41\r\n"
              "    Village  2, dist 3.41\r\n"
              "    Village  3, dist 2.41\r\n"
              "\r\n"
              "City 2.\r\n"
              "Distances to villages:\r\n"
              "Min: 2.00, Max: 5.00, Average 3.13\r\n"
              "Average distance between villages:4.94\r\n"
              "\r\n"
              "Army path to visit 2 villages:5.82\r\n"
              "\r\n"
              "    Village  4, dist 2.41\r\n"
              "    Village  5, dist 2.00 (Min)\r\n"
              "    Village  6, dist 5.00 (Max)\r\n");
    EXPECT_EQ(ok, 1);
}

struct FailureCase {
    const char* name;
    bool villages;  // village report, else city report
    std::vector<std::string> map;
    Rules rules;
    std::string expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StatisticsFailure : public ::testing::TestWithParam<FailureCase> {};

// The flag picks the report, and the whole text must match, so a failed report may not leave
// half-written statistics beside its error line.
TEST_P(StatisticsFailure, ShowsErrorText) {
    const FailureCase& c = GetParam();
    int ok = 1;
    std::string shown = c.villages ? VillageReport(c.map, c.rules, &ok) : CityReport(c.map, c.rules, &ok);
    EXPECT_EQ(shown, c.expected);
    EXPECT_EQ(ok, 0);
}

// The error lines stand alone where a case expects no reason. Where one follows, the cases wrap
// them in std::string, because two character arrays cannot be added.
const char kCityError[] = "Error in city statistics calculation\r\n";
const char kVillageError[] = "Error in village statistics calculation\r\n";

// The two out-of-reach cases differ in which distance is too long: in the first, one village is 5
// steps from its city; in the second, both are 3 steps from it and only the 6 steps between them
// exceed 4.23. LoneCity has 16 land cells for a quota of 11, so unlike LandTooSmallForRadius it
// does not run short of land. CityShortOfVillages draws two villages where its rules ask for
// three.
INSTANTIATE_TEST_SUITE_P(
    Maps, StatisticsFailure,
    ::testing::Values(
        FailureCase{"CitiesOnTwoIslands",
                    false,
                    {"A..~..B", "...~..."},
                    kSmallRules,
                    std::string(kCityError) + "Objects on map are not connected."},
        // Nine cells of land cannot hold a city's 51 cells at any radius.
        FailureCase{"LandTooSmallForRadius",
                    false,
                    {"...", ".A.", "..."},
                    kDefaultRules,
                    std::string(kCityError) + "Can't calculate map radius"},
        // A lone city never sees a neighbour: the spread gives up, text unchanged.
        FailureCase{"LoneCity", false, {"....", ".A..", "....", "...."}, kSmallRules, kCityError},
        FailureCase{"VillageOnAnIsland",
                    true,
                    {"A.a~a", "...~."},
                    {1, 1, 2},
                    std::string(kVillageError) + "Objects on map are not connected."},
        // City quota 3: nothing farther than 4.23 counts as reached; the second
        // village lies 5 steps from its city.
        FailureCase{"VillageOutOfReach", true, {"aA....a"}, {1, 1, 2}, kVillageError},
        FailureCase{"SisterVillageOutOfReach", true, {"a..A..a"}, {1, 1, 2}, kVillageError},
        // Averages over villPerCity villages need that many villages.
        FailureCase{"CityShortOfVillages", true, {"a.A.a"}, {1, 1, 3}, kVillageError}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(StatisticsReports, NoTextAnswersFalse) {
    auto map = DrawMap({"A...B"}, kSmallRules);
    // The calculator gets a plain pointer while the unique_ptr keeps the map, so the map is
    // declared first and destroyed last.
    CAreaCalculator calculator(map.get());
    EXPECT_EQ(CityStatistics(calculator, nullptr), 0);
    EXPECT_EQ(VillageStatistics(calculator, nullptr), 0);
    EXPECT_EQ(CityStatisticsReport(*map, nullptr), 0);
}

}  // namespace
