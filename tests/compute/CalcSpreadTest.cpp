#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "CalcFixture.h"
#include "CalcRandomMap.h"
#include "compute/CityAreasScratch.h"

namespace {

using Text = std::vector<std::string>;

// A plain label-correcting search with an unbounded FIFO queue, offering in
// column-major order afterwards: the reference the spreads must agree with.
int ReferenceSpread(const CAreaCalculator& calc, std::vector<CandidateList>& lists, int column,
                    int row, int maxDist, int key, bool inArea, int areaCity) {
    const int n = calc.columns * calc.rows;
    std::vector<int> grid(n);
    for (int i = 0; i < n; ++i) {
        const int city = calc.nodes[i].city;
        grid[i] = (city == -1 || (inArea && city != areaCity)) ? -1 : 999999;
    }
    const int start = column * calc.rows + row;
    lists[start].Offer(key, 0);
    grid[start] = 0;
    std::deque<std::pair<int, int>> queue{{start, 0}};
    int reached = 1;
    while (!queue.empty()) {
        const auto [index, d] = queue.front();
        queue.pop_front();
        for (int dc = -1; dc <= 1; ++dc) {
            for (int dr = -1; dr <= 1; ++dr) {
                if (dc == 0 && dr == 0) continue;
                const int next = index + dc * calc.rows + dr;
                if (next < 0 || next >= n || grid[next] < 0) continue;
                const int nd = d + ((dc == 0 || dr == 0) ? 100 : 141);
                if (nd > maxDist) continue;
                if (grid[next] == 999999) {
                    ++reached;
                    queue.push_back({next, nd});
                } else if (grid[next] <= nd) {
                    continue;
                } else {
                    bool waiting = false;
                    for (auto& q : queue) {
                        if (q.first == next) {
                            q.second = nd;
                            waiting = true;
                        }
                    }
                    if (!waiting) queue.push_back({next, nd});
                }
                grid[next] = nd;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (grid[i] > 0 && grid[i] < 999999) lists[i].Offer(key, grid[i]);
    }
    return reached;
}

void ExpectSameLists(const CAreaCalculator& calc, const std::vector<CandidateList>& lists) {
    for (size_t i = 0; i < lists.size(); ++i) {
        const CandidateList& a = calc.nodes[i].candidates;
        const CandidateList& b = lists[i];
        ASSERT_EQ(b.count, a.count) << "node " << i;
        ASSERT_EQ(b.openCount, a.openCount) << "node " << i;
        for (int k = 0; k < b.count; ++k) {
            ASSERT_EQ(b.entries[k].key, a.entries[k].key) << "node " << i << " entry " << k;
            ASSERT_EQ(b.entries[k].dist, a.entries[k].dist) << "node " << i << " entry " << k;
        }
    }
}

}  // namespace

TEST(CalcSpread, DistancesRunOverPassableCellsOnly) {
    // The diagonal step from (1,0) to (2,1) passes between two sea cells:
    // corners are never tested. The closed pass blocks, the open one does not.
    auto m = DrawMap({"C.~..",
                      ".~...",
                      "..M..",
                      "..p.o"});
    CAreaCalculator calc(m.get());
    const Pos c = P(0, 0);
    EXPECT_EQ(1, calc.SpreadFrom(c.column, c.row, 99999, 1, 16));
    EXPECT_EQ((Text{"    0  100    -  382  482",
                    "  100    -  241  341  441",
                    "  200  241    -  382  482",
                    "  300  341    -  482  523"}),
              DistanceText(calc, 1));
    calc.ClearAllLists();
    EXPECT_EQ(0, calc.SpreadFrom(c.column, c.row, 99999, 1, 17));  // 16 cells reachable
}

TEST(CalcSpread, MaxDistLimitsCellsAndTheReachedCount) {
    auto m = DrawMap({"C.~..",
                      ".~...",
                      "..M..",
                      "..p.o"});
    CAreaCalculator calc(m.get());
    const Pos c = P(0, 0);
    EXPECT_EQ(1, calc.SpreadFrom(c.column, c.row, 241, 3, 6));
    EXPECT_EQ((Text{"    0  100    -    -    -",
                    "  100    -  241    -    -",
                    "  200  241    -    -    -",
                    "    -    -    -    -    -"}),
              DistanceText(calc, 3));
    EXPECT_EQ(0, calc.SpreadFrom(c.column, c.row, 241, 4, 7));
}

TEST(CalcSpread, SpreadInAreaStaysInsideTheCity) {
    auto m = DrawMap({"C....",
                      "....."},
                     {"11.11",
                      "11111"});
    CAreaCalculator calc(m.get());
    const Pos c = P(0, 0);
    EXPECT_EQ(1, calc.SpreadInArea(c.column, c.row, 4, 1));
    EXPECT_EQ((Text{"    0  100    -  382  482",
                    "  100  141  241  341  441"}),
              DistanceText(calc, 4));
}

TEST(CalcSpread, CityAndVillageSpreadsUseTheirQuotas) {
    // 6 passable cells: enough for a village of 6, not for a city of 21 + 3 x 10.
    MapParams p;
    p.areaPerVill = 6;
    auto m = DrawMap({"C.~V..", "..~~~~"}, {}, p);
    CAreaCalculator calc(m.get());
    EXPECT_EQ(0, calc.SpreadCity(1, 99999));
    EXPECT_EQ(0, calc.SpreadVillage(1, 99999));  // the village's land holds 3 cells
    auto m2 = DrawMap({"V.....", "......"}, {}, p);
    CAreaCalculator calc2(m2.get());
    EXPECT_EQ(1, calc2.SpreadVillage(1, 241));  // 6 cells within 241
    EXPECT_EQ(0, calc2.SpreadVillage(1, 240));
    EXPECT_EQ(0, calc2.SpreadVillage(2, 99999));  // no such village
}

TEST(CalcSpread, IslandCellsGetCitiesByStraightLine) {
    auto m = DrawMap({"C.~~~~~",
                      "..~~~~~",
                      "..~~~~~",
                      "..~~~~~",
                      "..~~~~~",
                      "C.~~~.~"});
    CAreaCalculator calc(m.get());
    ASSERT_EQ(1, calc.CheckConnected());
    calc.SpreadAllCities(5000);
    const Pos island = P(5, 5);
    const CandidateList& list = calc.Node(island.column, island.row).candidates;
    ASSERT_EQ(2, list.count);
    EXPECT_EQ(2, list.entries[0].key);
    EXPECT_EQ(500, list.entries[0].dist);
    EXPECT_EQ(1, list.entries[1].key);
    EXPECT_EQ(707, list.entries[1].dist);
    const Pos land = P(1, 4);
    const CandidateList& near = calc.Node(land.column, land.row).candidates;
    ASSERT_EQ(2, near.count);
    EXPECT_EQ(2, near.entries[0].key);
    EXPECT_EQ(141, near.entries[0].dist);
    EXPECT_EQ(441, near.entries[1].dist);
    const Pos sea = P(3, 3);
    EXPECT_EQ(0, calc.Node(sea.column, sea.row).candidates.count);
}

TEST(CalcSpread, CoverRadiusOfOpenLand) {
    MapParams p;
    p.maxCities = 1;
    std::vector<std::string> land(12, std::string(12, '.'));
    land[5][5] = 'C';
    auto m = DrawMap(land, {}, p);
    CAreaCalculator calc(m.get());
    ASSERT_EQ(1, calc.CheckConnected());
    int radius = -1;
    EXPECT_EQ(1, calc.FindCoverRadius(&radius));
    EXPECT_EQ(846, radius);  // six diagonal steps to the south-east corner
}

TEST(CalcSpread, CoverRadiusGrowsToItsLastTryAndFailsBeyond) {
    MapParams p;
    p.maxCities = 1;
    // 51 cells in a row: only the radius 5000 reaches the quota of 51.
    auto m = DrawMap({"C" + std::string(50, '.')}, {}, p);
    CAreaCalculator calc(m.get());
    calc.CheckConnected();
    int radius = -1;
    EXPECT_EQ(1, calc.FindCoverRadius(&radius));
    EXPECT_EQ(5000, radius);

    // One cell more lies beyond 5000 and never gets a candidate.
    auto longer = DrawMap({"C" + std::string(51, '.')}, {}, p);
    CAreaCalculator calc2(longer.get());
    calc2.CheckConnected();
    EXPECT_EQ(0, calc2.FindCoverRadius(&radius));

    // 50 passable cells cannot hold a city of 51: every try fails early.
    auto small = DrawMap({"C.........", "..........", "..........", "..........",
                          ".........."},
                         {}, p);
    CAreaCalculator calc3(small.get());
    calc3.CheckConnected();
    EXPECT_EQ(0, calc3.FindCoverRadius(&radius));
    EXPECT_EQ(0, radius);
}

TEST(CalcSpread, OwnedNeighboursCountSidesOfTheSameOwner) {
    auto m = DrawMap({".V~.",
                      "C..~",
                      ".~.."},
                     {".1..",
                      "1a2.",
                      "1.a."});
    CAreaCalculator calc(m.get());
    const Pos a = P(1, 1);  // owned by village 1 (city 1 through it)
    EXPECT_EQ(2, calc.OwnedNeighbours(1, a.column, a.row));  // the city and the village
    EXPECT_EQ(1, calc.OwnedNeighbours(2, a.column, a.row));
    EXPECT_EQ(1, calc.OwnedNeighboursSub(1, a.column, a.row));  // the village cell
    const Pos b = P(2, 1);
    EXPECT_EQ(2, calc.OwnedNeighboursSub(1, b.column, b.row));
    const Pos sea = P(2, 0);
    EXPECT_EQ(0, calc.OwnedNeighbours(2, sea.column, sea.row));
    EXPECT_EQ(0, calc.OwnedNeighbours(1, -1, 0));
    EXPECT_EQ(0, calc.OwnedNeighbours(1, calc.columns, 0));
}

// Every spread, whatever ran before it on the same calculator, must leave
// exactly the lists that the plain search gives, entry for entry; with 30
// cities most lists overflow, so the drop rules are compared as well.
TEST(CalcSpread, MatchesThePlainSearchOnRandomMaps) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        auto m = RandomMap(seed, 42, 31, 30, 8, 30);
        CAreaCalculator calc(m.get());
        calc.CheckConnected();
        std::vector<CandidateList> lists(calc.nodes.size());
        const int radius = seed % 2 ? 1500 : 99999;
        calc.SpreadAllCities(radius);
        for (int c = 1; c <= calc.cityCount; ++c) {
            const ObjectState& s = calc.cityStates[c];
            ReferenceSpread(calc, lists, s.column, s.row, radius, c, false, 0);
        }
        for (int column = 0; column < calc.columns; ++column) {
            for (int row = 0; row < calc.rows; ++row) {
                const AreaNode& node = calc.Node(column, row);
                if (node.city == -1 || node.component == calc.mainComponent) continue;
                for (int c = 1; c <= calc.cityCount; ++c) {
                    const ObjectState& s = calc.cityStates[c];
                    const double dc = column - s.column, dr = row - s.row;
                    lists[column * calc.rows + row].Offer(c, int(100.0 * std::sqrt(dc * dc + dr * dr)));
                }
            }
        }
        SCOPED_TRACE(seed);
        ExpectSameLists(calc, lists);

        // Spreads inside one owner's cells, from every village, after the
        // whole-map ones: the scratch distances must not leak between runs.
        for (size_t i = 0; i < calc.nodes.size(); ++i) {
            if (calc.nodes[i].city >= 0) calc.nodes[i].city = static_cast<int16_t>(i % 3);
        }
        calc.ClearAllLists();
        for (auto& l : lists) l.Clear();
        for (int v = 1; v <= calc.villageCount; ++v) {
            const ObjectState& s = calc.villageStates[v];
            const int owner = calc.Node(s.column, s.row).city;
            calc.SpreadInArea(s.column, s.row, v, owner);
            ReferenceSpread(calc, lists, s.column, s.row, 1 << 30, v, true, owner);
            const int need = 40;
            std::vector<CandidateList> scratch(calc.nodes.size());
            const int reached = ReferenceSpread(calc, scratch, s.column, s.row, 800, 99, false, 0);
            EXPECT_EQ(reached >= need, calc.SpreadFrom(s.column, s.row, 800, 99, need) == 1);
            for (auto& node : calc.nodes) node.candidates.RemoveKeys(99, 99);
        }
        ExpectSameLists(calc, lists);
    }
}

