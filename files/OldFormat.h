// Import of the game's old set of five data files (geo.dta, city.dta,
// village.dta, cityarea.dta, villarea.dta).
#pragma once

#include <memory>
#include <string>

class CGameMap;

// `directory` ends in a separator; the five file names are appended to it.
// Returns the new map, or null after a failure whose message (if it has one)
// has been shown through ShowMessage().
std::unique_ptr<CGameMap> ImportOldFormat(const std::string& directory);
