// Place Cities: the spacing of the cities it places, the objects it keeps
// clear of, its repeatability, and its refusals, which change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "generate/LandGenerator.h"
#include "generate/LandMass.h"
#include "generate/PlaceCities.h"
#include "generate/Random.h"
#include "model/GameMap.h"
#include "support/MapText.h"

namespace {

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

std::vector<Point> Cities(const CGameMap& map) {
    std::vector<Point> at;
    for (int i = 1; i <= map.maxCities; ++i) {
        int x, y;
        if (map.GetCityPos(i, &x, &y)) at.push_back({x, y});
    }
    return at;
}

// Everything a refusal must leave as it was.
std::string Snapshot(const CGameMap& map) {
    std::string s = std::to_string(map.cityCount) + "/" + std::to_string(map.villageCount) + ":";
    for (int x = map.left; x <= map.right; ++x)
        for (int y = map.bottom; y <= map.top; ++y) {
            const MapCell& c = map.CellAt(x, y);
            s += std::to_string(c.code) + "," + std::to_string(c.city) + "," + std::to_string(c.village) + ";";
        }
    for (const Point& p : Cities(map)) s += "c" + std::to_string(p.x) + "," + std::to_string(p.y);
    return s;
}

bool NextToAnotherObject(const CGameMap& map, Point p) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if ((dx || dy) && map.IsObject(p.x + dx, p.y + dy)) return true;
    return false;
}

struct Generated {
    int columns, rows, cities, seed;
};

class PlaceCitiesOnGeneratedLand : public ::testing::TestWithParam<Generated> {};

// On land in one piece every city finds room, stands on the mass clear of
// the others, and no two stand closer than half the side of the square of
// land that each city has on average.
TEST_P(PlaceCitiesOnGeneratedLand, SpreadsEveryCityOverTheMass) {
    const Generated g = GetParam();
    CGameMap map = MakeMap({.columns = g.columns, .rows = g.rows, .maxCities = g.cities,
                            .maxVillages = 3 * g.cities});
    SeedRandom(g.seed);
    ASSERT_EQ(CLandGenerator(map, nullptr, true).Generate(), 1);
    std::string message;
    ASSERT_EQ(PlaceCities(map, &message), 1) << message;
    ASSERT_EQ(map.cityCount, g.cities);

    const std::vector<Point> at = Cities(map);
    const LandMasses masses = FindLandMasses(map);
    ASSERT_EQ(masses.Count(), 1);
    const double bound = 0.5 * std::sqrt(static_cast<double>(map.CountPassable()) / g.cities);
    double closest = 1e9;
    for (size_t a = 0; a < at.size(); ++a) {
        EXPECT_FALSE(NextToAnotherObject(map, at[a])) << at[a].x << "," << at[a].y;
        for (size_t b = a + 1; b < at.size(); ++b)
            closest = std::min(closest, std::hypot(at[a].x - at[b].x, at[a].y - at[b].y));
    }
    EXPECT_GE(closest, bound);
}

INSTANTIATE_TEST_SUITE_P(Maps, PlaceCitiesOnGeneratedLand,
                         ::testing::Values(Generated{60, 40, 24, 1}, Generated{60, 40, 24, 2},
                                           Generated{60, 40, 24, 3}, Generated{60, 40, 32, 4},
                                           Generated{120, 120, 100, 5}, Generated{250, 250, 400, 6}),
                         [](const ::testing::TestParamInfo<Generated>& info) {
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows) +
                                    "_" + std::to_string(info.param.cities) + "_seed" +
                                    std::to_string(info.param.seed);
                         });

// Cities and villages already standing stay where they are, and the new
// cities keep clear of them.
TEST(PlaceCities, KeepsStandingObjectsAndKeepsClearOfThem) {
    CGameMap map = MakeMap();
    ASSERT_EQ(map.SetCellCode(0, 0, kCity), 1);
    ASSERT_EQ(map.SetCellCode(-20, 10, kVillage), 1);
    std::string message;
    ASSERT_EQ(PlaceCities(map, &message), 1) << message;
    EXPECT_EQ(map.cityCount, 24);
    int x, y;
    ASSERT_EQ(map.GetCityPos(1, &x, &y), 1);
    EXPECT_EQ(Point({x, y}), Point({0, 0}));
    EXPECT_TRUE(map.IsVillage(-20, 10));
    for (const Point& p : Cities(map)) EXPECT_FALSE(NextToAnotherObject(map, p)) << p.x << "," << p.y;
}

