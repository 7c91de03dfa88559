// Place Cities: the cities a map still misses, on plain Land of its largest
// land mass, spread so that each city's share of the land around it is as
// even as the land allows: farthest-point seeding over land distances, then
// rounds that weigh each city's distances until the land nearest to each
// holds an even share, and move each new city to the middle of its land;
// cities whose plain share stays small move to where the shares are large. A
// new city never stands on or next to another object. The first city
// of an empty mass is drawn from the program's random numbers, so a seed
// gives the same cities.
#pragma once

#include <string>

class CGameMap;

// 1 when every missing city stands on the map; 0 with the reason in
// *message (may be null) and the map unchanged. Without moveCities the
// cities only settle where the seeding put them (the weights alone even
// out the shares): the complete map's second try where the moves leave
// cities walled in.
int PlaceCities(CGameMap& map, std::string* message, bool moveCities = true);

// The command's message after a success.
constexpr const char* kCitiesPlaced = "Cities are placed";
