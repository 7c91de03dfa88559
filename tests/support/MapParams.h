// A map's shape and rule parameters by name, in place of the model's
// nine-integer constructor: MakeMap({.columns = 10, .rows = 10, .maxCities = 3}).
// The defaults are those of the start-up map.
#pragma once

#include <limits>
#include <memory>

#include "model/GameMap.h"

struct MapParams {
    // Marks a shape field left to its default (no map has that size or bound).
    static constexpr int kUnset = std::numeric_limits<int>::min();
    // Unset: 60 x 40 for MakeMap, the drawing's size for DrawMap.
    int columns = kUnset;
    int rows = kUnset;
    // Unset: centred, -(columns / 2) and -(rows / 2).
    int left = kUnset;
    int bottom = kUnset;
    int maxCities = 24;
    int maxVillages = 72;
    int villPerCity = 3;
    int areaPerCity = 21;
    int areaPerVill = 10;
};

// Inline, so that the benchmarks that borrow the tests' generated maps need
// nothing but this header.
inline CGameMap MakeMap(const MapParams& p = {}) {
    auto orElse = [](int value, int fallback) { return value == MapParams::kUnset ? fallback : value; };
    const int columns = orElse(p.columns, 60), rows = orElse(p.rows, 40);
    return CGameMap(columns, rows, orElse(p.left, -(columns / 2)), orElse(p.bottom, -(rows / 2)), p.maxCities,
                    p.maxVillages, p.villPerCity, p.areaPerCity, p.areaPerVill);
}

inline std::unique_ptr<CGameMap> NewMap(const MapParams& p = {}) { return std::make_unique<CGameMap>(MakeMap(p)); }
