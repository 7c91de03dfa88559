// Plain versions of the dominion computations, written step by step over the
// whole grid with the calculator's own spreads and list operations. The
// computations must leave the map, the result and the progress reports
// exactly as these do.
#pragma once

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
