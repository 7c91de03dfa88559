// The complete map: every step in its order, a map that passes the check
// with no cell cut off from its city, and a failing step that names itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compute/Validity.h"
#include "generate/CompleteMap.h"
#include "generate/Random.h"
#include "model/GameMap.h"
#include "support/MapParams.h"

namespace {

void RecordStep(void* data, int step) { static_cast<std::vector<int>*>(data)->push_back(step); }

TEST(CompleteMap, DefaultSizeMapsPassTheCheckWithoutIsolatedCells) {
    for (int seed : {1, 4, 6}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CGameMap map = MakeMap();
        SeedRandom(seed);
        std::vector<int> steps;
        CompleteMapCallbacks callbacks;
        callbacks.step = RecordStep;
        callbacks.stepData = &steps;
        std::string message, report;
        int failed = -1;
        ASSERT_EQ(CompleteMap(map, callbacks, &message, &failed, &report), 1) << message << "\n" << report;
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(steps, (std::vector<int>{kCompleteLand, kCompleteCities, kCompleteCityAreas, kCompleteVillages,
                                           kCompleteVillageAreas, kCompleteCheck}));
        EXPECT_EQ(CheckValidity(map, nullptr), 1);
        EXPECT_FALSE(map.SelectionIsObject());  // a new map, nothing selected
        EXPECT_EQ(report.find("Warning: Cell"), std::string::npos) << report;
        const std::string ok = "\r\nMap Check Ok.\r\n";
        ASSERT_GE(report.size(), ok.size());
        EXPECT_EQ(report.substr(report.size() - ok.size()), ok);
    }
}

// Two villages per city: the village placement refuses such maps (unless
// the city areas fail before it); the map keeps its land and cities.
TEST(CompleteMap, AFailingStepGivesItsMessageAndKeepsWhatWasMade) {
    CGameMap map = MakeMap({.maxVillages = 48, .villPerCity = 2});
    SeedRandom(1);
    std::string message, report = "untouched";
    int failed = 0;
    EXPECT_EQ(CompleteMap(map, CompleteMapCallbacks{}, &message, &failed, &report), 0);
    ASSERT_TRUE(failed == kCompleteCityAreas || failed == kCompleteVillages) << failed;
    if (failed == kCompleteVillages) {
        EXPECT_EQ(message, "Can't place villages for this map");
    }
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(report, "untouched");
    EXPECT_EQ(map.cityCount, 24);
    EXPECT_EQ(map.CountPassable(), map.RequiredLandCells());
}

}  // namespace
