#include "generate/CompleteMap.h"

#include <optional>

#include "compute/AreaCalculator.h"
#include "compute/BalancedAreas.h"
#include "compute/Validity.h"
#include "compute/VillageAreasCommand.h"
#include "generate/LandGenerator.h"
#include "generate/PlaceCities.h"
#include "model/GameMap.h"

namespace {

// Tries of Place Cities with its moves while cells stay cut off or a city is
// walled in (a try costs a second or two at 250 x 250, 2 to 15 s at
// 1000 x 1000).
constexpr int kPlacingTries = 3;

}  // namespace

int CompleteMap(CGameMap& map, const CompleteMapCallbacks& callbacks, std::string* message, int* failedStep,
                std::string* report) {
    std::string ignoredMessage;
    int ignoredStep = 0;
    if (!message) message = &ignoredMessage;
    if (!failedStep) failedStep = &ignoredStep;
    auto begin = [&](int step) {
        *failedStep = step;
        if (callbacks.step) callbacks.step(callbacks.stepData, step);
    };
    auto fail = [&](const char* text) {
        *message = text ? text : "";
        return 0;
    };

    begin(kCompleteLand);
    if (!CLandGenerator(map, nullptr, true).Generate()) return fail("Can't make land in one piece for this map.");

    // The cities, their areas by the balanced method alone (on land in one
    // piece with this many cities the growth seldom leaves every area whole,
    // and its failures cost seconds before the balanced method runs anyway)
    // and the villages. Where the cities' moves towards even shares leave a
    // city walled in by its neighbours, so that its villages find no room,
    // the cities are placed again from another first city, and at last
    // without the moves. Where cells stay cut off from their city, the same
    // tries are made, and the try with the fewest cut-off cells stays.
    const CGameMap land = map;
    std::optional<CGameMap> best;
    int bestDetached = 0;
    const char* error = nullptr;
    for (int attempt = 0; attempt <= kPlacingTries; ++attempt) {
        const bool moveCities = attempt < kPlacingTries;
        if (!moveCities && best) break;  // the villages found room on a try with the moves
        if (attempt > 0) map = land;
        begin(kCompleteCities);
        if (!PlaceCities(map, message, moveCities)) return 0;
        begin(kCompleteCityAreas);
        {
            CAreaCalculator calc(&map);
            if (!RunCityAreasCommand(calc, &error, callbacks.cityAreas, callbacks.cityAreasData,
                                     callbacks.cityAreasPhase, callbacks.cityAreasPhaseData, CityAreasMethod::kBalanced))
                return fail(error);
        }
        begin(kCompleteVillages);
        {
            CAreaCalculator calc(&map);
            if (!calc.PlaceVillages(&error, callbacks.villages, callbacks.villagesData)) {
                if (!moveCities) return fail(error);
                continue;
            }
        }
        const int detached = CountDetachedCells(map);
        if (!best || detached < bestDetached) {
            best = map;
            bestDetached = detached;
        }
        if (bestDetached == 0) break;
    }
    if (best) map = std::move(*best);
    begin(kCompleteVillageAreas);
    {
        CAreaCalculator calc(&map);
        if (!RunVillageAreasCommand(calc, &error, callbacks.villageAreas, callbacks.villageAreasData)) return fail(error);
    }
    begin(kCompleteCheck);
    std::string text;
    const int valid = CheckValidity(map, &text);
    if (report) *report = text;
    if (!valid) return fail(kCompleteCheckFailed);
    // A new map: nothing stays selected from what the computations wrote.
    map.ClearSelection();
    *failedStep = 0;
    return 1;
}
