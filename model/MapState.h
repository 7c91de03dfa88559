// One description of a map's state as text: what `qvn2map dump` prints,
// what the tests compare before and after an edit, and what the editor
// hashes to tell whether a computation changed its copy of the map.
//
// The text is deterministic (the same map gives the same bytes on every
// run and platform) and has LF line ends. The area counts, the political
// colours and their validity flag are caches the map rebuilds, so no
// detail describes them.
#pragma once

#include <cstdint>
#include <string>

class CGameMap;

enum class MapStateDetail {
    // The model dump, in this order:
    //   name NAME
    //   bounds LEFT RIGHT BOTTOM TOP
    //   params MAXCITIES MAXVILLAGES VILLPERCITY AREAPERCITY AREAPERVILL
    //   counts CITYCOUNT VILLAGECOUNT
    //   selected SELECTEDX SELECTEDY
    //   city I EXTRA X Y NAME               (each entry in use, I ascending)
    //   village I OWNER EXTRA X Y NAME      (each entry in use, I ascending)
    //   row Y CODE:CITY:VILLAGE ...         (Y from TOP down, x = LEFT..RIGHT)
    kDump,
    // The dump followed by everything else a copy of the map carries:
    //   size COLUMNS ROWS
    //   named 0|1
    //   last-edit X Y
    //   passes-unchecked N
    //   city-entry I NUMBER EXTRA NAMELENGTH X Y P0 .. P16 NAMEBYTES
    //   village-entry I NUMBER OWNER EXTRA NAMELENGTH X Y NAMEBYTES
    // with one entry line for every table entry, free ones and [0] too, and
    // the 30 stored name bytes in hex (what lies past the name's length is
    // kept by the file and so is part of the state).
    kComplete,
};

std::string DescribeMapState(const CGameMap& map, MapStateDetail detail = MapStateDetail::kComplete);

// A 64-bit hash (FNV's, eight bytes a step) of the complete description:
// equal maps give equal fingerprints, and a change to any described field
// changes it but for a collision.
uint64_t MapStateFingerprint(const CGameMap& map);
