// The maps' parameters by name live in the model (model/MapParams.h), shared
// with the benchmarks and the fuzz targets; this name stays for the tests
// that include it from here.
#pragma once

#include "model/MapParams.h"
