// The City Areas command's allocation: every city grows from its own cell
// over the cells whose candidate lists name it, pass after pass, with forced
// cells, restarts and a growing spread radius (CityAreaAllocation.cpp). On
// success the calculator keeps the lists and finalRadius that the
// improvement passes (compute/Improve.h) start from.
#pragma once

#include <memory>

#include "compute/AreaCalculator.h"
#include "model/Progress.h"

class CCityAreaAllocation {
public:
    explicit CCityAreaAllocation(CAreaCalculator& calc);
    ~CCityAreaAllocation();
    CCityAreaAllocation(const CCityAreaAllocation&) = delete;
    CCityAreaAllocation& operator=(const CCityAreaAllocation&) = delete;

    // 1 when every city holds its quota; otherwise 0 and one of the City
    // Areas messages in *error. retryBudget > 0: fail with "Can't calculate
    // city areas for this map" once the retry count passes it.
    int Compute(const char** error, ProgressCallback progress, void* userData, int retryBudget = 0);

private:
    struct Scratch;  // the growth's tables, made by the first run

    int Run(const char** error, ProgressCallback progress, void* userData, int retryBudget);

    CAreaCalculator& calc;
    std::unique_ptr<Scratch> scratch;
};
