/*
 * Compares the formatted count and share of each kind of cell with fixed texts. The first test
 * counts a real map through ComputeCellStatistics; the next ones fill a CellCensus by hand and go
 * straight to FormatCellStatistics, so that divisors and cut decimals can be tried without
 * building a map. The rows come in the same order as the keys in the last test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/CellStatistics.h"
#include "model/GameMap.h"
#include "support/MapParams.h"

namespace {

// Copied into a vector so that one EXPECT_EQ covers all rows and prints them on a mismatch.
std::vector<std::string> Texts(const CellStatistics& s) {
    return std::vector<std::string>(std::begin(s.texts), std::end(s.texts));
}

}  // namespace

TEST(CellStats, DefaultMapAndOneForest) {
    CGameMap m = MakeMap();
    EXPECT_EQ((std::vector<std::string>{"2204 (100.00%)", "2204 (100.00%)", "2204 (100.00%)",
                                        "0 (0.00%)", "0 (0.00%)", "", "", "", "", ""}),
              Texts(ComputeCellStatistics(m)));
    m.CellAt(0, 0).code = kForest;
    // Shares are cut, not rounded: 1 of 2204 is 0.0454%, shown as 0.04%.
    EXPECT_EQ((std::vector<std::string>{"2204 (100.00%)", "2204 (100.00%)", "2203 (99.95%)",
                                        "0 (0.00%)", "0 (0.00%)", "1 (0.04%)", "", "", "", ""}),
              Texts(ComputeCellStatistics(m)));
}

TEST(CellStats, EachKindAgainstItsDivisor) {
    // 10 playable cells, 4 of them passable: passable kinds are shares of 4,
    // the others of 10; a closed pass counts among the passable ones.
    CellCensus c;
    c.total = 10;
    c.passable = 4;
    c.land = 1;
    c.desert = 1;
    c.swamp = 1;
    c.passes = 1;
    c.sea = 3;
    c.noLand = 1;
    c.mountains = 2;
    // The forests row is empty because its count is zero; seas and nolands print "0 (0.00%)"
    // instead, as on the default map.
    EXPECT_EQ((std::vector<std::string>{"10 (100.00%)", "4 (40.00%)", "1 (25.00%)",
                                        "3 (30.00%)", "1 (10.00%)", "", "1 (25.00%)",
                                        "1 (25.00%)", "2 (20.00%)", "1 (25.00%)"}),
              Texts(FormatCellStatistics(c)));
}

TEST(CellStats, AllSeaUsesTheTotalForLandShares) {
    CellCensus c;
    c.total = 3;
    c.sea = 3;
    EXPECT_EQ((std::vector<std::string>{"3 (100.00%)", "0 (0.00%)", "0 (0.00%)",
                                        "3 (100.00%)", "0 (0.00%)", "", "", "", "", ""}),
              Texts(FormatCellStatistics(c)));
    CellCensus none;  // a map without playable cells divides by 1
    // The 100% cannot come from the division, since 0 / 1 would give 0.00%.
    EXPECT_EQ("0 (100.00%)", FormatCellStatistics(none).texts[kCellStatCells]);
    EXPECT_EQ("0 (0.00%)", FormatCellStatistics(none).texts[kCellStatLands]);
}

TEST(CellStats, LargeMapSharesNeedWideProducts) {
    // 998 x 998 playable cells: count x 10000 exceeds 32 bits.
    CellCensus c;
    c.total = 996004;
    c.passable = 996004;
    c.land = 996003;
    c.forest = 1;
    const CellStatistics s = FormatCellStatistics(c);
    EXPECT_EQ("996004 (100.00%)", s.texts[kCellStatPassable]);
    // 996003 x 10000 / 996004 is 9999 after cutting, hence 99.99%.
    EXPECT_EQ("996003 (99.99%)", s.texts[kCellStatLands]);
    EXPECT_EQ("1 (0.00%)", s.texts[kCellStatForests]);
}

TEST(CellStats, KeysForTheCommandLine) {
    std::string keys;
    for (int row = 0; row < kCellStatRows; ++row) keys += std::string(CellStatisticsKey(row)) + " ";
    EXPECT_EQ("cells passable lands seas nolands forests deserts swamps mountains passes ", keys);
    EXPECT_EQ(std::string(), CellStatisticsKey(kCellStatRows));
}
