// A map's shape and rule parameters by name, in place of the model's
// nine-integer constructor: MakeMap({.columns = 10, .rows = 10, .maxCities = 3}).
// The defaults are those of the start-up map. The tests, the benchmarks and
// the fuzz targets all make their maps through it.
#pragma once

#include <limits>
#include <memory>

#include "model/EditorRules.h"
#include "model/GameMap.h"

struct MapParams {
    // Marks a shape field left to its default (no map has that size or bound).
    static constexpr int kUnset = std::numeric_limits<int>::min();
    // Unset: 60 x 40 (the tests' DrawMap takes its drawing's size).
    int columns = kUnset;
    int rows = kUnset;
    // Unset: centred, -(columns / 2) and -(rows / 2).
    int left = kUnset;
    int bottom = kUnset;
    int maxCities = 24;
    int maxVillages = 72;
    int villPerCity = 3;
    int areaPerCity = kGameAreaPerCity;
    int areaPerVill = kGameAreaPerVill;
};

CGameMap MakeMap(const MapParams& p = {});
std::unique_ptr<CGameMap> NewMap(const MapParams& p = {});
