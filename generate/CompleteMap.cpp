#include "generate/CompleteMap.h"

#include "compute/AreaCalculator.h"
#include "compute/Validity.h"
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

    begin(kCompleteCities);
    if (!PlaceCities(map, message)) return 0;

    const char* error = nullptr;
    begin(kCompleteCityAreas);
    {
        CAreaCalculator calc(&map);
        if (!RunCityAreasCommand(calc, &error, callbacks.cityAreas, callbacks.cityAreasData, callbacks.cityAreasPhase,
                                 callbacks.cityAreasPhaseData))
            return fail(error);
    }
    begin(kCompleteVillages);
    {
        CAreaCalculator calc(&map);
        if (!calc.PlaceVillages(&error, callbacks.villages, callbacks.villagesData)) return fail(error);
    }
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
    *failedStep = 0;
    return 1;
}
