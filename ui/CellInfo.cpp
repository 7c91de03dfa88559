/*
 * Turns a cell's map data into display text: one function picks the terrain word, and the other
 * uses it for cells without a city or village, then adds coordinates and owners.
 */
#include "ui/CellInfo.h"

#include "model/GameMap.h"

QString CellTypeName(const CGameMap& map, int x, int y) {
    // CodeAt is asked only about cells inside the map; the 0 used outside never reaches the
    // switch, because such cells return by the "No Land" test at the latest.
    const int code = map.IsInside(x, y) ? map.CodeAt(x, y) : 0;
    if (map.IsLand(x, y))
        return QStringLiteral("Land");
    if (map.IsSea(x, y))
        return QStringLiteral("Sea");
    if (!map.IsInside(x, y) || map.IsNoLand(x, y))
        return QStringLiteral("No Land");
    switch (TerrainClass(code)) {
    case kDesert:
        return QStringLiteral("Desert");
    case kSwamp:
        return QStringLiteral("Swamp");
    case kForest:
        return QStringLiteral("Forest");
    case kMountain:
        // Passes share the mountain class, so the inclusive code range tells them apart.
        return code >= kPassNWSE && code <= kPassNESWOpen ? QStringLiteral("Mountain Pass")
                                                          : QStringLiteral("Mountain");
    default:
        return QStringLiteral("No Land");
    }
}

QString DescribeCell(const CGameMap& map, int x, int y) {
    QString kind;
    if (map.IsCity(x, y))
        kind = QStringLiteral("City %1").arg(map.FindCityAt(x, y));
    else if (map.IsVillage(x, y))
        kind = QStringLiteral("Village %1").arg(map.FindVillageAt(x, y));
    else
        kind = CellTypeName(map, x, y);
    int city = 0;
    int village = 0;
    QString owner;
    if (map.IsInside(x, y) && !map.IsObject(x, y) && map.GetOwners(x, y, &city, &village)) {
        if (city > 0)
            owner = QStringLiteral("City %1").arg(city);
        // With city 0 and village 9 this gives "Village 9", without a leading comma.
        if (village > 0)
            owner += (owner.isEmpty() ? QString() : QStringLiteral(", ")) +
                     QStringLiteral("Village %1").arg(village);
    }
    // Also reached when GetOwners succeeds but leaves both numbers at 0.
    if (owner.isEmpty() && map.IsPassable(x, y) && !map.IsObject(x, y))
        owner = QStringLiteral("unclaimed");
    return QStringLiteral("%1, %2  %3%4")
        .arg(x)
        .arg(y)
        .arg(kind, owner.isEmpty() ? QString() : QStringLiteral("  ") + owner);
}