// The spread of all cities at once (SpreadAllCitiesFast) against one spread
// per city in ascending order (SpreadAllCities), both from cleared lists:
// every list, entry order, fixed flag and count the same. Few cities leave
// lists part full, many overflow them; the plain steps give many equal
// distances, so the order of ties is compared too. A list that is not empty
// beforehand takes the per-city spreads.
TEST(CalcSpread, AllCitiesAtOnceMatchesOneSpreadPerCity) {
    struct Case {
        int columns, rows, cities, blocked, radius;
        bool preOffer;
    };
    const Case cases[] = {
        {20, 14, 3, 10, 99999, false},  {42, 31, 30, 30, 1500, false},
        {42, 31, 30, 30, 7191, false},  {42, 31, 60, 20, 99999, false},
        {30, 30, 40, 0, 99999, false},  {42, 31, 30, 45, 99999, false},
        {42, 31, 30, 30, 99999, true},
    };
    for (const Case& cs : cases) {
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            auto m = RandomMap(seed, cs.columns, cs.rows, cs.cities, 0, cs.blocked);
            CAreaCalculator plain(m.get());
            CAreaCalculator fast(m.get());
            plain.CheckConnected();
            fast.CheckConnected();
            plain.ClearAllLists();
            if (cs.preOffer) {
                const int32_t index = PassableNodes(fast)[PassableNodes(fast).size() / 2];
                plain.nodes[index].candidates.Offer(77, 450);
                fast.nodes[index].candidates.Offer(77, 450);
            }
            plain.SpreadAllCities(cs.radius);
            SpreadAllCitiesFast(fast, cs.radius);
            SCOPED_TRACE(testing::Message() << cs.cities << " cities, radius " << cs.radius
                                            << ", seed " << seed);
            int full = 0;
            for (size_t i = 0; i < plain.nodes.size(); ++i) {
                const CandidateList& a = plain.nodes[i].candidates;
                const CandidateList& b = fast.nodes[i].candidates;
                ASSERT_EQ(a.count, b.count) << "node " << i;
                ASSERT_EQ(a.openCount, b.openCount) << "node " << i;
                for (int k = 0; k < a.count; ++k) {
                    ASSERT_EQ(a.entries[k].key, b.entries[k].key) << "node " << i << " entry " << k;
                    ASSERT_EQ(a.entries[k].dist, b.entries[k].dist) << "node " << i << " entry " << k;
                    ASSERT_EQ(a.entries[k].fixed, b.entries[k].fixed) << "node " << i << " entry " << k;
                }
                full += a.count == CandidateList::kCapacity;
            }
            if (cs.cities > CandidateList::kCapacity && cs.radius > 5000) {
                EXPECT_GT(full, 0);
            }
        }
    }
}

