#include "generate/CompleteMap.h"

#include "compute/AreaCalculator.h"
#include "compute/VillageAreasCommand.h"
#include "generate/LandGenerator.h"
#include "generate/PlaceCities.h"
#include "model/GameMap.h"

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
    // the cities are placed again without the moves.
    const CGameMap land = map;
    const char* error = nullptr;
    for (const bool moveCities : {true, false}) {
        if (!moveCities) map = land;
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
        CAreaCalculator calc(&map);
        if (calc.PlaceVillages(&error, callbacks.villages, callbacks.villagesData)) break;
        if (!moveCities) return fail(error);
    }
    begin(kCompleteVillageAreas);
    {
        CAreaCalculator calc(&map);
        if (!RunVillageAreasCommand(calc, &error, callbacks.villageAreas, callbacks.villageAreasData)) return fail(error);
    }
    begin(kCompleteCheck);
    std::string text;
    const int valid = map.CheckValidity(&text);
    if (report) *report = text;
    if (!valid) return fail(kCompleteCheckFailed);
    *failedStep = 0;
    return 1;
}
