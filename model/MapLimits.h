// The sizes a map may take: what every reader accepts, so that each map the
// editor makes or resizes can be saved and opened again. The commands'
// checks built on them are in EditorRules.h.
#pragma once

constexpr int kMaxMapSide = 4096;       // columns or rows, the border included
constexpr int kMaxMapCities = 1000;     // table sizes
constexpr int kMaxMapVillages = 3000;

// The stored grid and the tables fit the limits above.
bool MapSizeFits(long long columns, long long rows, long long maxCities, long long maxVillages);
