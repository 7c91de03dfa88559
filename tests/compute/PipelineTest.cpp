// The dominion pipeline's promises on generated maps, and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "PipelineMaps.h"
#include "compute/CityAreasCommand.h"
#include "support/MapParams.h"

namespace {

// Counts through GetOwnerCity rather than the cell's city field, so the result must stay 51 even
// after village areas have split the city's land. The outermost ring of cells is left out.
int CityCells(const CGameMap& m, int c) {
    int n = 0;
    for (int x = m.left + 1; x < m.right; ++x)
        for (int y = m.bottom + 1; y < m.top; ++y) n += m.IsPassable(x, y) && m.GetOwnerCity(x, y) == c;
    return n;
}

// Runs the growth method alone, so its own refusals reach the tests instead of being followed by
// the balanced method. The fixed seed makes every call repeatable.
std::string CityAreas(CGameMap& m) {
    CAreaCalculator calc(&m);
    const char* error = "";
    SeedRandom(7);
    return RunCityAreasCommand(calc, &error, nullptr, nullptr, nullptr, nullptr, CityAreasMethod::kGrowth) ? "ok"
                                                                                                         : error;
}
// The command as the editor runs it (the growth, then the balanced method
// where needed).
std::string Command(CGameMap& m) {
    CAreaCalculator calc(&m);
    // Starts as an empty text, not null, because a std::string is built from it when the command
    // fails.
    const char* error = "";
    SeedRandom(7);
    return RunCityAreasCommand(calc, &error, nullptr, nullptr) ? "ok" : error;
}
// Expects city areas on the map already. Each of these helpers makes its own calculator, so one
// step hands its result to the next through the map alone.
std::string Place(CGameMap& m) {
    CAreaCalculator calc(&m);
    const char* error = "";
    return calc.PlaceVillages(&error, nullptr, nullptr) ? "ok" : error;
}
std::string VillageAreas(CGameMap& m) {
    CAreaCalculator calc(&m);
    const char* error = "";
    return calc.CalcVillageAreas(&error, nullptr, nullptr) ? "ok" : error;
}

// Runs the three steps in order on 12 maps and checks the map after each. The numbers belong
// together: a city's quota of 51 is 21 cells of its own plus 3 villages of 10.
TEST(Pipeline, QuotasVillagesAndVillageAreasOnGeneratedMaps) {
    struct Shape {
        int columns, rows, cities;
    };
    int fullRuns = 0;
    for (const Shape s : {Shape{40, 30, 10}, Shape{60, 40, 24}, Shape{80, 60, 40}}) {
        for (int seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::to_string(s.columns) + "x" + std::to_string(s.rows) + " seed " + std::to_string(seed));
            auto m = GenerateMap(s.columns, s.rows, s.cities, seed);
            // GenerateMap stops after a limited number of tries and may place fewer cities, which
            // would make the loops below meaningless.
            ASSERT_EQ(m->cityCount, s.cities);
            // A refusal is a legal answer for a random map, so the run is skipped, not failed;
            // fullRuns makes sure that enough runs get to the end.
            if (Command(*m) != "ok") continue;
            for (int c = 1; c <= s.cities; ++c) {
                EXPECT_EQ(CityCells(*m, c), 51) << "city " << c;
                int x = 0, y = 0;
                m->GetCityPos(c, &x, &y);
                EXPECT_EQ(m->CellAt(x, y).city, c);
            }
            if (Place(*m) != "ok") continue;
            ASSERT_EQ(m->villageCount, m->maxVillages);
            std::vector<int> perCity(s.cities + 1, 0);
            for (int v = 1; v <= m->maxVillages; ++v) {
                int vx = 0, vy = 0, cx = 0, cy = 0;
                ASSERT_TRUE(m->GetVillagePos(v, &vx, &vy));
                const int c = m->villages[v].ownerCity;
                ASSERT_TRUE(c >= 1 && c <= s.cities);
                ++perCity[c];
                m->GetCityPos(c, &cx, &cy);
                // A village may not touch its city, not even at a corner: with the city at (5, 5),
                // (6, 6) fails and (7, 5) passes.
                EXPECT_TRUE(std::abs(vx - cx) > 1 || std::abs(vy - cy) > 1) << "village " << v;
                EXPECT_EQ(m->CellAt(vx, vy).city, c);
            }
            for (int c = 1; c <= s.cities; ++c) EXPECT_EQ(perCity[c], 3);
            // Placing villages must not change the size of any city area.
            for (int c = 1; c <= s.cities; ++c) EXPECT_EQ(CityCells(*m, c), 51);
            if (VillageAreas(*m) != "ok") continue;
            ++fullRuns;
            for (int c = 1; c <= s.cities; ++c) {
                int x = 0, y = 0, have = 0, need = 0;
                m->GetCityPos(c, &x, &y);
                ASSERT_TRUE(m->GetObjectArea(x, y, &have, &need));
                // What is left to the city itself: 51 - 3 x 10.
                EXPECT_EQ(have, 21) << "city " << c;
                EXPECT_EQ(CityCells(*m, c), 51);
            }
            for (int v = 1; v <= m->maxVillages; ++v) {
                int x = 0, y = 0, have = 0, need = 0;
                m->GetVillagePos(v, &x, &y);
                ASSERT_TRUE(m->GetObjectArea(x, y, &have, &need));
                EXPECT_EQ(have, 10) << "village " << v;
            }
        }
    }
    // Without this the test would pass even if every map were refused.
    EXPECT_GE(fullRuns, 3);
}

