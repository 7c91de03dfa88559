// The map view's zoom as one number: a cell's side in screen pixels (1 up
// to twice the tiles' full size), or, below one pixel a cell, minus the
// number of cells a pixel shows (-2 to -16), so that any map fits the
// window whole. Ctrl + wheel and the Zoom commands step through fixed
// levels; fitting the map to the window takes any level.
#pragma once

namespace zoom {

inline constexpr int kFull = 33;     // the tiles' own size, with the grid line
inline constexpr int kMax = 2 * kFull;
inline constexpr int kMin = -16;
// From this size up the map is painted from its tiles; below it each cell is
// a square of its mini-map colour (a tile would be a blur of a few pixels).
inline constexpr int kTilesFrom = 16;

// The next level above (step > 0) or below (step < 0) level.
int Step(int level, int step);
// The largest level at which the whole map fits a viewport of width x height.
int Fit(int width, int height, int columns, int rows);

}  // namespace zoom
