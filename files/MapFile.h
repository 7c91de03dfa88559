// The editor's own map file (".qv2"): the reader and the writer.
#pragma once

#include <memory>
#include <string>

class CGameMap;

// Reads the map file at `path`. Returns the new map, or null after a failure
// whose message (if it has one) has been shown through ShowMessage().
std::unique_ptr<CGameMap> LoadFromFile(const std::string& path);

// Writes the map to `path` (after compacting its tables); placedOnly writes
// only the city and village lines in use up to the counts. The file takes
// the old one's place only when every write succeeded. 1 on success; 0 after
// a failure whose message has been shown through ShowMessage().
int SaveToFile(CGameMap& map, const std::string& path, int placedOnly);
