/*
 * Runs the two map checks, CheckValidity and CheckCityAreas, mostly on small drawn maps, and
 * compares the whole report and the 0 or 1 result with fixed expectations. Three makers supply the
 * maps used more than once: one that keeps the rules, one that breaks many of them and one whose
 * land is split by sea. Each test builds its own maps, so the tests share no changing state.
 * Because whole texts are compared, a change of wording, rule order or line breaks in a report
 * shows up here. One more test runs the same maps with a null report to show that the result does
 * not depend on the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CalcFixture.h"
#include "compute/Validity.h"
#include "support/MapParams.h"

namespace {

// Two cities of 3 cells, one village of 2 cells each.
MapParams Small(int cities, int villages) {
    // Fields not set here keep the MapParams defaults. A city's full share is its own area plus
    // that of its villages, here 3 + 1 * 2 = 5 cells, the figure CheckCityAreas asks for.
    MapParams p;
    p.maxCities = cities;
    p.maxVillages = villages;
    p.villPerCity = 1;
    p.areaPerCity = 3;
    p.areaPerVill = 2;
    return p;
}

// The second drawing gives the owners: a digit names a city, a small letter a village. City 1 has
// the first three cells of the top row, and its village 1 has its own cell and the one marked a, 3
// + 2 = 5. City 2 and village 2 share the other five, so changing a single owner upsets the
// counts.
std::unique_ptr<CGameMap> ValidMap() {
    return DrawMap({"C...C",
                    "V..V."},
                   {"11122",
                    "1ab22"},
                   Small(2, 2));
}

// Connected land with an isolated village (2) and two detached cells of
// city 1, a village without owner (3), two sea cells that sea has no tile
// for, unclaimed cells and wrong counts everywhere.
std::unique_ptr<CGameMap> FaultyMap() {
    // Village 2 stands in the middle of the bottom row at (0,-1), with a city 1 cell above it at
    // (0,0); sea and unclaimed cells cut both off from the rest of city 1. City 1 ends up with
    // four cells of its own and two villages, city 2 with four cells and no village.
    return DrawMap({"C.....C",
                    "..~.~..",
                    "V..V..V"},
                   {"11..22C",
                    "1.~1~.2",
                    "1a.1..."},
                   Small(3, 3));
}

// Objects on two land masses; city 1 owns a cell on city 2's side.
std::unique_ptr<CGameMap> SplitMap() {
    // City 1's third cell is the top right one, across the sea. Both cities still have three cells
    // each, so the cell counts pass; the one village asked for is not drawn, so the village counts
    // fail.
    return DrawMap({"C~~C.",
                    ".~~.."},
                   {"1..21",
                    "1..22"},
                   Small(2, 1));
}

// The two headings are printed together and share one verdict. As a plain pointer this text can
// only be joined to a std::string, which is why the expected texts that use it start with one.
const char* const kRules02 =
    "Rule 0.2. All villages must be in connected city area,\r\n"
    "Rule 0.3. (optional) All cells must be in connected city area.\r\n";

}  // namespace

TEST(ValidityCheck, ValidMapPassesEveryRule) {
    auto m = ValidMap();
    std::string report;
    EXPECT_EQ(1, CheckValidity(*m, &report));
    // The blocks up to rule 0.3 end with a blank line, while rule 2 and later begin with one, so
    // rule 1 has none of its own.
    EXPECT_EQ(std::string("Rule 0. All objects on map must be connected by land\r\n"
                          "Check Ok.\r\n\r\n") +
                  kRules02 +
                  "Check Ok.\r\n\r\n"
                  "Rule 1. Map must have 2 cities.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 2. Map must have 2 villages.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 3. Village must own 2 cells.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 4. City must own 1 villages.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 5. City must own 3 cells.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 6. All villages must have owner city.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 7. All cells must have owner.\r\n"
                  "Check Ok.\r\n"
                  "\r\nMap Check Ok.\r\n",
              report);
}

TEST(ValidityCheck, FaultyMapListsEveryOffender) {
    auto m = FaultyMap();
    // The string starts with text that must still be there afterwards: the check adds to the
    // report and does not clear it.
    std::string report = "previous text\r\n";
    EXPECT_EQ(0, CheckValidity(*m, &report));
    // Sea lies at (-1,0) and (1,0), but the expected text names only (1,0). Rule 7 counts two free
    // cells in the top row, two in the middle and three at the bottom, 7 in all; the cell of the
    // ownerless village 3 is not among them, as rule 6 reports that village.
    EXPECT_EQ(std::string("previous text\r\n"
                          "Rule 0. All objects on map must be connected by land\r\n"
                          "Check Ok.\r\n\r\n") +
                  kRules02 +
                  "Village 2 are isolated from city 1\r\n"
                  "Warning: Cell (0,-1) are isolated from city 1\r\n"
                  "Warning: Cell (0,0) are isolated from city 1\r\n"
                  "Check Error.\r\n\r\n"
                  "Illegal cell at (1,0).\r\n\r\n"
                  "Rule 1. Map must have 3 cities.\r\n"
                  "    Map has only 2 cities.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 2. Map must have 3 villages.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 3. Village must own 2 cells.\r\n"
                  "    Village 2 (owner city 1) own 1 cells.\r\n"
                  "    Village 3 (no owner city) own 1 cells.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 4. City must own 1 villages.\r\n"
                  "    City 1 own 2 villages.\r\n"
                  "    City 2 own 0 villages.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 5. City must own 3 cells.\r\n"
                  "    City 1 own 4 cells.\r\n"
                  "    City 2 own 4 cells.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 6. All villages must have owner city.\r\n"
                  "Map have 1 unclaimed villages.\r\n"
                  "    Village 3 has no owner.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 7. All cells must have owner.\r\n"
                  "    Map have 7 unclaimed cells.\r\n"
                  "Check Error.\r\n"
                  "\r\nMap Check Error.\r\n",
              report);
}

TEST(ValidityCheck, SplitObjectsFailRuleZeroAndMarkNothingDetached) {
    auto m = SplitMap();
    std::string report;
    EXPECT_EQ(0, CheckValidity(*m, &report));
    // Rule 0 fails because the cities have no land path between them. The city 1 cell on the far
    // side is then not listed, and rules 0.2 and 0.3 still read Ok. The dots drawn over sea in the
    // owner text do not count as unclaimed cells in rule 7.
    EXPECT_EQ(std::string("Rule 0. All objects on map must be connected by land\r\n"
                          "Check Error.\r\n\r\n") +
                  kRules02 +
                  "Check Ok.\r\n\r\n"
                  "Rule 1. Map must have 2 cities.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 2. Map must have 1 villages.\r\n"
                  "    Map has only 0 villages.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 3. Village must own 2 cells.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 4. City must own 1 villages.\r\n"
                  "    City 1 own 0 villages.\r\n"
                  "    City 2 own 0 villages.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 5. City must own 3 cells.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 6. All villages must have owner city.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 7. All cells must have owner.\r\n"
                  "Check Ok.\r\n"
                  "\r\nMap Check Error.\r\n",
              report);
}

TEST(ValidityCheck, EmptyNewMapFailsTheCountRules) {
    // The default parameters ask for 24 cities with 3 villages each, 72 in all. Rules 3 to 6 pass
    // because there is no city or village to break them, so only rules 1, 2 and 7 fail.
    CGameMap m = MakeMap();
    std::string report;
    EXPECT_EQ(0, CheckValidity(m, &report));
    EXPECT_EQ(std::string("Rule 0. All objects on map must be connected by land\r\n"
                          "Check Ok.\r\n\r\n") +
                  kRules02 +
                  "Check Ok.\r\n\r\n"
                  "Rule 1. Map must have 24 cities.\r\n"
                  "    Map has only 0 cities.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 2. Map must have 72 villages.\r\n"
                  "    Map has only 0 villages.\r\n"
                  "Check Error.\r\n"
                  "\r\nRule 3. Village must own 10 cells.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 4. City must own 3 villages.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 5. City must own 21 cells.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 6. All villages must have owner city.\r\n"
                  "Check Ok.\r\n"
                  "\r\nRule 7. All cells must have owner.\r\n"
                  "    Map have 2204 unclaimed cells.\r\n"
                  "Check Error.\r\n"
                  "\r\nMap Check Error.\r\n",
              report);
}

TEST(ValidityCheck, ResultWithoutReportIsTheSame) {
    std::vector<std::unique_ptr<CGameMap>> maps;
    maps.push_back(ValidMap());
    maps.push_back(FaultyMap());
    maps.push_back(SplitMap());
    // The same map object serves six calls, two of CheckValidity and four of CheckCityAreas, so a
    // result that changed with an earlier call could show up here too.
    for (auto& m : maps) {
        std::string report;
        const int withReport = CheckValidity(*m, &report);
        EXPECT_EQ(withReport, CheckValidity(*m, nullptr));
        for (int citiesOnly = 0; citiesOnly <= 1; ++citiesOnly) {
            std::string text;
            const int r = CheckCityAreas(*m, &text, citiesOnly);
            EXPECT_EQ(r, CheckCityAreas(*m, nullptr, citiesOnly));
        }
    }
}

TEST(ValidityCityAreas, ValidMapPassesAllFourRules) {
    auto m = ValidMap();
    std::string report;
    EXPECT_EQ(1, CheckCityAreas(*m, &report, 0));
    // Rule 2 adds the cells of a city's villages to its own: 3 + 2 = 5 for both cities.
    EXPECT_EQ("Rule 1. Map must have 2 cities.\r\n"
              "Check Ok.\r\n"
              "\r\nRule 2. City must own 5 cells (directly and indirectly).\r\n"
              "Check Ok.\r\n"
              "\r\nRule 3. City must own 1 villages.\r\n"
              "Check Ok.\r\n"
              "\r\nRule 4. All cells must have owner.\r\n"
              "Check Ok.\r\n"
              "\r\nMap Check Ok.\r\n",
              report);
}

TEST(ValidityCityAreas, CitiesOnlySkipsTheVillageRules) {
    // Full shares but no villages yet.
    auto m = DrawMap({"C...C", "....."}, {"11122", "11222"}, Small(2, 2));
    // Each city holds five cells itself, so rule 2 passes without a village. With the flag at 1,
    // rules 3 and 4 leave no trace in the text, not even a heading, and the closing verdict rests
    // on the first two.
    std::string only, all;
    EXPECT_EQ(1, CheckCityAreas(*m, &only, 1));
    EXPECT_EQ("Rule 1. Map must have 2 cities.\r\n"
              "Check Ok.\r\n"
              "\r\nRule 2. City must own 5 cells (directly and indirectly).\r\n"
              "Check Ok.\r\n"
              "\r\nMap Check Ok.\r\n",
              only);
    // With the flag at 0 the same map fails, and on rule 3 alone, so the flag accounts for the
    // difference in result.
    EXPECT_EQ(0, CheckCityAreas(*m, &all, 0));
    EXPECT_EQ("Rule 1. Map must have 2 cities.\r\n"
              "Check Ok.\r\n"
              "\r\nRule 2. City must own 5 cells (directly and indirectly).\r\n"
              "Check Ok.\r\n"
              "\r\nRule 3. City must own 1 villages.\r\n"
              "    City 1 own 0 villages.\r\n"
              "    City 2 own 0 villages.\r\n"
              "Check Error.\r\n"
              "\r\nRule 4. All cells must have owner.\r\n"
              "Check Ok.\r\n"
              "\r\nMap Check Error.\r\n",
              all);
}

TEST(ValidityCityAreas, VillagesCountForTheirOwnerAndOrphansAreUnclaimed) {
    auto m = FaultyMap();
    std::string report;
    EXPECT_EQ(0, CheckCityAreas(*m, &report, 0));
    // City 1 controls its own 4 cells, 2 of village 1 and 1 of village 2, which makes 7. The 8
    // unclaimed cells are the 7 that CheckValidity reports for this map plus the cell of village
    // 3, which has no city to count for.
    EXPECT_EQ("Rule 1. Map must have 3 cities.\r\n"
              "    Map has only 2 cities.\r\n"
              "Check Error.\r\n"
              "\r\nRule 2. City must own 5 cells (directly and indirectly).\r\n"
              "    City 1 control 7 cells.\r\n"
              "    City 2 control 4 cells.\r\n"
              "Check Error.\r\n"
              "\r\nRule 3. City must own 1 villages.\r\n"
              "    City 1 own 2 villages.\r\n"
              "    City 2 own 0 villages.\r\n"
              "Check Error.\r\n"
              "\r\nRule 4. All cells must have owner.\r\n"
              "    Map have 8 unclaimed cells.\r\n"
              "Check Error.\r\n"
              "\r\nMap Check Error.\r\n",
              report);
}
