// The Place Villages command: three villages in every city area, on the
// triple of the area's cells that leaves the area nearest to its four
// centres (VillagePlacement.cpp). The old villages go first; the city areas
// must hold their quotas.
#pragma once

#include <memory>

#include "compute/AreaCalculator.h"
#include "model/Progress.h"

class CVillagePlacement {
public:
    explicit CVillagePlacement(CAreaCalculator& calc);
    ~CVillagePlacement();
    CVillagePlacement(const CVillagePlacement&) = delete;
    CVillagePlacement& operator=(const CVillagePlacement&) = delete;

    // 1 when every city got its villages; otherwise 0 and the failure
    // message in *error. progress(userData, percent of the cities, percent
    // of the city's triples).
    int Place(const char** error, ProgressCallback progress, void* userData);

private:
    struct Scratch;  // the cities' cells and the searches, made by the first run

    int Run(const char** error, ProgressCallback progress, void* userData);

    CAreaCalculator& calc;
    std::unique_ptr<Scratch> scratch;
};
