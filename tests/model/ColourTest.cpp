/*
 * Checks map colouring at two levels: a bare graph of linked cities, then whole maps drawn from
 * text. In the map tests ColourCities rebuilds the colours from the cells as they stand, so a test
 * edits cells, calls it again and reads the new result. Cities whose areas touch must differ, and
 * a city that touches nothing gets colour 1. City numbers start at 1, and 0 stands for no colour
 * or a refused call.
 */
#include <gtest/gtest.h>

#include "model/CityGraph.h"
#include "model/GameMap.h"
#include "support/MapText.h"

TEST(CityGraph, LinksAreSymmetricAndCountedOnce) {
    CCityGraph g;
    g.Init(4);
    EXPECT_EQ(g.Link(1, 2), 1);
    // Linking the same pair from the other end still answers 1 but must not raise the degrees,
    // since the colouring removes cities by their remaining degree.
    EXPECT_EQ(g.Link(2, 1), 1);
    EXPECT_EQ(g.degree[1], 1);
    EXPECT_EQ(g.degree[2], 1);
    EXPECT_TRUE(g.IsLinked(2, 1));
    EXPECT_FALSE(g.IsLinked(1, 3));
    // With four cities the valid numbers are 1 to 4, so each pair has one end just outside or
    // below that range.
    for (auto [a, b] : {std::pair{0, 1}, {1, 5}, {-1, 2}}) {
        EXPECT_EQ(g.Link(a, b), 0);
        EXPECT_EQ(g.IsLinked(a, b), 0);
    }
    EXPECT_EQ(g.GetColour(1), 0);  // before Colour()
    EXPECT_EQ(g.GetColour(9), 0);
}

TEST(CityGraph, SmallestLastGreedyColours) {
    struct Case {
        int n;
        std::vector<std::pair<int, int>> links;
        std::vector<int> colours;  // of cities 1..n
    };
    // Ties in degree go to the lower number. In the last case every city is linked to every other,
    // so removal runs 1, 2, 3, 4; colouring then starts at city 4 with colour 1 and reaches city 1
    // with colour 4.
    const Case cases[] = {
        // A chain: taken in the order 1, 2, 3 and coloured backwards.
        {3, {{1, 2}, {2, 3}}, {1, 2, 1}},
        // Removal order 4, 1, 2, 3: city 1 comes late and needs a third colour,
        // where colouring by number would give 1, 2, 3, 2.
        {4, {{1, 2}, {1, 3}, {1, 4}, {2, 3}}, {3, 2, 1, 1}},
        {3, {}, {1, 1, 1}},
        {4, {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}}, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        CCityGraph g;
        g.Init(c.n);
        for (auto [a, b] : c.links) g.Link(a, b);
        ASSERT_EQ(g.Colour(), 1);
        std::vector<int> got;
        for (int i = 1; i <= c.n; ++i) got.push_back(g.GetColour(i));
        EXPECT_EQ(got, c.colours);
    }
}

TEST(ColourCities, TouchingAreasGetDifferentColours) {
    struct Case {
        std::vector<std::string> map;
        bool touching;
    };
    const Case cases[] = {
        {{"C.", ".C"}, true},  // corner to corner, both diagonals
        {{".C", "C."}, true},
        {{"CC"}, true},
        {{"C", "C"}, true},
        {{"C.C"}, false},
        {{"C^C"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map[0]);
        auto m = DrawMap(c.map, {}, {.maxCities = 3, .maxVillages = 3});
        ASSERT_EQ(m->ColourCities(), 1);
        int a = 0, b = 0;
        ASSERT_EQ(m->GetCityColour(1, &a), 1);
        ASSERT_EQ(m->GetCityColour(2, &b), 1);
        EXPECT_EQ(a != b, c.touching);
        EXPECT_EQ(m->cities[3].colour, 1);  // a free entry touches nothing
    }
}

TEST(ColourCities, OnlyPassableCellsTouch) {
    auto m = DrawMap({"C.C"}, {}, {.maxCities = 2, .maxVillages = 2});
    const Cell mid = At(*m, 1, 0);
    m->CellAt(mid.x, mid.y) = MapCell{kPassNWSE, 0, 1};  // a closed pass keeps its owner
    m->ColourCities();
    EXPECT_EQ(m->cities[1].colour, 1);
    EXPECT_EQ(m->cities[2].colour, 1);
    // Only the code changes here. The owner set above now counts, so city 1's area reaches the
    // cell beside city 2.
    m->CellAt(mid.x, mid.y).code = kPassNWSEOpen;
    m->ColourCities();
    EXPECT_NE(m->cities[1].colour, m->cities[2].colour);

    // Through a village: the cell counts for the village's owner city.
    auto n = DrawMap({"C.V.C"}, {}, {.maxCities = 2, .maxVillages = 2});
    const Cell v = At(*n, 2, 0), right = At(*n, 3, 0);
    // City 1 stands two cells from the village and owns nothing between. The link to city 2 comes
    // from the cell right of the village, which names only village 1 and so leads to city 1
    // through ownerCity.
    n->villages[1].ownerCity = 1;
    n->CellAt(v.x, v.y).city = 1;
    n->CellAt(right.x, right.y).village = 1;
    n->ColourCities();
    EXPECT_NE(n->cities[1].colour, n->cities[2].colour);
    // Owner numbers beyond the table are ignored.
    n->CellAt(right.x, right.y) = MapCell{kLand, 0, 500};
    EXPECT_EQ(n->ColourCities(), 1);
    EXPECT_EQ(n->cities[1].colour, 1);
    EXPECT_EQ(n->cities[2].colour, 1);
}

TEST(ColourCities, ColourIsReadForPlacedCitiesOnly) {
    auto m = DrawMap({"C...."}, {}, {.maxCities = 3, .maxVillages = 3});
    m->ColourCities();
    // A colour planted in an entry without a placed city must stay unreadable, so the answer
    // depends on the city's placement and not on the stored value.
    m->cities[2].colour = 5;
    int colour = -1;
    EXPECT_EQ(m->GetCityColour(1, &colour), 1);
    EXPECT_EQ(colour, 1);
    EXPECT_EQ(m->GetCityColour(2, &colour), 0);
    EXPECT_EQ(m->GetCityColour(0, &colour), 0);
    EXPECT_EQ(m->GetCityColour(1, nullptr), 1);
}
