/*
 * Checks the grid side of CGameMap: its bounds and cell indices, how a terrain code is classified,
 * and the counts taken over the cells. Coordinates are centred near zero, with x growing east and
 * y growing north, and a one-cell border ring surrounds the playable area. The tests write codes
 * straight into cells through CellAt, so the queries are exercised without the editing methods
 * stepping in. Damaged codes, points off the map and maps too small to have an interior are
 * covered as well.
 */
#include <gtest/gtest.h>

#include "model/GameMap.h"
#include "support/MapText.h"

namespace {

CGameMap DefaultMap() { return MakeMap(); }

}  // namespace

TEST(GameMapGrid, DefaultMapGeometryAndCounts) {
    CGameMap m = DefaultMap();
    EXPECT_EQ(m.right, 29);
    EXPECT_EQ(m.top, 19);
    // The map is 60 by 40 cells, and the ring takes one cell off each side, which leaves 58 by 38.
    EXPECT_EQ(m.CountPassable(), 58 * 38);
    // 24 cities at 21 cells plus 72 villages at 10 cells: 504 + 720 = 1224.
    EXPECT_EQ(m.RequiredLandCells(), 1224);
    EXPECT_EQ(m.CodeAt(-29, -19), kLand);
    EXPECT_EQ(m.CodeAt(-30, 0), kNoLand);
    // Entry 0 of both tables is reserved so that 0 can mean "no owner"; 24 cities therefore need
    // 25 entries.
    EXPECT_EQ(m.cities.size(), 25u);
    EXPECT_EQ(m.villages.size(), 73u);
    EXPECT_EQ(m.cities[1].areaCount, -1);
    EXPECT_FALSE(m.hasName);

    int column = -1, row = -1;
    // Indices count from the north-west ring corner, so rows grow southwards while y falls.
    m.CellIndex(m.left + 1, m.top - 1, &column, &row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);

    // The ring holds No Land but answers 0 to every query, IsNoLand included.
    for (auto [x, y] : {std::pair{m.left, 0}, {m.right, 0}, {0, m.top}, {0, m.bottom}}) {
        EXPECT_FALSE(m.IsNoLand(x, y));
        EXPECT_FALSE(m.IsLand(x, y));
        EXPECT_FALSE(m.IsPassable(x, y));
    }
    EXPECT_FALSE(m.IsLand(1000, 1000));
}

TEST(GameMapGrid, CodeClassification) {
    struct Case {
        int code, cls, passable, ground, sea, land;
    };
    // Among the listed codes from 34 to 47, just 45 and 46 are passable although the whole group
    // is ground. Code 57 still answers as sea while its class is 0.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0},   {1, 3, 1, 1, 0, 1},    {2, 3, 1, 1, 0, 1},   {3, 3, 1, 1, 0, 1},
        {4, 4, 1, 1, 0, 0},   {13, 4, 1, 1, 0, 0},   {14, 14, 1, 1, 0, 0}, {23, 14, 1, 1, 0, 0},
        {24, 24, 1, 1, 0, 0}, {33, 24, 1, 1, 0, 0},  {34, 34, 0, 1, 0, 0}, {42, 34, 0, 1, 0, 0},
        {43, 34, 0, 1, 0, 0}, {44, 34, 0, 1, 0, 0},  {45, 34, 1, 1, 0, 0}, {46, 34, 1, 1, 0, 0},
        {47, 34, 0, 1, 0, 0}, {48, 48, 0, 0, 1, 0},  {56, 48, 0, 0, 1, 0}, {57, 0, 0, 0, 1, 0},
        {-1, 0, 0, 0, 0, 0},
    };
    // a single playable cell at (0, 0)
    CGameMap m = MakeMap({.columns = 3, .rows = 3, .maxCities = 1, .maxVillages = 1, .villPerCity = 1,
                          .areaPerCity = 1, .areaPerVill = 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        m.CellAt(0, 0).code = c.code;
        EXPECT_EQ(TerrainClass(c.code), c.cls);
        EXPECT_EQ(CGameMap::IsPassableCode(c.code), c.passable);
        EXPECT_EQ(m.IsPassable(0, 0), c.passable);
        EXPECT_EQ(m.IsGround(0, 0), c.ground);
        EXPECT_EQ(m.IsSea(0, 0), c.sea);
        EXPECT_EQ(m.IsLand(0, 0), c.land);
        // Class 0 is not enough for No Land: -1 and 57 share that class, yet the query wants code
        // 0 itself.
        EXPECT_EQ(m.IsNoLand(0, 0), c.code == 0 ? 1 : 0);
        EXPECT_EQ(m.IsObject(0, 0), c.code == 1 || c.code == 2 ? 1 : 0);
    }
}

TEST(GameMapGrid, CensusCountsClosedPassesWhereCountPassableDoesNot) {
    auto m = DrawMap({"..~~f",
                      "dsMxx"});
    // Four pass codes and a damaged code on the map.
    m->CellAt(At(*m, 0, 0).x, At(*m, 0, 0).y).code = kPassNWSE;
    m->CellAt(At(*m, 1, 0).x, At(*m, 1, 0).y).code = kPassNESW;
    m->CellAt(At(*m, 2, 0).x, At(*m, 2, 0).y).code = kPassNWSEOpen;
    m->CellAt(At(*m, 3, 0).x, At(*m, 3, 0).y).code = kPassNESWOpen;
    m->CellAt(At(*m, 4, 1).x, At(*m, 4, 1).y).code = 99;

    CellCensus c;
    m->CountCellTypes(c);
    EXPECT_EQ(c.total, 10);
    EXPECT_EQ(c.passes, 4);
    EXPECT_EQ(c.mountains, 1);
    EXPECT_EQ(c.sea, 0);
    EXPECT_EQ(c.forest, 1);
    EXPECT_EQ(c.desert, 1);
    EXPECT_EQ(c.swamp, 1);
    EXPECT_EQ(c.land, 0);
    EXPECT_EQ(c.noLand, 2);  // the damaged code counts as No Land
    // Four passes, forest, desert and swamp make 7; CountPassable leaves out the two closed passes
    // and gets 5.
    EXPECT_EQ(c.passable, 7);
    EXPECT_EQ(m->CountPassable(), 5);  // open passes only
}

TEST(GameMapGrid, MapsWithoutPlayableCellsAnswerZero) {
    // Two columns or rows are used up by the ring; zero and negative sizes must not crash the
    // constructor or the counts.
    for (auto [cols, rows] : {std::pair{2, 10}, {10, 2}, {0, 0}, {-3, 5}}) {
        CGameMap m = MakeMap({.columns = cols, .rows = rows, .left = 0, .bottom = 0, .maxCities = 2,
                              .maxVillages = 2, .villPerCity = 1, .areaPerCity = 1, .areaPerVill = 1});
        EXPECT_EQ(m.CountPassable(), 0);
        EXPECT_EQ(m.CountUnclaimed(), 0);
        CellCensus c;
        m.CountCellTypes(c);
        EXPECT_EQ(c.total, 0);
        EXPECT_FALSE(m.IsLand(0, 0));
        EXPECT_FALSE(m.IsLand(1, 1));
    }
}
