/*
 * Makes land by drawing a random height field, raising the water in it until no more land is left
 * than the map requires, and then correcting the count. Generate wraps Run, which does this on the
 * map in place. The painting here goes through one PassableCounter, because a shore repair can
 * change more cells than the one painted. With oneMass set, Run hands the heights to GrowOneMass
 * after the flooding and skips the random correction.
 */
#include "generate/LandGenerator.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "generate/OneMassLand.h"
#include "generate/PassableCounter.h"
#include "generate/Random.h"
#include "model/GameMap.h"

using landgen::PassableCounter;

namespace {

const int kMaxHeight = 512;
// Must stay above kMaxHeight: a flooded cell then never passes the test against the water level
// again, and the original height can be had back by subtraction.
const int kFlooded = 1000;  // added to a height once its cell has been flooded

}  // namespace

CMapGenerator::CMapGenerator(CGameMap& map, std::ostream* log) : map(map), log(log) {
    int64_t playable = static_cast<int64_t>(std::max(0, map.columns - 2)) * std::max(0, map.rows - 2);
    seaCells = static_cast<int32_t>(playable - map.RequiredLandCells());
}

void CLandGenerator::Trace(const char* format, ...) {
    if (!log) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    *log << text;
    log->flush();
}

// An exception, such as a failed allocation, becomes the answer 0; the map keeps whatever was
// painted before it.
int CLandGenerator::Generate() {
    try {
        return Run();
    } catch (...) {
        return 0;
    }
}

