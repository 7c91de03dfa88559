/*
 * Finds zoom levels by comparing sizes in pixels a cell, as the signed numbers are not
 * proportional to size.
 */
#include "ui/ZoomLevels.h"

#include <algorithm>
#include <iterator>

namespace zoom {

namespace {
constexpr int kLevels[] = {-16, -8, -6, -4, -3, -2, 1, 2, 3, 4, 6, 8, 11, 16, 22, 33, 44, 55, 66};

// Pixels a cell, for ordering the levels.
double PixelsPerCell(int level) { return level > 0 ? level : 1.0 / -level; }
}  // namespace

// The level need not be in the table: from 40, up gives 44 and down gives 33.
int Step(int level, int step) {
    const double now = PixelsPerCell(level);
    if (step > 0) {
        for (int l : kLevels)
            if (PixelsPerCell(l) > now)
                return l;
        return kMax;
    }
    for (auto it = std::rbegin(kLevels); it != std::rend(kLevels); ++it)
        if (PixelsPerCell(*it) < now)
            return *it;
    return kMin;
}

int Fit(int width, int height, int columns, int rows) {
    if (columns <= 0 || rows <= 0)
        return kFull;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (columns <= width && rows <= height)
        return std::clamp(std::min(width / columns, height / rows), 1, kMax);
    // Rounds up so that no cell is cut off: 1000 columns in 300 pixels need 4 cells a pixel,
    // giving -4. The result stops at kMin.
    const int perPixel = std::max((columns + width - 1) / width, (rows + height - 1) / height);
    return std::max(-perPixel, kMin);
}

}  // namespace zoom
