// The editor's own map file (".qv2"): the reader. The writer is
// CGameMap::SaveToFile (model/GameMap.h), implemented in files/MapFile.cpp.
#pragma once

#include <memory>
#include <string>

class CGameMap;

// Reads the map file at `path`. Returns the new map, or null after a failure
// whose message (if it has one) has been shown through ShowMessage().
std::unique_ptr<CGameMap> LoadFromFile(const std::string& path);
