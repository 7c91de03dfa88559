// A finished map in one action: land in one piece, the cities placed, the
// three computations as their commands run them, and the validity check.
// The editor's New Map dialog and qvn2map's `new --complete` both call it.
#pragma once

#include <string>

#include "compute/CityAreasCommand.h"
#include "model/Progress.h"

class CGameMap;

enum CompleteMapStep {
    kCompleteLand = 1,        // random land in one piece
    kCompleteCities = 2,      // Place Cities
    kCompleteCityAreas = 3,   // the Calculate City Areas command
    kCompleteVillages = 4,    // Place Villages
    kCompleteVillageAreas = 5,// Calculate Village Areas
    kCompleteCheck = 6,       // Check Map Validity
};

// What the caller hears while the map is made; every member may be null.
// The progress callbacks are those the three commands take, with their
// meanings.
struct CompleteMapCallbacks {
    void (*step)(void* userData, int step) = nullptr;  // before each step
    void* stepData = nullptr;
    ProgressCallback cityAreas = nullptr;
    void* cityAreasData = nullptr;
    CityAreasPhaseCallback cityAreasPhase = nullptr;
    void* cityAreasPhaseData = nullptr;
    ProgressCallback villages = nullptr;
    void* villagesData = nullptr;
    ProgressCallback villageAreas = nullptr;
    void* villageAreasData = nullptr;
};

// map: a new map as the New Map command makes it (all Land, no objects).
// 1 when the map ends valid ("Map Check Ok."); 0 when a step fails, with its
// message in *message and *failedStep set. The map keeps what the steps
// before the failure made. report (may be null) receives the check's report
// when the steps before it succeeded. The random numbers drawn follow the
// program's generator, so a seed gives the same map.
int CompleteMap(CGameMap& map, const CompleteMapCallbacks& callbacks, std::string* message, int* failedStep,
                std::string* report);

// The message of a map whose steps all succeeded but whose check failed.
constexpr const char* kCompleteCheckFailed = "The finished map does not pass the validity check.";
