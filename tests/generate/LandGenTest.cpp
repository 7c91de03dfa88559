// The random land generator: the land count it must reach, the shores it
// leaves, its repeatability and its trace.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "generate/LandGenerator.h"
#include "generate/Random.h"
#include "model/GameMap.h"
#include "support/MapParams.h"

namespace {

struct MapSize {
    int columns;
    int rows;
    int cities;
};

// A new map as the New Map command makes it: centred, 3 villages per city,
// 21 cells per city and 10 per village.
std::unique_ptr<CGameMap> NewMap(MapSize size) {
    auto map = ::NewMap({.columns = size.columns, .rows = size.rows, .maxCities = size.cities,
                       .maxVillages = 3 * size.cities});
    map->name = "Untitled";
    map->hasName = true;
    return map;
}

std::vector<int> Codes(const CGameMap& map) {
    std::vector<int> codes;
    for (int x = map.left; x <= map.right; ++x)
        for (int y = map.bottom; y <= map.top; ++y) codes.push_back(map.CodeAt(x, y));
    return codes;
}

std::string Describe(const MapSize& s) {
    return std::to_string(s.columns) + "x" + std::to_string(s.rows) + ", " + std::to_string(s.cities) +
           " cities";
}

void PrintTo(const MapSize& s, std::ostream* os) { *os << Describe(s); }

class LandGeneratorSizes : public ::testing::TestWithParam<MapSize> {};

// The land count is met exactly, only Land, sea and No Land remain, and every
// sea cell already holds the shore tile its neighbours call for.
TEST_P(LandGeneratorSizes, MakesExactLandWithLegalShores) {
    const MapSize size = GetParam();
    SCOPED_TRACE(Describe(size));
    auto map = NewMap(size);
    SeedRandom(20261218);
    CLandGenerator generator(*map, nullptr);
    ASSERT_EQ(generator.Generate(), 1);
    EXPECT_EQ(map->CountPassable(), map->RequiredLandCells());

    int sea = 0;
    for (int x = map->left + 1; x < map->right; ++x)
        for (int y = map->bottom + 1; y < map->top; ++y) {
            int code = map->CodeAt(x, y);
            ASSERT_TRUE(code == kNoLand || code == kLand || (code >= kSea && code <= kMaxCode))
                << "code " << code << " at (" << x << "," << y << ")";
            ASSERT_EQ(map->IsIllegalSea(x, y, nullptr), 0) << "at (" << x << "," << y << ")";
            if (code >= kSea) ++sea;
        }
    EXPECT_GT(sea, 0);
    std::vector<int> before = Codes(*map);
    EXPECT_EQ(map->FixTransitions(map->left, map->bottom, map->right, map->top), 1);
    EXPECT_EQ(Codes(*map), before) << "a shore tile was not the one its neighbours give";
}

INSTANTIATE_TEST_SUITE_P(Maps, LandGeneratorSizes,
                         ::testing::Values(MapSize{60, 40, 24},    // sea over a quarter: coarse step 8
                                           MapSize{60, 40, 32},    // little sea: step 16
                                           MapSize{23, 17, 2},     // small and odd
                                           MapSize{200, 12, 20},   // long and thin
                                           MapSize{256, 192, 500}  // large
                                           ),
                         [](const ::testing::TestParamInfo<MapSize>& info) {
                             return std::to_string(info.param.columns) + "x" +
                                    std::to_string(info.param.rows) + "_" +
                                    std::to_string(info.param.cities);
                         });

TEST(LandGenerator, SameSeedSameLand) {
    auto first = NewMap({60, 40, 24});
    auto second = NewMap({60, 40, 24});
    auto other = NewMap({60, 40, 24});
    SeedRandom(77);
    CLandGenerator(*first, nullptr).Generate();
    SeedRandom(77);
    CLandGenerator(*second, nullptr).Generate();
    SeedRandom(78);
    CLandGenerator(*other, nullptr).Generate();
    EXPECT_EQ(Codes(*first), Codes(*second));
    EXPECT_NE(Codes(*first), Codes(*other));
}

TEST(LandGenerator, SeaToPlaceAtConstruction) {
    auto a = NewMap({60, 40, 24});
    auto b = NewMap({60, 40, 32});
    EXPECT_EQ(CLandGenerator(*a, nullptr).SeaCells(), 2204 - 1224);
    EXPECT_EQ(CLandGenerator(*b, nullptr).SeaCells(), 2204 - 1632);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The trace: the sea step's balance, one line per corrected cell, the verdict.
TEST(LandGenerator, TraceNamesEveryCorrection) {
    auto map = NewMap({60, 40, 24});
    std::ostringstream log;
    SeedRandom(5);
    ASSERT_EQ(CLandGenerator(*map, &log).Generate(), 1);
    std::vector<std::string> lines = Lines(log.str());
    ASSERT_GE(lines.size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines.front(), m, std::regex(R"(End of sea work\. Sea cells not placed: (-?\d+)\.)")))
        << lines.front();
    const int left = std::stoi(m[1]);
    const std::regex land(R"(Place land to \((-?\d+),(-?\d+)\))");
    const std::regex noLand(R"(Place NoLand cell at \((-?\d+),(-?\d+)\)\.)");
    // Land is added only when the sea took too much (and the additions may
    // overshoot); cells are taken away after every addition.
    bool removing = left > 0;
    size_t corrections = 0;
    for (size_t i = 1; i + 1 < lines.size(); ++i, ++corrections) {
        if (std::regex_match(lines[i], noLand)) {
            removing = true;
            continue;
        }
        EXPECT_FALSE(removing) << lines[i];
        EXPECT_TRUE(std::regex_match(lines[i], land)) << lines[i];
    }
    if (left != 0) {
        EXPECT_GT(corrections, 0u);
    }
    EXPECT_EQ(lines.back(), "Map must have 1224 land cells, really have 1224.");
    EXPECT_EQ(log.str().back(), '\n');
}

// A map that cannot hold the land it needs: the correction gives up after
// its bounded number of draws and the run answers 0 with the land as it is.
TEST(LandGenerator, GivesUpWhenLandCannotBeReached) {
    auto map = NewMap({10, 10, 2});  // 64 playable cells, 102 needed
    std::ostringstream log;
    SeedRandom(1);
    EXPECT_EQ(CLandGenerator(*map, &log).Generate(), 0);
    EXPECT_EQ(map->CountPassable(), 64);
    const std::string text = log.str();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "End of sea work. Sea cells not placed: -38.\n");
    const std::string verdict =
        "Map must have 102 land cells, really have 64.\n"
        "ERROR. Invalid land size. Can't continue with this map.";
    ASSERT_GE(text.size(), verdict.size());
    EXPECT_EQ(text.substr(text.size() - verdict.size()), verdict);
}

}  // namespace
