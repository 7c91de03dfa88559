// The City Areas command's failure texts, shared by both of its methods.
#pragma once

inline constexpr const char* kNotFull = "Map have not full number of cities.";
inline constexpr const char* kNotConnected = "Cities on map are not connected.";
inline constexpr const char* kNoRadius = "Can't calculate map radius";
inline constexpr const char* kNoAreas = "Can't calculate city areas for this map";
inline constexpr const char* kTooSmall = "Land is too small for this number of cities";
inline constexpr const char* kInternal = "Error. Can't calculate city areas.";
