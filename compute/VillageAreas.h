// The Calculate Village Areas computation: every city area divided among
// the city's central part and its villages, by the allocation's growth
// applied to one city's sub-areas, then border swaps between them
// (VillageAreas.cpp).
#pragma once

#include <memory>

#include "compute/AreaCalculator.h"
#include "model/Progress.h"

class CVillageAreas {
public:
    explicit CVillageAreas(CAreaCalculator& calc);
    ~CVillageAreas();
    CVillageAreas(const CVillageAreas&) = delete;
    CVillageAreas& operator=(const CVillageAreas&) = delete;

    // 1 when every city's area was divided; otherwise 0 and the failure
    // message in *error (a city's message lives in calc.errorText).
    // fallback (may be null): called for a city whose village areas the
    // computation cannot find; 1 when it divided that city's area itself.
    // With a fallback a city's radius search also gives up after
    // kVillageRoundBudget rounds.
    int Compute(const char** error, ProgressCallback progress, void* userData,
                CAreaCalculator::VillageAreasFallback fallback = nullptr);

private:
    struct Scratch;  // the cities' cells and the per-city searches, made by the first run

    int Run(const char** error, ProgressCallback progress, void* userData,
            CAreaCalculator::VillageAreasFallback fallback);

    CAreaCalculator& calc;
    std::unique_ptr<Scratch> scratch;
};
