/*
 * Assigns land cells to cities by growth, by the balanced method, or by trying the first and
 * falling back on the second. The growth writes its areas straight into the map, while the
 * balanced object holds its result until WriteToMap. In auto mode both results can therefore exist
 * at once and be compared by their cut-off cells before one is chosen. Counts and distances of the
 * growth must be read before the map is restored.
 */
#include "compute/CityAreasCommand.h"

#include <algorithm>
#include <new>
#include <vector>

#include "compute/BalancedAreas.h"
#include "compute/CityAreasMessages.h"
#include "compute/Improve.h"
#include "compute/OutOfMemory.h"

int CityAreasRetryBudget(int cities) {
    if (cities < 1) return 0;
    // The product is formed in double, so a large city count cannot overflow int. 100 cities give
    // 12000; from 1096 cities on the quotient is below 100 and the lower bound applies.
    const double budget = 1.2e8 / (static_cast<double>(cities) * cities);
    return static_cast<int>(std::clamp(budget, 100.0, 1e9));
}

int RunGrowthCityAreas(CAreaCalculator& calc, const char** error, ProgressCallback progress, void* userData,
                       CityAreasPhaseCallback phase, void* phaseData, int retryBudget) {
    const int ok = calc.CalcCityAreas(error, progress, userData, retryBudget);
    if (!ok) return 0;
    CCityAreaImprovement improvement(calc);
    for (int i = 0;;) {
        if (phase) phase(phaseData, kPhaseImprove);
        improvement.ImproveCityAreas(progress, userData);
        // Leaves after the eleventh improvement, before another removal could start; a nonzero
        // result from the removal pass ends the loop earlier.
        if (++i > 10) break;
        if (phase) phase(phaseData, kPhaseRemoveIsolated);
        if (improvement.RemoveIsolatedCells(progress, userData)) break;
    }
    return ok;
}

namespace {

// The ownership that the growth may overwrite, so that the balanced areas
// start from the map as the command found it. The growth and its passes
// write cells only through AssignCell, which changes passable cells alone:
// those are kept, not the whole grid (on a map that is mostly sea a copy of
// every cell would be a second map).
struct OwnershipSnapshot {
    std::vector<int32_t> index;  // storage indices of the passable cells
    std::vector<MapCell> kept;
    std::vector<VillageRecord> villages;
    int32_t selectedX = 0, selectedY = 0;

    explicit OwnershipSnapshot(const CGameMap& map)
        : villages(map.villages), selectedX(map.selectedX), selectedY(map.selectedY) {
        for (int32_t column = 0; column < map.columns; ++column) {
            const std::vector<MapCell>& cells = map.cells[column];
            for (int32_t row = 0; row < map.rows; ++row) {
                if (!CGameMap::IsPassableCode(cells[row].code)) continue;
                index.push_back(column * map.rows + row);
                kept.push_back(cells[row]);
            }
        }
    }
    void Restore(CGameMap& map) const {
        // Undoes column * rows + row: with 100 rows, index 307 is column 3, row 7. This holds only
        // while the map keeps the dimensions it had when the snapshot was taken.
        for (size_t k = 0; k < index.size(); ++k) map.cells[index[k] / map.rows][index[k] % map.rows] = kept[k];
        map.villages = villages;
        map.selectedX = selectedX;
        map.selectedY = selectedY;
        // Ownership has just changed, so area counts taken from the growth's cells must not be
        // reused.
        map.areaCountsValid = 0;
    }
};

int RunBalanced(const char** error, ProgressCallback progress, void* userData,
                CityAreasPhaseCallback phase, void* phaseData, CBalancedCityAreas& balanced) {
    if (phase) phase(phaseData, kPhaseBalance);
    return balanced.Compute(error, progress, userData);
}

}  // namespace

int RunCityAreasCommand(CAreaCalculator& calc, const char** error, ProgressCallback progress, void* userData,
                        CityAreasPhaseCallback phase, void* phaseData, CityAreasMethod method,
                        CityAreasOutcome* outcome) {
    CityAreasOutcome local;
    CityAreasOutcome& out = outcome ? *outcome : local;
    // Clears values left from an earlier run if the caller reuses its outcome.
    out = CityAreasOutcome{};
    CGameMap& map = *calc.map;
    if (method == CityAreasMethod::kGrowth) {
        out.growthOk = RunGrowthCityAreas(calc, error, progress, userData, phase, phaseData, 0);
        return out.growthOk;
    }
    CBalancedCityAreas balanced(calc);
    if (method == CityAreasMethod::kBalanced) {
        out.balancedRan = 1;
        out.balancedOk = RunBalanced(error, progress, userData, phase, phaseData, balanced);
        if (!out.balancedOk) return 0;
        balanced.WriteToMap();
        out.balancedKept = 1;
        out.optimumDistance = balanced.Report().optimumDistance;
        out.balancedDetached = balanced.Report().detachedCells;
        return 1;
    }

    return GuardMemory(error, kInternal, [&] {
        const OwnershipSnapshot before(map);
        // Kept local so that a failed growth leaves no message behind when the balanced method
        // then succeeds.
        const char* growthError = nullptr;
        out.growthOk = RunGrowthCityAreas(calc, &growthError, progress, userData, phase, phaseData,
                                          CityAreasRetryBudget(map.maxCities));
        if (out.growthOk) {
            out.growthDetached = CountDetachedCells(map);
            if (out.growthDetached == 0) return 1;
        }
        out.balancedRan = 1;
        const char* balancedError = nullptr;
        out.balancedOk = RunBalanced(&balancedError, progress, userData, phase, phaseData, balanced);
        if (out.balancedOk) {
            out.optimumDistance = balanced.Report().optimumDistance;
            out.balancedDetached = balanced.Report().detachedCells;
            // The map still holds the growth's areas here; after Restore this distance could no
            // longer be measured.
            if (out.growthOk) out.growthDistance = TotalAreaDistance(map);
        }
        // A failed growth leaves growthDetached at -1, which no count can be below, so growthOk
        // has to be tested first. With 5 cells cut off by the growth, the balanced areas need 4 or
        // fewer.
        const bool keep = out.balancedOk && (!out.growthOk || out.balancedDetached < out.growthDetached);
        if (!keep) {
            if (!out.growthOk && error) *error = growthError;
            return out.growthOk;
        }
        before.Restore(map);
        balanced.WriteToMap();
        out.balancedKept = 1;
        return 1;
    });
}
