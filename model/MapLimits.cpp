/*
 * Checks grid sides and table sizes against their limits, both ends included: 4096 columns pass,
 * 4097 do not.
 */
#include "model/MapLimits.h"

bool MapSizeFits(long long columns, long long rows, long long maxCities, long long maxVillages) {
    return columns >= 1 && columns <= kMaxMapSide && rows >= 1 && rows <= kMaxMapSide && maxCities >= 1 &&
           maxCities <= kMaxMapCities && maxVillages >= 1 && maxVillages <= kMaxMapVillages;
}
