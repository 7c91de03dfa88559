#include "generate/CompleteMap.h"

#include <optional>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/ConnectivityCheck.h"
#include "compute/VillageAreasCommand.h"
#include "generate/LandGenerator.h"
#include "generate/PlaceCities.h"
#include "model/GameMap.h"

namespace {

// The cities whose area, as far as it hangs together with the city, cannot
// hold the city's central part and its villages: their neighbours wall
// them in, and Place Villages would fail on them.
std::vector<int> WalledInCities(const CGameMap& map) {
    CConnectivityCheck check(map);
    if (!check.CheckConnected()) return {};
    check.MarkConnectedCells();
    std::vector<int> connected(static_cast<size_t>(map.maxCities) + 1, 0);
    for (int x = map.left + 1; x < map.right; ++x)
        for (int y = map.bottom + 1; y < map.top; ++y) {
            const int c = map.GetOwnerCity(x, y);
            if (c > 0 && c <= map.maxCities && map.IsPassable(x, y) && !check.IsDetachedCell(x - map.left, map.top - y))
                ++connected[static_cast<size_t>(c)];
        }
    std::vector<int> walled;
    for (int c = 1; c <= map.maxCities; ++c) {
        int x, y;
        if (map.GetCityPos(c, &x, &y) && connected[static_cast<size_t>(c)] < map.areaPerCity + map.villPerCity)
            walled.push_back(c);
    }
    return walled;
}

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

    // The cities, and their areas by the balanced method alone: on land in
    // one piece with this many cities the growth seldom leaves every area
    // whole, and its failures cost seconds before the balanced method runs
    // anyway. Where the cities' moves towards even shares leave some city
    // walled in by its neighbours (Place Villages would fail on it), the
    // cities are placed again without the moves, and the try with fewer
    // walled-in cities stays.
    const CGameMap land = map;
    std::optional<CGameMap> moved;  // the first try, while the second runs
    size_t movedWalled = 0;
    const char* error = nullptr;
    for (const bool moveCities : {true, false}) {
        if (!moveCities) {
            moved = std::move(map);
            map = land;
        }
        begin(kCompleteCities);
        int ok = PlaceCities(map, message, moveCities);
        if (ok) {
            begin(kCompleteCityAreas);
            CAreaCalculator calc(&map);
            ok = RunCityAreasCommand(calc, &error, callbacks.cityAreas, callbacks.cityAreasData,
                                     callbacks.cityAreasPhase, callbacks.cityAreasPhaseData, CityAreasMethod::kBalanced);
            if (!ok) *message = error ? error : "";
        }
        if (!ok && !moved) return 0;
        const size_t walled = ok ? WalledInCities(map).size() : 0;
        if (ok && walled == 0) break;
        if (moved) {
            if (!ok || walled >= movedWalled) {
                map = std::move(*moved);
                message->clear();
            }
            break;
        }
        movedWalled = walled;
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
    const int valid = map.CheckValidity(&text);
    if (report) *report = text;
    if (!valid) return fail(kCompleteCheckFailed);
    *failedStep = 0;
    return 1;
}
