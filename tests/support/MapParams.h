// A map's shape and rule parameters by name, in place of the model's
// nine-integer constructor: MakeMap({.columns = 10, .rows = 10, .maxCities = 3}).
// The defaults are those of the start-up map.
#pragma once

#include <memory>
#include <optional>

#include "model/GameMap.h"

struct MapParams {
    // Unset: 60 x 40 for MakeMap, the drawing's size for DrawMap.
    std::optional<int> columns = std::nullopt;
    std::optional<int> rows = std::nullopt;
    // Unset: centred, -(columns / 2) and -(rows / 2).
    std::optional<int> left = std::nullopt;
    std::optional<int> bottom = std::nullopt;
    int maxCities = 24;
    int maxVillages = 72;
    int villPerCity = 3;
    int areaPerCity = 21;
    int areaPerVill = 10;
};

// Inline, so that the benchmarks that borrow the tests' generated maps need
// nothing but this header.
inline CGameMap MakeMap(const MapParams& p = {}) {
    const int columns = p.columns.value_or(60), rows = p.rows.value_or(40);
    return CGameMap(columns, rows, p.left.value_or(-(columns / 2)), p.bottom.value_or(-(rows / 2)), p.maxCities,
                    p.maxVillages, p.villPerCity, p.areaPerCity, p.areaPerVill);
}

inline std::unique_ptr<CGameMap> NewMap(const MapParams& p = {}) { return std::make_unique<CGameMap>(MakeMap(p)); }
