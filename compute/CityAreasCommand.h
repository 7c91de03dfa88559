// The Calculate City Areas command's computation, shared by the editor and
// qvn2map: the allocation, then improvement and isolated-cell passes in turn.
#pragma once

#include "compute/AreaCalculator.h"
#include "model/Progress.h"

// The pass about to run, for the progress window's captions.
enum CityAreasPhase {
    kPhaseImprove = 1,          // "Improve area loops" / "Number of cell swaps"
    kPhaseRemoveIsolated = 2,   // "Remove isolated cells" / "Number of cell swaps"
};
typedef void (*CityAreasPhaseCallback)(void* userData, int phase);

constexpr const char* kImproveCaptionUpper = "Improve area loops";
constexpr const char* kRemoveIsolatedCaptionUpper = "Remove isolated cells";
constexpr const char* kSwapsCaptionLower = "Number of cell swaps";

// CalcCityAreas; when it succeeds, up to 11 ImproveCityAreas and 10
// RemoveIsolatedCells alternately, beginning and ending with an improvement
// and stopping once no isolated cell is left. The result is the allocation's
// alone. phase (may be null) is told before each pass.
int RunCityAreasCommand(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                        void* userData, CityAreasPhaseCallback phase = nullptr,
                        void* phaseData = nullptr);
