// Land in one piece: the exact land count, one mass as the validity check's
// first rule joins cells, legal shores, repeatability, and the unchanged
// land of the plain generator.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compute/Validity.h"
#include "generate/LandGenerator.h"
#include "generate/LandMass.h"
#include "generate/Random.h"
#include "model/GameMap.h"
#include "support/MapParams.h"

namespace {

struct Size {
    int columns;
    int rows;
    int cities;
    int seed;
};

std::unique_ptr<CGameMap> NewMap(const Size& s) {
    auto map = ::NewMap({.columns = s.columns, .rows = s.rows, .maxCities = s.cities,
                       .maxVillages = 3 * s.cities});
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

std::unique_ptr<CGameMap> Generated(const Size& s, bool oneMass, int* answer = nullptr) {
    auto map = NewMap(s);
    SeedRandom(s.seed);
    int result = CLandGenerator(*map, nullptr, oneMass).Generate();
    if (answer) *answer = result;
    return map;
}

class OneMassSizes : public ::testing::TestWithParam<Size> {};

TEST_P(OneMassSizes, ExactLandInOneMassWithLegalShores) {
    const Size s = GetParam();
    int answer = 0;
    auto map = Generated(s, true, &answer);
    ASSERT_EQ(answer, 1);
    EXPECT_EQ(map->CountPassable(), map->RequiredLandCells());
    LandMasses masses = FindLandMasses(*map);
    EXPECT_EQ(masses.Count(), 1);
    for (int x = map->left + 1; x < map->right; ++x)
        for (int y = map->bottom + 1; y < map->top; ++y) {
            const int code = map->CodeAt(x, y);
            ASSERT_TRUE(code == kLand || code >= kSea) << "code " << code << " at (" << x << "," << y << ")";
            ASSERT_EQ(map->IsIllegalSea(x, y, nullptr), 0) << "at (" << x << "," << y << ")";
        }
    const std::vector<int> before = Codes(*map);
    EXPECT_EQ(map->FixTransitions(map->left, map->bottom, map->right, map->top), 1);
    EXPECT_EQ(Codes(*map), before) << "a shore tile was not the one its neighbours give";

    // The validity check's own reading of Rule 0 agrees: cities on the first
    // and the last land cell of the scan are connected.
    if (s.cities < 2) return;
    int firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    bool found = false;
    for (int x = map->left + 1; x < map->right; ++x)
        for (int y = map->bottom + 1; y < map->top; ++y)
            if (map->IsPassable(x, y)) {
                if (!found) firstX = x, firstY = y;
                found = true;
                lastX = x, lastY = y;
            }
    ASSERT_EQ(map->SetCellCode(firstX, firstY, kCity), 1);
    ASSERT_EQ(map->SetCellCode(lastX, lastY, kCity), 1);
    std::string report;
    CheckValidity(*map, &report);
    EXPECT_EQ(report.rfind("Rule 0. All objects on map must be connected by land\r\nCheck Ok.\r\n", 0), 0u)
        << report.substr(0, 120);
}

INSTANTIATE_TEST_SUITE_P(Maps, OneMassSizes,
                         ::testing::Values(Size{60, 40, 24, 1}, Size{60, 40, 24, 2}, Size{60, 40, 24, 3},
                                           Size{60, 40, 32, 4},     // little sea
                                           Size{23, 17, 2, 5},      // small and odd
                                           Size{200, 12, 20, 6},    // long and thin
                                           Size{12, 12, 1, 7},      // one city on a small map
                                           Size{250, 250, 400, 8},  // large, mostly sea
                                           Size{400, 300, 40, 9}),  // very little land
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows) +
                                    "_" + std::to_string(info.param.cities) + "_seed" +
                                    std::to_string(info.param.seed);
                         });

TEST(OneMassLand, SameSeedSameLandOtherSeedOtherLand) {
    const Size s{60, 40, 24, 11};
    auto first = Generated(s, true);
    auto second = Generated(s, true);
    auto other = Generated({60, 40, 24, 12}, true);
    EXPECT_EQ(Codes(*first), Codes(*second));
    EXPECT_NE(Codes(*first), Codes(*other));
}

// The kept mass is grown back from the flooded land: every cell of the
// largest mass that the plain flooding left stays land.
TEST(OneMassLand, KeepsTheFloodedLandOfItsMass) {
    const Size s{120, 120, 100, 13};
    auto plain = Generated(s, false);
    auto grown = Generated(s, true);
    LandMasses masses = FindLandMasses(*plain);
    ASSERT_GT(masses.Count(), 1) << "the seed should give islands to throw away";
    int kept = 0, lost = 0;
    for (int c = 1; c + 1 < plain->columns; ++c)
        for (int r = 1; r + 1 < plain->rows; ++r) {
            if (masses.LabelAt(c, r) != masses.largest) continue;
            (grown->IsPassable(plain->left + c, plain->top - r) ? kept : lost) += 1;
        }
    // The plain generator's own corrections (random land, No Land on the
    // edge) differ from the growth, so allow the few cells they touch.
    EXPECT_GT(kept, 0);
    EXPECT_LE(lost, kept / 20) << kept << " kept, " << lost << " lost";
}

// Without the option the generator's land stays what it always was: the
// fingerprints of its codes for a few sizes and seeds, taken before the
// option existed.
TEST(OneMassLand, PlainLandStaysAsItWas) {
    struct Case {
        Size size;
        uint64_t fingerprint;
    };
    const Case cases[] = {
        {{60, 40, 24, 1}, 0xf7174e12428521ceull},   {{60, 40, 32, 2}, 0x678c49351afd95ddull},
        {{23, 17, 2, 3}, 0xfe9b3e2a180dd5f3ull},    {{200, 12, 20, 4}, 0xf460ae27023a9f0cull},
        {{250, 250, 400, 5}, 0x25d3abd5cf76b4f9ull}, {{120, 120, 100, 6}, 0x0bc2822f27dec888ull},
    };
    for (const Case& c : cases) {
        auto map = Generated(c.size, false);
        uint64_t h = 1469598103934665603ull;
        for (int code : Codes(*map)) {
            h ^= static_cast<uint64_t>(code);
            h *= 1099511628211ull;
        }
        EXPECT_EQ(h, c.fingerprint) << c.size.columns << "x" << c.size.rows << " seed " << c.size.seed;
    }
}

}  // namespace
