// The game's rules for a playable map (Check Map Validity) and the smaller
// rule set for city areas alone. Both only read the map; every finding is
// appended to *report as the editor shows it (report may be null).
// 1 when the map passes, 0 when not.
#pragma once

#include <string>

class CGameMap;

int CheckValidity(const CGameMap& map, std::string* report);
// citiesOnly: the two rules on the cities alone.
int CheckCityAreas(const CGameMap& map, std::string* report, int citiesOnly);
