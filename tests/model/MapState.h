// The whole content of a map as text, for comparing a map with itself
// before and after: header, every record field and every cell. The area
// counts and political colours are caches the map rebuilds, so they are
// left out.
#pragma once

#include <string>

#include "model/GameMap.h"

inline std::string MapState(const CGameMap& m) {
    std::string out;
    auto num = [&out](long long v) {
        out += std::to_string(v);
        out += ' ';
    };
    for (long long v : {m.columns, m.rows, m.left, m.right, m.top, m.bottom, m.villPerCity,
                        m.maxVillages, m.maxCities, m.villageCount, m.cityCount, m.areaPerVill,
                        m.areaPerCity, m.lastEditX, m.lastEditY, m.selectedX, m.selectedY,
                        m.passesUnchecked})
        num(v);
    out += (m.hasName ? "named " : "unnamed ") + m.name + "\n";
    for (const CityRecord& c : m.cities) {
        for (long long v : {c.number, c.extra, static_cast<int16_t>(c.nameLength), c.x, c.y}) num(v);
        out.append(c.name, sizeof c.name);
        for (int16_t p : c.params) num(p);
        out += '\n';
    }
    for (const VillageRecord& v : m.villages) {
        for (long long n : {v.number, v.ownerCity, v.extra, static_cast<int16_t>(v.nameLength), v.x, v.y})
            num(n);
        out.append(v.name, sizeof v.name);
        out += '\n';
    }
    for (const auto& column : m.cells) {
        for (const MapCell& cell : column) {
            num(cell.code);
            num(cell.village);
            num(cell.city);
        }
        out += '\n';
    }
    return out;
}