TEST(CalcNodes, ConstructionCopiesOwnersAndDropsBadNumbers) {
    auto m = DrawMap({"CV.~", "...."}, {"11a.", "9..."});
    // A cell naming a city and a village beyond the tables (damaged data).
    m->CellAt(m->left + 1 + 3, m->top - 1 - 1).city = 500;
    m->CellAt(m->left + 1 + 2, m->top - 1 - 1).village = 900;
    CAreaCalculator calc(m.get());
    auto owner = [&](int col, int row) {
        const AreaNode& n = calc.Node(col + 1, row + 1);
        return std::to_string(n.city) + "/" + std::to_string(n.subArea);
    };
    EXPECT_EQ("1/0", owner(0, 0));  // the city cell
    EXPECT_EQ("1/1", owner(1, 0));  // the village cell keeps its owner city
    EXPECT_EQ("1/1", owner(2, 0));  // village land takes the village's city
    EXPECT_EQ("-1/0", owner(3, 0));  // sea
    EXPECT_EQ("9/0", owner(0, 1));
    EXPECT_EQ("0/0", owner(2, 1));
    EXPECT_EQ("0/0", owner(3, 1));
    EXPECT_EQ(-1, calc.Node(0, 0).city);  // the border ring
    EXPECT_EQ(1, calc.villageStates[1].ownerCity);
    EXPECT_EQ(0, calc.villageStates[1].absent);
    EXPECT_EQ(1, calc.villageStates[2].absent);
    EXPECT_EQ(0, calc.cityStates[1].absent);
    EXPECT_EQ(1, calc.cityStates[2].absent);
    EXPECT_EQ(1, calc.cityCount);
    EXPECT_EQ(1, calc.villageCount);
}

