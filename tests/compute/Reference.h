// Plain versions of the dominion computations, written step by step over the
// whole grid with the calculator's own spreads and list operations. The
// computations must leave the map, the result and the progress reports
// exactly as these do.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "compute/AreaCalculator.h"

namespace reference {

int CalcCityAreas(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                  void* userData);
int ImproveCityAreas(CAreaCalculator& calc, ProgressCallback progress, void* userData);
int RemoveIsolatedCells(CAreaCalculator& calc, ProgressCallback progress, void* userData);
int RunCityAreasCommand(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                        void* userData);

int PlaceVillages(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                  void* userData);

int CalcVillageAreas(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                     void* userData);

}  // namespace reference

// Every progress report of a run, in order.
struct ProgressLog {
    std::vector<std::pair<int, int>> calls;
    static void Record(void* self, int first, int second) {
        static_cast<ProgressLog*>(self)->calls.push_back({first, second});
    }
};

// The map's terrain, ownership and object tables as one text, for comparing
// two runs.
inline std::string MapState(const CGameMap& m) {
    std::string out;
    out.reserve(static_cast<size_t>(m.columns) * m.rows * 6);
    for (int x = m.left; x <= m.right; ++x) {
        for (int y = m.bottom; y <= m.top; ++y) {
            const MapCell& c = m.CellAt(x, y);
            out += std::to_string(c.code) + ':' + std::to_string(c.city) + ':' +
                   std::to_string(c.village) + ' ';
        }
        out += '\n';
    }
    out += "cities " + std::to_string(m.cityCount) + " villages " + std::to_string(m.villageCount) + '\n';
    for (size_t i = 1; i < m.cities.size(); ++i) {
        const CityRecord& r = m.cities[i];
        out += "c" + std::to_string(r.number) + ' ' + std::to_string(r.x) + ',' + std::to_string(r.y) + '\n';
    }
    for (size_t i = 1; i < m.villages.size(); ++i) {
        const VillageRecord& r = m.villages[i];
        out += "v" + std::to_string(r.number) + ' ' + std::to_string(r.ownerCity) + ' ' +
               std::to_string(r.x) + ',' + std::to_string(r.y) + ' ' +
               std::string(r.name, r.nameLength) + '\n';
    }
    return out;
}
