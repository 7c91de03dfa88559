// The City Statistics and Village Statistics commands as the editor and the
// command-line tool show them. The reports themselves are members of
// CAreaCalculator (CityStatistics, VillageStatistics).
#pragma once

#include <string>

class CGameMap;

// Builds a calculator over the map and runs the report. 1: *shown holds the
// report. 0: *shown holds "Error in city statistics calculation\r\n" (or the
// village one) followed by what the report left in its text.
int CityStatisticsReport(CGameMap& map, std::string* shown);
int VillageStatisticsReport(CGameMap& map, std::string* shown);
