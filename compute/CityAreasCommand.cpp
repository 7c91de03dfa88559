#include "compute/CityAreasCommand.h"

int RunCityAreasCommand(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                        void* userData, CityAreasPhaseCallback phase, void* phaseData) {
    const int ok = calc.CalcCityAreas(error, progress, userData);
    if (!ok) return 0;
    for (int i = 0;;) {
        if (phase) phase(phaseData, kPhaseImprove);
        calc.ImproveCityAreas(progress, userData);
        if (++i > 10) break;
        if (phase) phase(phaseData, kPhaseRemoveIsolated);
        if (calc.RemoveIsolatedCells(progress, userData)) break;
    }
    return ok;
}
