// What the painters read from the editor's document: the map, the tileset
// and the mini-map's view options. The editor fills one from its document
// for each paint; the picture export keeps its own copy.
#pragma once

#include <string>

class CGameMap;
class CTileSet;

struct RenderDocument {
    // Not const: asking an object for its area may recount the cached sizes.
    CGameMap* map = nullptr;
    const CTileSet* tileSet = nullptr;
    int politicalView = 0;  // mini-map colours land by owning city
    int showLines = 0;      // mini-map draws the city-village lines
    std::string mapPath;    // the map's own file, if any: an export never writes over it
};
