// The map view's zoom: a cell's side in screen pixels, from one pixel up to
// twice the tiles' full size. Ctrl + wheel and the Zoom commands step
// through fixed levels; fitting the map to the window takes any size.
#pragma once

namespace zoom {

inline constexpr int kFull = 33;     // the tiles' own size, with the grid line
inline constexpr int kMax = 2 * kFull;
inline constexpr int kMin = 1;
// From this size up the map is painted from its tiles; below it each cell is
// a square of its mini-map colour (a tile would be a blur of a few pixels).
inline constexpr int kTilesFrom = 16;

// The next level above (step > 0) or below (step < 0) size.
int Step(int size, int step);
// The largest size at which the whole map fits a viewport of width x height.
int Fit(int width, int height, int columns, int rows);

}  // namespace zoom
