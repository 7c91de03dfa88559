// The Calculate City Areas command's computation, shared by the editor and
// qvn2map: the growth (the allocation, then improvement and isolated-cell
// passes in turn) and, where the growth fails or leaves cells cut off from
// their city, the balanced method (compute/BalancedAreas.h).
#pragma once

#include <cstdint>

#include "compute/AreaCalculator.h"
#include "model/Progress.h"

// The pass about to run, for the progress window's captions.
enum CityAreasPhase {
    kPhaseImprove = 1,          // "Improve area loops" / "Number of cell swaps"
    kPhaseRemoveIsolated = 2,   // "Remove isolated cells" / "Number of cell swaps"
    kPhaseBalance = 3,          // "Balancing city areas" / "Rounds"
};
typedef void (*CityAreasPhaseCallback)(void* userData, int phase);

constexpr const char* kImproveCaptionUpper = "Improve area loops";
constexpr const char* kRemoveIsolatedCaptionUpper = "Remove isolated cells";
constexpr const char* kSwapsCaptionLower = "Number of cell swaps";
constexpr const char* kBalanceCaptionUpper = "Balancing city areas";
constexpr const char* kBalanceCaptionLower = "Rounds";

enum class CityAreasMethod {
    kAuto,      // the growth within its retry budget, then the balanced method where needed
    kGrowth,    // the growth alone, without a budget
    kBalanced,  // the balanced method alone
};

// The growth's retry budget in auto mode: 1.2e8 / cities^2, at least 100.
// Every measured success of the growth (at most 729 retries with 24 cities,
// 9143 with 100) lies within it, and on large maps, where the growth never
// succeeded in the measurements, it gives up in about a second instead of
// after minutes.
int CityAreasRetryBudget(int cities);

// What the command did besides its result, for the benchmarks and tests.
struct CityAreasOutcome {
    int growthOk = 0;           // the growth succeeded
    int growthDetached = -1;    // cells it left cut off (-1: not measured)
    int balancedRan = 0;
    int balancedOk = 0;
    int balancedKept = 0;       // the balanced areas are the result
    int64_t optimumDistance = 0;    // the balanced method's transportation optimum
    int64_t growthDistance = -1;    // TotalAreaDistance of the growth's areas, where both ran
    int balancedDetached = -1;
};

// The allocation (CCityAreaAllocation, with a retry budget when
// retryBudget > 0); when it succeeds,
// up to 11 ImproveCityAreas and 10 RemoveIsolatedCells alternately,
// beginning and ending with an improvement and stopping once no isolated
// cell is left. The result is the allocation's alone. phase (may be null)
// is told before each pass.
int RunGrowthCityAreas(CAreaCalculator& calc, const char** error, ProgressCallback progress, void* userData,
                       CityAreasPhaseCallback phase = nullptr, void* phaseData = nullptr, int retryBudget = 0);

// The command. Auto: the growth's result stays, exactly, when it succeeds
// and leaves no cell cut off from its city; otherwise the balanced areas
// replace it when the balanced method succeeds with fewer cut-off cells
// (on a tie the growth's result stays). The failure message is the growth's
// when neither succeeds. calc is built over the map by the caller.
int RunCityAreasCommand(CAreaCalculator& calc, const char** error, ProgressCallback progress, void* userData,
                        CityAreasPhaseCallback phase = nullptr, void* phaseData = nullptr,
                        CityAreasMethod method = CityAreasMethod::kAuto, CityAreasOutcome* outcome = nullptr);
