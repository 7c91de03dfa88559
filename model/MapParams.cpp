/*
 * Builds maps from named parameters, filling in the shape fields left unset.
 */
#include "model/MapParams.h"

CGameMap MakeMap(const MapParams& p) {
    auto orElse = [](int value, int fallback) { return value == MapParams::kUnset ? fallback : value; };
    const int columns = orElse(p.columns, 60), rows = orElse(p.rows, 40);
    // Halves are truncated, so 60 and 61 columns both start at -30.
    return CGameMap(columns, rows, orElse(p.left, -(columns / 2)), orElse(p.bottom, -(rows / 2)), p.maxCities,
                    p.maxVillages, p.villPerCity, p.areaPerCity, p.areaPerVill);
}

std::unique_ptr<CGameMap> NewMap(const MapParams& p) { return std::make_unique<CGameMap>(MakeMap(p)); }
