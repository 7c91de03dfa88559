// The sizes a map may take: what every reader accepts, so that each map the
// editor makes or resizes can be saved and opened again, and the checks
// that the New Map and Change Map Properties commands (in the editor and in
// qvn2map) share.
#pragma once

#include <string>

constexpr int kMaxMapSide = 4096;       // columns or rows, the border included
constexpr int kMaxMapCities = 1000;     // table sizes
constexpr int kMaxMapVillages = 3000;

// The stored grid and the tables fit the limits above.
bool MapSizeFits(long long columns, long long rows, long long maxCities, long long maxVillages);

// The commands' checks after their fields' own ranges, in their order: the
// villages match the cities, the playable area holds every city's and
// village's area, and the grid fits the limits. `columns` and `rows` count
// the stored grid with its border. The message of the first check that
// fails, or an empty text.
std::string CheckMapShape(long long columns, long long rows, long long cities, long long villages,
                          long long villPerCity, long long areaPerCity, long long areaPerVill);

extern const char* const kMapTooLargeMessage;
