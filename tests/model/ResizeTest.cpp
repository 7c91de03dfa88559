#include <gtest/gtest.h>

#include <map>

#include "model/GameMap.h"
#include "support/MapText.h"

namespace {

// A map whose every playable cell has a code of its own position, so that
// where each cell went can be read back.
int Marker(int x, int y) { return 4 + ((x * 7 + y * 3) % 40 + 40) % 40; }

}  // namespace

TEST(Resize, EachSideMovesTheCellsAndRecentres) {
    struct Case {
        int addLeft, addRight, addTop, addBottom;
        int left, right, top, bottom;
    };
    const Case cases[] = {
        {0, 2, 0, 0, -31, 30, 19, -20},   // the default map gains two columns east
        {-1, 0, 0, 0, -29, 29, 19, -20},  // and loses one west
        {2, 0, 0, 0, -31, 30, 19, -20},
        {0, -3, 0, 0, -29, 27, 19, -20},
        {0, 0, 1, 0, -30, 29, 20, -20},
        {0, 0, 0, -5, -30, 29, 17, -17},
        {3, 3, -2, 4, -33, 32, 20, -21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.addLeft << " " << c.addRight << " " << c.addTop << " "
                                        << c.addBottom);
        CGameMap m = MakeMap();
        for (int x = -29; x <= 28; ++x)
            for (int y = -19; y <= 18; ++y) m.CellAt(x, y).code = Marker(x, y);
        // One city in each corner of the playable area and one in the middle.
        std::map<int, std::pair<int, int>> placed;
        for (auto [x, y] : {std::pair{-29, -19}, {28, -19}, {-29, 18}, {28, 18}, {3, 4}}) {
            m.CellAt(x, y).code = kCity;
            m.CellAt(x, y).city = m.AddCity(x, y);
            placed[m.CellAt(x, y).city] = {x, y};
        }

        ASSERT_EQ(m.Resize(24, 72, c.addLeft, c.addRight, c.addTop, c.addBottom), 1);
        EXPECT_EQ(m.left, c.left);
        EXPECT_EQ(m.right, c.right);
        EXPECT_EQ(m.top, c.top);
        EXPECT_EQ(m.bottom, c.bottom);
        EXPECT_EQ(m.columns, 60 + c.addLeft + c.addRight);
        EXPECT_EQ(m.rows, 40 + c.addTop + c.addBottom);
        ASSERT_EQ(static_cast<int>(m.cells.size()), m.columns);
        ASSERT_EQ(static_cast<int>(m.cells[0].size()), m.rows);

        // Storage moved by the additions on the west and north; the
        // coordinates moved by the re-centring.
        const int gx = (-30 - c.addLeft) - c.left;
        const int gy = (19 + c.addTop) - c.top;
        const int oldLeft = -30 - c.addLeft, oldRight = 29 + c.addRight;
        const int oldTop = 19 + c.addTop, oldBottom = -20 - c.addBottom;
        for (int x = m.left; x <= m.right; ++x) {
            for (int y = m.bottom; y <= m.top; ++y) {
                const int ox = x + gx, oy = y + gy;  // where the cell was
                const bool kept = oldLeft < ox && ox < oldRight && oldBottom < oy && oy < oldTop &&
                                  -29 <= ox && ox <= 28 && -19 <= oy && oy <= 18;
                const int code = m.CellAt(x, y).code;
                if (!kept || !m.IsInside(x, y)) {
                    ASSERT_EQ(code, kNoLand) << x << "," << y;
                } else if (code != kCity) {
                    ASSERT_EQ(code, Marker(ox, oy)) << x << "," << y;
                }
            }
        }
        // The kept cities moved with their cells; the others were removed.
        int kept = 0;
        for (auto& [number, pos] : placed) {
            const bool inside = oldLeft < pos.first && pos.first < oldRight &&
                                oldBottom < pos.second && pos.second < oldTop;
            kept += inside;
            const int found = m.FindCityAt(pos.first - gx, pos.second - gy);
            EXPECT_EQ(found != 0, inside) << number;
            if (found) {
                EXPECT_EQ(m.CodeAt(pos.first - gx, pos.second - gy), kCity);
                EXPECT_EQ(m.CellAt(pos.first - gx, pos.second - gy).city, found);
            }
        }
        EXPECT_EQ(m.cityCount, kept);
        EXPECT_FALSE(m.SelectionIsObject());
        EXPECT_EQ(m.selectedX, m.right);
        EXPECT_EQ(m.selectedY, m.top);
    }
}

