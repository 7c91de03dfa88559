// The scoring and acceptance constants of the dominion computations (the
// growth of city and village areas, their improvement passes, the village
// placement and the removal of isolated cells), in one place so that every version of a
// computation reads the same numbers. Distances are in path steps (100 a
// side step, 141 a diagonal one).
#pragma once

namespace area_scores {

// ---- Growth ---------------------------------------------------------------
// A contested cell's score, lowest first: for its nearest open owner at d1,
// the next at d2, and v side neighbours already the nearest one's,
//   kNearWeight * d1 - kCityNeighbourWeight * v - d2   (cities)
//   kNearWeight * d1 - kVillageNeighbourWeight * v - d2  (villages)
constexpr int kNearWeight = 2;
constexpr int kCityNeighbourWeight = 150;
constexpr int kVillageNeighbourWeight = 100;
// The contested passes admit cells scoring up to a threshold that starts
// here and rises by kThresholdStep past the best score of each pass.
constexpr int kFirstThreshold = -9999;
constexpr int kThresholdStep = 50;
// The best score of a pass that has scored no cell yet.
constexpr int kNoScore = 99999;
// A failed allocation spreads kRadiusStep further; the growth gives up
// past 141 * quota + kRadiusSlack (cities; times the city count for a
// city's villages).
constexpr int kRadiusStep = 200;
constexpr int kRadiusSlack = 150;

// ---- Improvement passes ---------------------------------------------------
// The distance of a cell from an owner whose list lacks it.
constexpr int kMissingDistance = 99999999;
// Border cells queued an owner a pass, and the passes at most.
constexpr int kBorderRoom = 100;
constexpr int kImproveRounds = 100;
// A cell with all four side neighbours its owner's is a border cell only
// within this of the spread's radius.
constexpr int kCityBorderBand = 200;
constexpr int kVillageBorderBand = 100;
// A swap of two border cells also passes when the summed distance falls by
// at least kCitySwapGain (cities, any neighbour change) or by more than
// kVillageSwapGain (villages, at most one neighbour lost), or when it gains
// two own neighbours and the distance grows by less than the slack.
constexpr int kCitySwapGain = 110;
constexpr int kCityCrowdedSlack = 100;
constexpr int kVillageSwapGain = 130;
constexpr int kVillageCrowdedSlack = 50;

// ---- Place Villages --------------------------------------------------------
// The distance of a cell that no path reaches, in a village triple's score.
constexpr int kNoPathDistance = 99999;

// ---- Isolated cells -------------------------------------------------------
// The distance of a cell from an owner whose list lacks it, the cut-off
// cells taken a round, and the rounds at most.
constexpr int kIsolatedMissingDistance = 9999;
constexpr int kIsolatedRoom = 100;
constexpr int kIsolatedRounds = 10000;

}  // namespace area_scores
