// The Calculate Village Areas command's computation, shared by the editor
// and qvn2map: the village area computation, and where it cannot divide a
// city's area (parts of it cut off from the city), a plain division of that
// city's cells among its centre and villages, exact in every count.
#pragma once

#include "compute/AreaCalculator.h"
#include "model/Progress.h"

// Divides city c's cells among its central part (areaPerCity cells, its own
// cell among them) and its villages (areaPerVill each): grown from each
// object over the city's cells, nearest first, each part stopping at its
// size; cells that no growth reached go to the parts still short, nearest
// first. 0, changing nothing, when the city's area does not hold exactly its
// parts' cells.
int DivideCityArea(CAreaCalculator& calc, int c);

// CVillageAreas::Compute with DivideCityArea for the cities it cannot compute
// (plain: the computation alone).
int RunVillageAreasCommand(CAreaCalculator& calc, const char** error, ProgressCallback progress, void* userData,
                           bool plain = false);