TEST(Resize, VillageInADeletedRowGoesBeforeTheRenumbering) {
    auto m = DrawMap({".V..C",
                      ".....",
                      "V...V"});
    ASSERT_EQ(m->Resize(24, 72, 0, 0, -1, 0), 1);
    EXPECT_EQ(m->villageCount, 2);
    EXPECT_EQ(m->cityCount, 0);
    EXPECT_EQ(m->villages[1].number, 1);
    EXPECT_EQ(m->villages[2].number, 2);
    EXPECT_EQ(m->villages[3].number, 0);
    EXPECT_EQ(ClassText(*m), (std::vector<std::string>{".....", "V...V"}));
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(m->CodeAt(m->villages[i].x, m->villages[i].y), kVillage);
        EXPECT_EQ(m->CellAt(m->villages[i].x, m->villages[i].y).village, i);
    }
    EXPECT_EQ(m->GetVillageName(1), "Village #2");  // names keep what they were
}

TEST(Resize, SmallerTablesDropTheHighestNumbers) {
    // 24 cities in row 0; 72 villages in rows 1..3, village v owned by city
    // (v - 1) % 24 + 1; row 4 owned directly by the cities.
    CGameMap m = MakeMap({.columns = 26, .rows = 7});
    const int x0 = m.left + 1, y0 = m.top - 1;
    for (int i = 0; i < 24; ++i) {
        m.SetCellCode(x0 + i, y0, kCity);
        m.SelectObject(x0 + i, y0);
        m.AssignCell(x0 + i, y0 - 4);
    }
    for (int v = 1; v <= 72; ++v) {
        const int x = x0 + (v - 1) % 24, y = y0 - 1 - (v - 1) / 24;
        ASSERT_EQ(m.SetCellCode(x, y, kVillage), 1);
        m.SelectObject(x0 + (v - 1) % 24, y0);
        m.AssignCell(x, y);
    }
    ASSERT_EQ(m.villages[45].ownerCity, 21);

    ASSERT_EQ(m.Resize(20, 60, 0, 0, 0, 0), 1);
    EXPECT_EQ(m.maxCities, 20);
    EXPECT_EQ(m.maxVillages, 60);
    EXPECT_EQ(m.cities.size(), 21u);
    EXPECT_EQ(m.villages.size(), 61u);
    EXPECT_EQ(m.cityCount, 20);
    EXPECT_EQ(m.villageCount, 60);
    // The gx, gy of this map are 0: coordinates stay.
    for (int i = 20; i < 24; ++i) {
        EXPECT_EQ(m.CodeAt(x0 + i, y0), kLand);          // city 21..24 gone
        EXPECT_EQ(m.CellAt(x0 + i, y0 - 4).city, 0);     // their cells unclaimed
        EXPECT_EQ(m.CodeAt(x0 + i, y0 - 3), kLand);      // villages 61..72 gone
        EXPECT_EQ(m.villages[i + 1].ownerCity, 0);       // villages of the lost cities
        EXPECT_EQ(m.CellAt(x0 + i, y0 - 1).city, 0);
        EXPECT_EQ(m.villages[i + 25].ownerCity, 0);
    }
    EXPECT_EQ(m.villages[20].ownerCity, 20);
    EXPECT_EQ(m.CellAt(x0 + 19, y0 - 4).city, 20);

    // Raising the sizes only enlarges the tables.
    ASSERT_EQ(m.Resize(30, 90, 0, 0, 0, 0), 1);
    EXPECT_EQ(m.cityCount, 20);
    EXPECT_EQ(m.villageCount, 60);
    EXPECT_EQ(m.cities.size(), 31u);
    EXPECT_EQ(m.cities[25].number, 0);
    EXPECT_EQ(m.cities[25].areaCount, -1);
    EXPECT_EQ(m.villages[20].ownerCity, 20);
    EXPECT_EQ(m.AddCity(0, 0), 21);
}

TEST(Resize, RefusesSizesWithoutCells) {
    CGameMap m = MakeMap({.columns = 10, .rows = 10, .maxCities = 3, .maxVillages = 9});
    EXPECT_EQ(m.Resize(3, 9, -5, -5, 0, 0), 0);
    EXPECT_EQ(m.Resize(-1, 9, 0, 0, 0, 0), 0);
    EXPECT_EQ(m.columns, 10);
    // Down to a map without playable cells is allowed, and stays harmless.
    ASSERT_EQ(m.Resize(3, 9, -4, -4, 0, 0), 1);
    EXPECT_EQ(m.columns, 2);
    EXPECT_EQ(m.CountPassable(), 0);
    EXPECT_EQ(m.SetCellCode(0, 0, kSea), 0);
}
