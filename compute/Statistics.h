// The City Statistics and Village Statistics reports, and the commands as
// the editor and the command-line tool show them.
#pragma once

#include <string>

class CAreaCalculator;
class CGameMap;

// Append the report to *text; 0 on failure (text may hold a message).
int CityStatistics(CAreaCalculator& calc, std::string* text);
int VillageStatistics(CAreaCalculator& calc, std::string* text);

// Builds a calculator over the map and runs the report. 1: *shown holds the
// report. 0: *shown holds "Error in city statistics calculation\r\n" (or the
// village one) followed by what the report left in its text.
int CityStatisticsReport(CGameMap& map, std::string* shown);
int VillageStatisticsReport(CGameMap& map, std::string* shown);
