// The calculator's nodes: a node of its own for each passable cell and each
// object's cell, one shared node for every other cell, and no computation
// that writes the shared one.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CalcFixture.h"
#include "CalcRandomMap.h"
#include "PipelineMaps.h"
#include "compute/CityAreasCommand.h"
#include "compute/Statistics.h"
#include "compute/Validity.h"
#include "support/MapText.h"

namespace {

// Sea and mountains around two land masses; the village at (9, 1) stands on
// a cell made sea afterwards, as damaged data may leave it.
TEST(CalcNodes, OwnNodesForPassableAndObjectCellsOnly) {
    auto m = DrawMap({"~~~~~~~~~~~~",
                      "~..C.~~~.V.~",
                      "~....^~~...~",
                      "~~~~~~~~~~~~"},
                     {}, {.maxCities = 1, .maxVillages = 1});
    const Cell v = At(*m, 9, 1);
    m->CellAt(v.x, v.y).code = kSea;
    CAreaCalculator calc(m.get());
    int vc = 0, vr = 0;
    m->CellIndex(v.x, v.y, &vc, &vr);

    std::set<const AreaNode*> distinct;
    int passable = 0;
    for (int column = 0; column < calc.columns; ++column) {
        for (int row = 0; row < calc.rows; ++row) {
            const AreaNode& node = calc.Node(column, row);
            const int x = calc.CellX(column), y = calc.CellY(row);
            const bool open = m->IsGround(x, y) && m->IsPassable(x, y);
            const bool own = open || (column == vc && row == vr);
            passable += open;
            EXPECT_EQ(&node == &calc.nodes.Shared(), !own) << column << "," << row;
            EXPECT_EQ(node.city == -1, !open) << column << "," << row;
            if (own) distinct.insert(&node);
        }
    }
    EXPECT_EQ(passable, 13);
    EXPECT_EQ(distinct.size(), 14u);
    EXPECT_EQ(calc.nodes.StoredCount(), 15u);
    EXPECT_EQ(calc.nodes.size(), static_cast<size_t>(calc.columns) * calc.rows);

    // A spread from the village's sea cell enters its list there and its
    // land neighbours', and none on the shared node.
    calc.CheckConnected();
    calc.SpreadVillage(1, 1000);
    int d = -1;
    EXPECT_TRUE(calc.Node(vc, vr).candidates.Find(1, &d));
    EXPECT_EQ(d, 0);
    EXPECT_TRUE(calc.Node(vc - 1, vr).candidates.Find(1, &d));
    EXPECT_EQ(d, 100);
    EXPECT_TRUE(calc.nodes.SharedIntact());
}

// The searches step over the nodes as the grid's steps go over the cells:
// from every node (an object's cell that is not passable too) the same
// neighbours with the same costs in the same order, and the four side
// steps to the side neighbours; on random land, and with objects whose
// cells were made sea.
TEST(CalcNodes, NodeStepsAreTheGridSteps) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        auto m = RandomMap(seed, 8 + static_cast<int>(seed % 9), 5 + static_cast<int>(seed * 5 % 11), 3, 4,
                           static_cast<int>(seed * 7 % 60));
        int x = 0, y = 0;
        if (m->GetVillagePos(1, &x, &y)) m->CellAt(x, y).code = kSea;
        CAreaCalculator calc(m.get());
        const int32_t* slot = calc.nodes.Slots();
        const int32_t cells = calc.columns * calc.rows;
        const auto grid = GridSteps(calc.rows, cells, [&](int32_t i) { return calc.nodes[i].city != -1; });
        const auto nodeSteps = calc.NodeSteps();
        using Steps = std::vector<std::pair<int32_t, int32_t>>;
        for (int32_t s = 1; s < calc.SlotCount(); ++s) {
            const int32_t cell = calc.nodes.CellOf(s);
            ASSERT_EQ(slot[cell], s);
            Steps fromCell, fromNode;
            grid(cell, [&](int32_t next, int32_t cost) { fromCell.emplace_back(slot[next], cost); });
            nodeSteps(s, [&](int32_t next, int32_t cost) { fromNode.emplace_back(next, cost); });
            EXPECT_EQ(fromNode, fromCell) << cell;
            if (calc.nodes.Stored()[s].city == -1) continue;
            const int column = cell / calc.rows, row = cell % calc.rows;
            const int sides[4][2] = {{column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
            for (int k = 0; k < 4; ++k) {
                const int32_t side = calc.SlotAt(sides[k][0], sides[k][1]);
                EXPECT_EQ(calc.nodes.StepsOf(s)[kSideSteps[k]], calc.nodes.Stored()[side].city != -1 ? side : 0);
            }
        }
    }
}

// The whole pipeline, each method, the checks and the statistics, on
// generated land with islands and sea: no calculator they build may end
// with its shared node written.
TEST(CalcNodes, NoComputationWritesTheSharedNode) {
    struct Case {
        int columns, rows, cities;
        uint32_t seed;
        CityAreasMethod method;
        bool island;  // unowned land apart: the city areas and checks only
    };
    const Case cases[] = {
        {40, 30, 10, 1, CityAreasMethod::kAuto, true},      {40, 30, 10, 2, CityAreasMethod::kGrowth, true},
        {60, 40, 24, 3, CityAreasMethod::kBalanced, true},  {40, 30, 10, 1, CityAreasMethod::kAuto, false},
        {40, 30, 10, 2, CityAreasMethod::kAuto, false},     {60, 40, 24, 3, CityAreasMethod::kGrowth, false},
        {60, 40, 24, 4, CityAreasMethod::kBalanced, false}, {80, 60, 40, 1, CityAreasMethod::kAuto, false},
    };
    const int before = CAreaCalculator::SharedNodeWrites();
    int villageRuns = 0;
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.columns << "x" << cs.rows << " seed " << cs.seed << " island " << cs.island);
        auto m = GenerateMap(cs.columns, cs.rows, cs.cities, cs.seed);
        // An island that no object stands on, outside the main land, in
        // the first corner free of objects.
        bool placed = !cs.island;
        for (const int x0 : {m->left + 1, m->right - 6}) {
            for (const int y0 : {m->bottom + 1, m->top - 4}) {
                bool free = !placed;
                for (int x = x0; x < x0 + 5; ++x)
                    for (int y = y0; y < y0 + 3; ++y) free = free && !m->IsObject(x, y);
                if (!free) continue;
                for (int x = x0; x < x0 + 5; ++x)
                    for (int y = y0; y < y0 + 3; ++y) m->CellAt(x, y).code = x == x0 || x == x0 + 4 || y != y0 + 1 ? kSea : kLand;
                placed = true;
            }
        }
        ASSERT_TRUE(placed);
        std::string text;
        CheckValidity(*m, &text);
        {
            CAreaCalculator calc(m.get());
            const char* error = "";
            SeedRandom(cs.seed);
            if (!RunCityAreasCommand(calc, &error, nullptr, nullptr, nullptr, nullptr, cs.method)) continue;
            EXPECT_TRUE(calc.nodes.SharedIntact());
        }
        CheckCityAreas(*m, &text, 0);
        CityStatisticsReport(*m, &text);
        {
            CAreaCalculator calc(m.get());
            const char* error = "";
            if (!calc.PlaceVillages(&error, nullptr, nullptr)) continue;
            EXPECT_TRUE(calc.nodes.SharedIntact());
        }
        {
            CAreaCalculator calc(m.get());
            const char* error = "";
            if (!calc.CalcVillageAreas(&error, nullptr, nullptr)) continue;
            EXPECT_TRUE(calc.nodes.SharedIntact());
            ++villageRuns;
        }
        CheckValidity(*m, &text);
        VillageStatisticsReport(*m, &text);
    }
    EXPECT_GE(villageRuns, 2);
    EXPECT_EQ(CAreaCalculator::SharedNodeWrites(), before);
}

}  // namespace