TEST(CalcSpread, SubAreasOfOneCityWithTheirIslandOffers) {
    // Villages 1 and 2 belong to city 1, village 3 to no city; column 6 is an
    // island that gets straight-line offers, villages first, then the centre.
    auto m = DrawMap({"V.C.V~.",
                      ".V...~."},
                     {"1.1.1..",
                      "......."});
    CAreaCalculator calc(m.get());
    ASSERT_EQ(1, calc.CheckConnected());
    calc.Node(P(6, 0).column, P(6, 0).row).candidates.Offer(77, 5);  // cleared first
    calc.SpreadSubAreas(1, 200);
    EXPECT_EQ((Text{"    0  100  200    -    -    -  600",
                    "  100  141    -    -    -    -  608"}),
              DistanceText(calc, 1));
    EXPECT_EQ((Text{"    -    -  200  100    0    -  200",
                    "    -    -    -  141  100    -  223"}),
              DistanceText(calc, 2));
    EXPECT_EQ((Text{"  200  100    0  100  200    -  400",
                    "    -  141  100  141    -    -  412"}),
              DistanceText(calc, -1));
    EXPECT_EQ((Text{"    -    -    -    -    -    -    -",
                    "    -    -    -    -    -    -    -"}),
              DistanceText(calc, 3));
    const CandidateList& island = calc.Node(P(6, 0).column, P(6, 0).row).candidates;
    ASSERT_EQ(3, island.count);
    EXPECT_EQ(2, island.entries[0].key);
    EXPECT_EQ(-1, island.entries[1].key);
    EXPECT_EQ(1, island.entries[2].key);
    // Equal distances keep the offer order: village 1 before the centre.
    const CandidateList& between = calc.Node(P(1, 0).column, P(1, 0).row).candidates;
    ASSERT_EQ(2, between.count);
    EXPECT_EQ(1, between.entries[0].key);
    EXPECT_EQ(-1, between.entries[1].key);
}