TEST(PlaceCities, SameSeedSameCitiesOtherSeedOtherCities) {
    auto place = [](int seed) {
        CGameMap map = MakeMap();
        SeedRandom(seed);
        PlaceCities(map, nullptr);
        return Cities(map);
    };
    // Seeds far apart: the first draws of nearby small seeds all lie near 0.
    EXPECT_EQ(place(123456789), place(123456789));
    EXPECT_NE(place(123456789), place(987654321));
}

struct Refusal {
    const char* what;
    std::vector<std::string> land;
    int cities;
    std::string message;
};

// Two cells per city (one for the city, one for its village) keep the
// fixtures small.
TEST(PlaceCities, RefusesWhenTheMassCannotHoldThemAndChangesNothing) {
    const Refusal cases[] = {
        {"the largest mass is too small",
         {"...~~....",
          "...~~....",
          "~~~~~~~~~"},
         5, "The largest land mass has 8 cells; 5 cities need 10."},
        {"no plain Land on the mass",
         {"ffff~~.",
          "ffff~~~"},
         3, "Only 0 of the 3 missing cities find room on the largest land mass."},
        {"a narrow mass holds cities only every other column",
         {"......",
          "......",
          "~~~~~~"},
         4, "Only 3 of the 4 missing cities find room on the largest land mass."},
        {"a standing village takes room",
         {"..V...",
          "......",
          "~~~~~~"},
         3, "Only 2 of the 3 missing cities find room on the largest land mass."},
        {"every city stands", {"C.~.", "..~C"}, 2, "Every city is already placed."},
    };
    for (const Refusal& r : cases) {
        SCOPED_TRACE(r.what);
        auto map = DrawMap(r.land, {}, {.maxCities = r.cities, .maxVillages = r.cities});
        map->villPerCity = 1;
        map->areaPerCity = 1;
        map->areaPerVill = 1;
        const std::string before = Snapshot(*map);
        std::string message;
        EXPECT_EQ(PlaceCities(*map, &message), 0);
        EXPECT_EQ(message, r.message);
        EXPECT_EQ(Snapshot(*map), before);
    }
}

// The cities' plain shares: for each city the cells nearer to it over land
// than to any other city.
std::vector<int> PlainShares(const CGameMap& map) {
    const int rows = map.rows;
    auto index = [&](int x, int y) { return (x - map.left) * rows + (map.top - y); };
    std::vector<int> dist(static_cast<size_t>(map.columns) * rows, 1 << 30), owner(dist.size(), 0);
    using Item = std::pair<int, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    for (int c = 1; c <= map.maxCities; ++c) {
        int x, y;
        if (!map.GetCityPos(c, &x, &y)) continue;
        dist[index(x, y)] = 0;
        owner[index(x, y)] = c;
        open.emplace(0, index(x, y));
    }
    while (!open.empty()) {
        const auto [d, i] = open.top();
        open.pop();
        if (d > dist[i]) continue;
        const int x = map.left + i / rows, y = map.top - i % rows;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if ((!dx && !dy) || !map.IsInside(x + dx, y + dy) || !map.IsPassable(x + dx, y + dy)) continue;
                const int n = index(x + dx, y + dy), nd = d + (dx && dy ? 141 : 100);
                if (nd >= dist[n]) continue;
                dist[n] = nd;
                owner[n] = owner[i];
                open.emplace(nd, n);
            }
    }
    std::vector<int> share(static_cast<size_t>(map.maxCities) + 1, 0);
    for (int o : owner) ++share[static_cast<size_t>(o)];
    share.erase(share.begin());
    return share;
}

// Where the weights alone leave some cities with little land of their own
// (crowded into a corner or a maze) and others with much, the moves take
// such cities to where the land is: no plain share below 0.7 of an even
// one, and none below 0.6.
TEST(PlaceCities, MovesCitiesOutOfSmallShares) {
    int smallBefore = 0, smallAfter = 0, least = 1 << 30;
    for (int seed : {1, 3}) {
        int small[2] = {0, 0};
        for (const bool moves : {false, true}) {
            CGameMap map = MakeMap({.columns = 250, .rows = 250, .maxCities = 400, .maxVillages = 1200});
            SeedRandom(seed);
            ASSERT_EQ(CLandGenerator(map, nullptr, true).Generate(), 1);
            ASSERT_EQ(PlaceCities(map, nullptr, moves), 1);
            const double even = static_cast<double>(map.CountPassable()) / map.maxCities;
            for (int s : PlainShares(map)) {
                small[moves] += s < 0.7 * even;
                if (moves) least = std::min(least, s);
            }
        }
        smallBefore += small[0];
        smallAfter += small[1];
    }
    EXPECT_GE(smallBefore, 10);  // the land shows the fault
    EXPECT_EQ(smallAfter, 0);
    EXPECT_GE(least, 0.6 * 51);
}

}  // namespace
