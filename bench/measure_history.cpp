// What each kind of undo step costs on a 1000 x 1000 map: the memory the
// step keeps, the time to record it (one pass over the map against the
// baseline) and to undo and redo it, and whether undo and redo gave back
// exactly the map before and after. Prints a Markdown table.
//
//   bench_measure_history
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "bench/BenchMaps.h"
#include "model/MapHistory.h"
#include "model/MapState.h"

namespace {

double Ms(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Runs edits on one map with one history. The map is held by reference and must outlive the
// runner, and history.Reset has to take the baseline before the first Step. Edits build on each
// other, as every Step ends with its edit in place.
struct Runner {
    CGameMap& map;
    CMapHistory history{1000};

    // Times the edit, the commit, an undo and a redo separately; the fingerprints are taken
    // outside the timed spans. The shifts go to Commit unchanged and are nonzero for edits that
    // move the existing cells within the grid.
    void Step(const char* name, const std::function<void()>& edit, int shiftColumns = 0,
              int shiftRows = 0) {
        const uint64_t before = MapStateFingerprint(map);
        const auto t0 = std::chrono::steady_clock::now();
        edit();
        const double editMs = Ms(t0);
        const uint64_t after = MapStateFingerprint(map);
        const auto t1 = std::chrono::steady_clock::now();
        const bool recorded = history.Commit(map, name, shiftColumns, shiftRows);
        const double commitMs = Ms(t1);
        // Nothing was recorded, so an Undo here would take back the step before this one.
        if (!recorded) {
            std::printf("| %s | (no change) | | | | | |\n", name);
            return;
        }
        // Position has already moved past the new step, so its index is one less. Undo moves the
        // position back, so this has to be read first.
        const size_t bytes = history.StepBytes(history.Position() - 1);
        const auto t2 = std::chrono::steady_clock::now();
        history.Undo(map);
        const double undoMs = Ms(t2);
        // Exactness is judged by comparing fingerprints, not cell by cell.
        const bool undoExact = MapStateFingerprint(map) == before;
        const auto t3 = std::chrono::steady_clock::now();
        // Besides being measured, the redo restores the edit for the steps that follow.
        history.Redo(map);
        const double redoMs = Ms(t3);
        const bool redoExact = MapStateFingerprint(map) == after;
        std::printf("| %s | %.1f | %.2f | %.2f | %.2f | %zu | %s |\n", name, editMs, commitMs, undoMs,
                    redoMs, bytes, undoExact && redoExact ? "yes" : "NO");
    }
};

// A Land cell of the tiles where a massif of the given kind fits.
bool FindMassifPlace(const CGameMap& m, int kind, int* x, int* y) {
    // Columns are searched from the left and each from the top down, without the border cells. The
    // first fit wins, and x and y stay untouched if there is none.
    for (int cx = m.left + 1; cx < m.right; ++cx)
        for (int cy = m.top - 1; cy > m.bottom; --cy)
            if (m.CodeAt(cx, cy) == kLand && m.CanApplyTool(kind, cx, cy)) {
                *x = cx;
                *y = cy;
                return true;
            }
    return false;
}

}  // namespace

int main() {
    const bench::MapSize& size = bench::kSizes[2];
    bench::MapInfo info;
    auto map = bench::MakeFamilyMap(3, size, 1, &info);
    // The byte count is columns times rows times the size of a cell; cities, villages and other
    // map data are not in it.
    std::printf("map %s tiled, %d cities, %d land cells; the baseline copy of the map: %zu bytes\n\n",
                size.label, info.citiesPlaced, info.passable,
                map->cells.size() * map->cells[0].size() * sizeof(MapCell));
    std::printf("| step | edit ms | record ms | undo ms | redo ms | bytes kept | exact |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    Runner run{*map};
    run.history.Reset(*map, true);
    std::string error;
    // The three calculations run in this order because each works on the map the previous one
    // left.
    run.Step("Calculate City Areas", [&] { bench::RunCityAreas(*map, &error); });
    run.Step("Place Villages", [&] { bench::RunPlaceVillages(*map, &error); });
    run.Step("Calculate Village Areas", [&] { bench::RunVillageAreas(*map, &error); });
    run.Step("Paint Land, one cell in open sea", [&] { map->SetCellCode(300, -300, kLand); });
    // The same cell as in the step above, which has just made it land.
    run.Step("Paint Sea, one cell", [&] { map->SetCellCode(300, -300, kSea); });
    run.Step("Paint Land, a stroke of 400 cells", [&] {
        // The stroke falls one row every two cells: x runs from 100 to 499 and y from -200 to
        // -399.
        for (int i = 0; i < 400; ++i) map->SetCellCode(100 + i, -200 - i / 2, kLand);
    });
    int mx = 0, my = 0;
    // Without a fitting place the row is left out of the table.
    if (FindMassifPlace(*map, 5, &mx, &my))
        run.Step("Place Mountain 3x3", [&] { map->ApplyTool(5, mx, my); });
    // The position is copied first, because the next step removes the city and the one after it
    // puts a city back on the same spot.
    const int cx = map->cities[1].x, cy = map->cities[1].y;
    run.Step("Paint Land over a city (removes it)", [&] { map->SetCellCode(cx, cy, kLand); });
    run.Step("Place City", [&] { map->SetCellCode(cx, cy, kCity); });
    const int c2x = map->cities[2].x, c2y = map->cities[2].y;
    const int c3x = map->cities[3].x, c3y = map->cities[3].y;
    run.Step("Link Cell", [&] {
        map->SelectObject(c2x, c2y);
        // With city 2 selected, this assigns it the cell just above city 3.
        map->AssignCell(c3x, c3y + 1);
    });
    run.Step("Move City", [&] {
        map->SelectObject(c2x, c2y);
        // One cell up is tried first, then one cell down; if both moves are refused, the row reads
        // "(no change)".
        if (!map->MoveObject(c2x, c2y + 1)) map->MoveObject(c2x, c2y - 1);
    });
    run.Step("Rename Village", [&] { map->SetVillageName(1, "Harbour"); });
    run.Step("Remove All Areas", [&] { map->RemoveAllAreas(); });
    // The last two arguments tell Commit how far the existing cells moved: 10 columns and 10 rows
    // here, and -20 columns for the cut below.
    run.Step("Resize, 10 added on every side", [&] { map->Resize(1000, 3000, 10, 10, 10, 10); }, 10, 10);
    run.Step("Resize, 20 columns cut in the west", [&] { map->Resize(1000, 3000, -20, 0, 0, 0); }, -20, 0);

    // The worst case for ownership: every cell of a map of land owned anew.
    auto land = bench::NewEmptyMap(size);
    // These two cities are the owners 1 and 2 that the stripes below write into the cells.
    land->SetCellCode(0, 0, kCity);
    land->SetCellCode(10, 0, kCity);
    Runner full{*land};
    full.history.Reset(*land, true);
    std::printf("\nAll land, 998 x 998 playable cells:\n\n");
    std::printf("| step | edit ms | record ms | undo ms | redo ms | bytes kept | exact |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    full.Step("Ownership of every cell replaced (two owners in stripes)", [&] {
        for (int x = land->left + 1; x < land->right; ++x)
            for (int y = land->bottom + 1; y < land->top; ++y)
                if (land->CodeAt(x, y) == kLand) land->CellAt(x, y).city = (x / 7) % 2 ? 1 : 2;
    });
    full.Step("Ownership of every cell replaced (owner changes every cell)", [&] {
        for (int x = land->left + 1; x < land->right; ++x)
            for (int y = land->bottom + 1; y < land->top; ++y)
                if (land->CodeAt(x, y) == kLand) land->CellAt(x, y).city = (x + y) % 2 ? 1 : 2;
    });
    full.Step("Remove All Areas", [&] { land->RemoveAllAreas(); });
    return 0;
}