// Land drawn as rows of text ('.' land, '~' sea, 'C' city), with `cities`
// required cities.
std::unique_ptr<CGameMap> Drawn(const std::vector<std::string>& rows, int cities, int villPerCity = 3,
                                int maxVillages = -1) {
    // One extra cell on each side for the border, which the drawing does not contain.
    const int columns = static_cast<int>(rows[0].size()) + 2, height = static_cast<int>(rows.size()) + 2;
    auto m = NewMap({.columns = columns, .rows = height, .left = 0, .bottom = 0, .maxCities = cities,
                     .maxVillages = maxVillages < 0 ? cities * villPerCity : maxVillages,
                     .villPerCity = villPerCity});
    for (int r = 0; r < height - 2; ++r)
        for (int c = 0; c < columns - 2; ++c) {
            // The first text row is the highest y, so a drawing appears on the map the same way
            // up.
            const int x = 1 + c, y = m->top - 1 - r;
            const char ch = rows[r][c];
            m->CellAt(x, y).code = ch == '~' ? kSea : kLand;
            if (ch == 'C') {
                m->CellAt(x, y).code = kCity;
                // Cities are added in reading order, top row first, and each owns its cell from
                // the start.
                m->CellAt(x, y).city = m->AddCity(x, y);
            }
        }
    return m;
}

// Cities are given as (column, row) from the top left, counted from 0, and must lie inside the
// block since they index it directly.
std::vector<std::string> Block(int width, int height, const std::vector<std::pair<int, int>>& cities) {
    std::vector<std::string> rows(height, std::string(width, '.'));
    for (const auto& [c, r] : cities) rows[r][c] = 'C';
    return rows;
}

TEST(Pipeline, CityAreasRefusals) {
    // Land equal to the quota exactly: every cell owned, 51 each.
    auto exact = Drawn(Block(17, 6, {{3, 2}, {13, 3}}), 2);
    // 17 x 6 is 102 cells, which is 2 x 51.
    EXPECT_EQ(CityAreas(*exact), "ok");
    EXPECT_EQ(CityCells(*exact, 1), 51);
    EXPECT_EQ(CityCells(*exact, 2), 51);
    EXPECT_EQ(exact->CountUnclaimed(), 0);

    auto missing = Drawn(Block(17, 6, {{3, 2}}), 2);
    EXPECT_EQ(CityAreas(*missing), "Map have not full number of cities.");

    std::vector<std::string> split = Block(21, 6, {{3, 2}, {17, 3}});
    // The sea column runs the full height, so there is no way round it. It leaves 120 land cells,
    // more than the 102 needed, so size cannot be the reason for the refusal.
    for (auto& row : split) row[10] = '~';
    auto apart = Drawn(split, 2);
    EXPECT_EQ(CityAreas(*apart), "Cities on map are not connected.");

    // 15 x 6 is 90 cells, 12 short of the quota.
    auto small = Drawn(Block(15, 6, {{3, 2}, {11, 3}}), 2);
    EXPECT_EQ(CityAreas(*small), "Land is too small for this number of cities");

    // A city at the end of a diagonal chain reaches only 36 cells within
    // 5000 (a corner step costs 141).
    std::vector<std::string> chain(80, std::string(80, '~'));
    // Neighbouring cells touch only at corners. 35 steps cost 4935 and the 36th would make 5076,
    // so with its own cell the city gets 36 of the 51 it needs, although the chain has 80.
    for (int k = 0; k < 80; ++k) chain[k][k] = '.';
    chain[0][0] = 'C';
    auto corner = Drawn(chain, 1);
    EXPECT_EQ(CityAreas(*corner), "Can't calculate map radius");
}

TEST(Pipeline, CityAreasCommandAlternatesItsPasses) {
    struct Phases {
        std::string seen;
        static void Tell(void* self, int phase) {
            static_cast<Phases*>(self)->seen += phase == kPhaseImprove ? 'I' : 'R';
        }
    };
    // No detached cell: one improvement pass, one isolated-cell pass.
    auto exact = Drawn(Block(17, 6, {{3, 2}, {13, 3}}), 2);
    Phases quick;
    {
        CAreaCalculator calc(exact.get());
        const char* error = nullptr;
        EXPECT_EQ(RunGrowthCityAreas(calc, &error, nullptr, nullptr, Phases::Tell, &quick), 1);
    }
    EXPECT_EQ(quick.seen, "IR");
    // Generated land leaves cells that no trade can settle: 11 and 10.
    auto m = GenerateMap(60, 40, 24, 1);
    Phases full;
    {
        CAreaCalculator calc(m.get());
        const char* error = nullptr;
        // Generating the map has used up random numbers, so the seed is set again to make the pass
        // count below repeatable.
        SeedRandom(1);
        EXPECT_EQ(RunGrowthCityAreas(calc, &error, nullptr, nullptr, Phases::Tell, &full), 1);
    }
    // The sequence ends on an improvement, so the last isolated-cell pass is still followed by
    // one.
    EXPECT_EQ(full.seen, "IRIRIRIRIRIRIRIRIRIRI");
    // A failed allocation runs no pass.
    auto missing = Drawn(Block(17, 6, {{3, 2}}), 2);
    Phases none;
    CAreaCalculator calc(missing.get());
    const char* error = nullptr;
    EXPECT_EQ(RunGrowthCityAreas(calc, &error, nullptr, nullptr, Phases::Tell, &none), 0);
    EXPECT_EQ(none.seen, "");
}

