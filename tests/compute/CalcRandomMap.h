// Random terrain for the calculator's comparisons with plain reference
// searches: land with sea, forest, mountains and passes, and `cities` cities
// (then `villages` villages) on distinct Land cells.
#pragma once

#include <cstdint>
#include <memory>

#include "model/GameMap.h"
#include "support/MapParams.h"

// The same arguments give the same map. Columns and rows must exceed 2, or the modulo in next
// would divide by zero.
inline std::unique_ptr<CGameMap> RandomMap(uint32_t seed, int columns, int rows, int cities,
                                           int villages, int blockedPercent) {
    auto m = NewMap({.columns = columns, .rows = rows, .maxCities = cities, .maxVillages = villages});
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out.
        return (state >> 8) % n;
    };
    static const int blocked[] = {kSea, kMountain, kPassNWSE, kNoLand};
    static const int open[] = {kLand, kLand, kForest, kDesert, kSwamp, kPassNWSEOpen};
    for (int x = m->left + 1; x < m->right; ++x) {
        for (int y = m->bottom + 1; y < m->top; ++y) {
            const bool block = static_cast<int>(next(100)) < blockedPercent;
            m->CellAt(x, y).code = block ? blocked[next(4)] : open[next(6)];
        }
    }
    // The cap on tries ends the loop when Land runs out; the map then holds fewer objects,
    // villages missing first.
    for (int placed = 0, tries = 0; placed < cities + villages && tries < 100000; ++tries) {
        const int x = m->left + 1 + static_cast<int>(next(columns - 2));
        const int y = m->bottom + 1 + static_cast<int>(next(rows - 2));
        MapCell& cell = m->CellAt(x, y);
        // Placing an object overwrites the Land code, so this test also keeps two objects off one
        // cell.
        if (cell.code != kLand) continue;
        if (placed < cities) {
            cell.code = kCity;
            cell.city = m->AddCity(x, y);
        } else {
            cell.code = kVillage;
            cell.village = m->AddVillage(x, y);
        }
        ++placed;
    }
    return m;
}