int CLandGenerator::Run() {
    const int columns = map.columns;
    const int rows = map.rows;
    if (columns < 1 || rows < 1) return 0;
    const int required = map.RequiredLandCells();

    // 1. Height field: octaves of bilinearly interpolated random lattices.
    const int step = static_cast<int64_t>(4) * seaCells < static_cast<int64_t>(columns) * rows ? 16 : 8;
    // The extra step cells hold the lattice points past the last cell: interpolation reads i0 + h,
    // which can reach columns - 1 + h.
    const int gridColumns = columns + step;
    const int gridRows = rows + step;
    std::vector<int32_t> height(static_cast<size_t>(gridColumns) * gridRows, 0);
    std::vector<int32_t> lattice(height.size(), 0);
    auto H = [&](int i, int j) -> int32_t& { return height[static_cast<size_t>(i) * gridRows + j]; };
    auto L = [&](int i, int j) -> int32_t& { return lattice[static_cast<size_t>(i) * gridRows + j]; };

    // With a step of 16 the amplitudes are 256, 64, 16, 4 and 1, which add up to 341 and so stay
    // under kMaxHeight.
    for (int h = step, a = 256; h > 0; a /= 4, h /= 2) {
        for (int i = 0; i < columns + h; i += h)
            for (int j = 0; j < rows + h; j += h) L(i, j) = RandomRange(0, a);
        for (int i = 0; i < columns; ++i) {
            for (int j = 0; j < rows; ++j) {
                int tx = i % h, ty = j % h;
                int i0 = i - tx, j0 = j - ty;
                // The four weights add up to h * h. With h = 4, tx = 1, ty = 0 and corners 100 and
                // 60 along i, this adds (100 * 12 + 60 * 4) / 16 = 90.
                H(i, j) += (L(i0, j0) * (h - tx) * (h - ty) + L(i0 + h, j0) * tx * (h - ty) +
                            L(i0, j0 + h) * (h - tx) * ty + L(i0 + h, j0 + h) * tx * ty) /
                           (h * h);
            }
        }
    }

    // 2. Threshold: the highest level that still floods fewer than seaCells.
    std::vector<int32_t> histogram(kMaxHeight + 1, 0);
    for (int i = 0; i < columns; ++i)
        for (int j = 0; j < rows; ++j) ++histogram[std::clamp(H(i, j), 0, kMaxHeight)];
    int m = 0;
    int64_t below = 0;
    // With 300 cells at height 40, 500 at 41, 400 at 42 and seaCells 1000, the sum runs 300, 800,
    // 1200, and m ends at 41.
    for (int k = 0; k <= kMaxHeight; ++k) {
        if (histogram[k] == 0) continue;
        below += histogram[k];
        if (below >= seaCells) break;
        m = k;
    }

    // 3. Sea: raise the water level until the land is no more than needed.
    PassableCounter land(map);
    // The running count is asked first, so the pass over the whole map is made only when the count
    // already looks low enough. That pass also corrects the running count.
    auto enough = [&]() { return land.Count() <= required && land.Recount() <= required; };
    for (int v = m - 10; v <= kMaxHeight; ++v) {
        bool stop = false;
        for (int i = 0; i < columns && !stop; ++i) {
            for (int j = 0; j < rows; ++j) {
                if (H(i, j) < v) {
                    land.SetCellCode(map.left + 1 + i, map.bottom + 1 + j, kSea);
                    H(i, j) += kFlooded;
                }
            }
            // Below m a level is flooded whole before the count is tested. From m on the test
            // follows each column, so the flooding can stop partway through a level instead of
            // taking too much land.
            if (v >= m && enough()) stop = true;
        }
        if (stop || enough()) break;
    }

    // 4.
    seaCells = land.Recount() - required;
    Trace("End of sea work. Sea cells not placed: %d.\n", seaCells);

    if (oneMass) {
        // The heights as the field gave them, by stored cell, for the order
        // in which the coast is raised.
        std::vector<int32_t> heights(static_cast<size_t>(columns) * rows, 0);
        for (int i = 0; i + 2 < columns; ++i)
            for (int j = 0; j + 2 < rows; ++j) {
                const int32_t h = H(i, j);
                // Field rows count up from the bottom, stored rows down from the top: with 10
                // rows, j = 0 goes to stored row 8, just inside the border row 9.
                heights[static_cast<size_t>(i + 1) * rows + (rows - 2 - j)] = h >= kFlooded ? h - kFlooded : h;
            }
        height.clear();
        lattice.clear();
        // GrowOneMass keeps a counter of its own, so land is out of date after this call and the
        // trace counts the map afresh.
        const int ok = GrowOneMass(map, heights);
        Trace("Map must have %d land cells in one piece, really have %d.\n", required, map.CountPassable());
        return ok;
    }

    // 5. and 6. Correct the count cell by cell. Either loop can run out of
    // cells it may draw, so both together give up after a fixed number of
    // draws and leave the land as it is.
    int64_t drawsLeft = static_cast<int64_t>(100) * columns * rows;
    auto tooLittle = [&]() { return land.Count() < required || land.Recount() < required; };
    auto tooMuch = [&]() { return land.Count() > required || land.Recount() > required; };

    while (drawsLeft > 0 && tooLittle()) {
        --drawsLeft;
        int x = RandomRange(map.left + 2, map.left + columns);
        int y = RandomRange(map.bottom + 2, map.bottom + rows);
        if (!map.IsGround(x, y)) {
            land.SetCellCode(x, y, kLand);
            Trace("Place land to (%d,%d)\n", x, y);
        }
    }

    while (drawsLeft > 0 && tooMuch()) {
        --drawsLeft;
        // One number picks a place along the four edges in turn: bottom, right, top, left. With
        // 100 columns and 80 rows, 130 gives the right edge at bottom + 31, and 200 the top edge
        // at left + 21.
        int r = RandomRange(0, 2 * (rows + columns));
        int x, y;
        if (r < columns) {
            x = map.left + 1 + r;
            y = map.bottom + 1;
        } else if (r < columns + rows) {
            x = map.right - 1;
            y = map.bottom + 1 + r - columns;
        } else if (r < 2 * columns + rows) {
            x = map.left + 1 + r - columns - rows;
            y = map.top - 1;
        } else {
            x = map.left + 1;
            y = map.bottom + 1 + r - 2 * columns - rows;
        }
        if (map.IsGround(x, y)) {
            land.SetCellCode(x, y, kNoLand);
            Trace("Place NoLand cell at (%d,%d).\n", x, y);
        }
    }

    // 7.
    int have = map.CountPassable();
    Trace("Map must have %d land cells, really have %d.\n", required, have);
    // A correction loop that ran out of draws ends up here too: anything but the exact count
    // fails.
    if (have != required) {
        Trace("ERROR. Invalid land size. Can't continue with this map.");
        return 0;
    }
    return 1;
}