TEST(Pipeline, CityAreasGiveUpWhenTheRadiusOutgrowsItsLimit) {
    // More land than the quota: the growth keeps forcing cells until the
    // radius passes 141 x 51 + 150.
    GrownMapOptions o;
    o.columns = 40;
    o.rows = 30;
    o.cities = 10;
    // Wants 10 x 51 + 60 = 570 land cells, well within the 38 x 28 playable ones.
    o.extraLand = 60;
    bool seen = false;
    for (uint32_t seed = 1; seed <= 30 && !seen; ++seed) {
        o.seed = seed;
        auto m = GrowMap(o);
        // Not every map has to fail; the first of the 30 seeds that does ends the search. It has
        // to be the growth alone, as Command could go on to the balanced method.
        seen = CityAreas(*m) == "Can't calculate city areas for this map";
    }
    EXPECT_TRUE(seen);
}

TEST(Pipeline, VillageRefusals) {
    // Not three villages per city, or too few villages: nothing is touched.
    auto two = Drawn(Block(17, 5, {{3, 2}, {13, 2}}), 2, 2);
    // No city areas were calculated here, so this answer comes before the "Invalid city area"
    // check at the end of the test.
    EXPECT_EQ(Place(*two), "Can't place villages for this map");
    auto few = Drawn(Block(17, 6, {{3, 2}, {13, 3}}), 2, 3, 5);
    EXPECT_EQ(Place(*few), "Can't place villages for this map");

    auto m = Drawn(Block(17, 6, {{3, 2}, {13, 3}}), 2);
    ASSERT_EQ(CityAreas(*m), "ok");
    // Move one cell from city 2 to city 1: 52 and 50 cells.
    int x1 = 0, y1 = 0;
    m->GetCityPos(1, &x1, &y1);
    // Tries the cells of city 2 until AssignCell accepts one for the selected city 1. The total
    // stays 102, so only a check of each city by itself can notice the change.
    for (int x = m->left + 1; x < m->right; ++x) {
        bool moved = false;
        for (int y = m->bottom + 1; y < m->top && !moved; ++y) {
            if (m->CellAt(x, y).city == 2 && !m->IsCity(x, y)) {
                m->SelectObject(x1, y1);
                moved = m->AssignCell(x, y);
            }
        }
        // The inner condition ends only the current column; without this break a second cell could
        // move.
        if (moved) break;
    }
    EXPECT_EQ(Place(*m), "Invalid city area");
}

TEST(Pipeline, VillageAreaRefusals) {
    auto m = GenerateMap(60, 40, 24, 1);
    ASSERT_EQ(CityAreas(*m), "ok");
    ASSERT_EQ(Place(*m), "ok");
    // City 1 without one of its villages cannot fill its sub-areas.
    for (int v = 1; v <= m->maxVillages; ++v) {
        if (m->villages[v].ownerCity != 1) continue;
        m->SetCellCode(m->villages[v].x, m->villages[v].y, kLand);
        // Only one village is removed; the two left account for 20 of the 30 village cells.
        break;
    }
    EXPECT_EQ(VillageAreas(*m), "Can't calculate village areas for city 1.");

    auto n = GenerateMap(60, 40, 24, 1);
    ASSERT_EQ(CityAreas(*n), "ok");
    ASSERT_EQ(Place(*n), "ok");
    // A village moved onto land that no city reaches over land.
    int sx = 0, sy = 0;
    for (int x = n->left + 1; x < n->right && !sx; ++x)
        for (int y = n->bottom + 1; y < n->top && !sx; ++y) {
            bool open = n->CodeAt(x, y) == kSea;
            // The whole 5 x 5 square must be impassable and inside the map, so the new land has no
            // passable neighbour, not even at a corner.
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) open &= !n->IsPassable(x + dx, y + dy) && n->IsInside(x + dx, y + dy);
            if (open) {
                sx = x;
                sy = y;
            }
        }
    ASSERT_NE(sx, 0);
    n->CellAt(sx, sy).code = kLand;
    // MoveObject takes only the target and works on the selected object, so village 1 is selected
    // first.
    n->SelectObject(n->villages[1].x, n->villages[1].y);
    ASSERT_TRUE(n->MoveObject(sx, sy));
    EXPECT_EQ(VillageAreas(*n), "Objects on map are not connected.");
}

}  // namespace
