// Maps for the dominion benchmarks and measurements: built as the New Map
// command builds them (with random land), then given their cities at random
// plain Land cells of the largest land mass, spaced so that each city has
// room for its dominion. Everything is drawn from the program's own random
// numbers, so a seed always gives the same map.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/BalancedAreas.h"
#include "compute/CityAreasCommand.h"
#include "compute/VillageAreasCommand.h"
#include "generate/LandGenerator.h"
#include "generate/PlaceCities.h"
#include "generate/Random.h"
#include "model/GameMap.h"
#include "model/MapParams.h"
#include "model/Messages.h"

namespace bench {

struct MapSize {
    const char* label;
    int columns;
    int rows;
    int cities;
    int villages;
};

// The start-up map's size, two large ones, and one in between to show how
// the costs grow; villages per city 3 and the areas 21 and 10 as the New Map
// command fixes them.
inline constexpr MapSize kSizes[] = {
    {"60x40", 60, 40, 24, 72},
    {"250x250", 250, 250, 400, 1200},
    {"1000x1000", 1000, 1000, 1000, 3000},
    {"120x120", 120, 120, 100, 300},
};
inline constexpr int kSizeCount = sizeof kSizes / sizeof kSizes[0];

// What making a map produced besides the map.
struct MapInfo {
    int generated = 0;      // the land generator's answer
    int passable = 0;       // passable cells after the generator
    int mainLand = 0;       // passable cells of the largest 8-connected mass
    int citiesPlaced = 0;   // cities standing on the map afterwards
    int fallbackCities = 0; // cities placed without the spacing rule
    double generateMs = 0;  // the land generator's time
};

// The map's whole state into `to` (kept for the benchmarks' timed loops).
inline void CopyMapState(const CGameMap& from, CGameMap& to) { to = from; }

inline std::unique_ptr<CGameMap> NewEmptyMap(const MapSize& s) {
    auto map = NewMap({.columns = s.columns, .rows = s.rows, .maxCities = s.cities, .maxVillages = s.villages});
    map->name = "Untitled";
    map->hasName = true;
    return map;
}

inline std::unique_ptr<CGameMap> CloneMap(const CGameMap& from) { return std::make_unique<CGameMap>(from); }

// Cells (x, y) of the largest 8-connected mass of passable cells.
inline std::vector<std::pair<int, int>> LargestLandMass(const CGameMap& map, int* passable) {
    const int columns = map.columns, rows = map.rows;
    std::vector<int32_t> label(static_cast<size_t>(columns) * rows, 0);
    std::vector<int32_t> queue;
    int bestLabel = 0, bestSize = 0, next = 0;
    *passable = 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const int x = map.left + c, y = map.top - r;
            if (!map.IsPassable(x, y)) continue;
            ++*passable;
            if (label[static_cast<size_t>(c) * rows + r]) continue;
            ++next;
            int size = 0;
            queue.assign(1, c * rows + r);
            label[static_cast<size_t>(c) * rows + r] = next;
            while (!queue.empty()) {
                const int i = queue.back();
                queue.pop_back();
                ++size;
                const int qc = i / rows, qr = i % rows;
                for (int dc = -1; dc <= 1; ++dc) {
                    for (int dr = -1; dr <= 1; ++dr) {
                        const int nc = qc + dc, nr = qr + dr;
                        if (nc < 0 || nr < 0 || nc >= columns || nr >= rows) continue;
                        int32_t& l = label[static_cast<size_t>(nc) * rows + nr];
                        if (l || !map.IsPassable(map.left + nc, map.top - nr)) continue;
                        l = next;
                        queue.push_back(nc * rows + nr);
                    }
                }
            }
            if (size > bestSize) {
                bestSize = size;
                bestLabel = next;
            }
        }
    }
    std::vector<std::pair<int, int>> cells;
    cells.reserve(bestSize);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (bestLabel && label[static_cast<size_t>(c) * rows + r] == bestLabel)
                cells.emplace_back(map.left + c, map.top - r);
    return cells;
}

// Places map.maxCities cities on plain Land cells of the largest land mass,
// each at least a spacing away from the others where the draws allow it.
inline void PlaceCities(CGameMap& map, MapInfo* info) {
    std::vector<std::pair<int, int>> land = LargestLandMass(map, &info->passable);
    info->mainLand = static_cast<int>(land.size());
    if (land.empty() || map.maxCities < 1) return;
    // Random sequential placement fills a plane to about half with disks;
    // 0.6 of the mean spacing leaves room for every city on a mass that
    // holds the cities' land.
    const double mean = std::sqrt(static_cast<double>(land.size()) / map.maxCities);
    const int spacing = std::max(2, static_cast<int>(0.6 * mean));
    const int64_t spacing2 = static_cast<int64_t>(spacing) * spacing;
    // Cities by spacing cell, so that the distance test looks at a few only.
    const int gridColumns = map.columns / spacing + 1, gridRows = map.rows / spacing + 1;
    std::vector<std::vector<std::pair<int, int>>> grid(static_cast<size_t>(gridColumns) * gridRows);
    auto bucket = [&](int x, int y) -> std::vector<std::pair<int, int>>& {
        return grid[static_cast<size_t>((x - map.left) / spacing) * gridRows + (map.top - y) / spacing];
    };
    auto farEnough = [&](int x, int y) {
        const int gc = (x - map.left) / spacing, gr = (map.top - y) / spacing;
        for (int a = gc - 1; a <= gc + 1; ++a) {
            for (int b = gr - 1; b <= gr + 1; ++b) {
                if (a < 0 || b < 0 || a >= gridColumns || b >= gridRows) continue;
                for (auto [cx, cy] : grid[static_cast<size_t>(a) * gridRows + b]) {
                    const int64_t dx = x - cx, dy = y - cy;
                    if (dx * dx + dy * dy < spacing2) return false;
                }
            }
        }
        return true;
    };
    const int last = static_cast<int>(land.size()) - 1;
    for (int placed = 0; placed < map.maxCities;) {
        bool done = false;
        for (int attempt = 0; attempt < 1000 && !done; ++attempt) {
            auto [x, y] = land[RandomRange(0, last)];
            if (map.CodeAt(x, y) != kLand || !farEnough(x, y)) continue;
            done = map.SetCellCode(x, y, kCity) == 1 && map.IsCity(x, y);
            if (done) bucket(x, y).emplace_back(x, y);
        }
        if (!done) {
            // Crowded: any plain Land cell of the mass, first one from a
            // random start.
            const int start = RandomRange(0, last);
            for (int k = 0; k <= last && !done; ++k) {
                auto [x, y] = land[(start + k) % land.size()];
                if (map.CodeAt(x, y) != kLand) continue;
                done = map.SetCellCode(x, y, kCity) == 1 && map.IsCity(x, y);
                if (done) bucket(x, y).emplace_back(x, y);
            }
            if (!done) break;  // no plain Land cell left
            ++info->fallbackCities;
        }
        ++placed;
    }
    info->citiesPlaced = map.cityCount;
}

// The whole map for one seed: New Map construction, SeedRandom(seed), land
// generator, cities.
inline std::unique_ptr<CGameMap> MakeMap(const MapSize& s, int seed, MapInfo* info) {
    auto map = NewEmptyMap(s);
    SeedRandom(static_cast<double>(seed));
    const auto start = std::chrono::steady_clock::now();
    CLandGenerator generator(*map, nullptr);
    info->generated = generator.Generate();
    info->generateMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PlaceCities(*map, info);
    return map;
}

// The same sizes with land that the computations can use whole: one block of
// plain Land holding exactly the cities' and villages' cells, in columns of
// about the square root of that count, centred, with sea around it. The
// generated land of the large sizes breaks into many small islands (most of
// the land lies apart from the largest mass), which no city layout can
// join; this family shows what the computations cost when they succeed.
inline std::unique_ptr<CGameMap> MakeCompactMap(const MapSize& s, int seed, MapInfo* info) {
    auto map = NewEmptyMap(s);
    SeedRandom(static_cast<double>(seed));
    const auto start = std::chrono::steady_clock::now();
    const int required = map->RequiredLandCells();
    const int height = std::max(1, std::min(map->rows - 4, static_cast<int>(std::ceil(std::sqrt(required)))));
    const int width = (required + height - 1) / height;
    const int x0 = map->left + 1 + std::max(1, (map->columns - 2 - width) / 2);
    const int y0 = map->top - 1 - std::max(1, (map->rows - 2 - height) / 2);
    for (int x = map->left + 1; x < map->right; ++x)
        for (int y = map->bottom + 1; y < map->top; ++y) map->CellAt(x, y).code = kSea;
    int land = 0;
    for (int x = x0; land < required && x < map->right; ++x)
        for (int y = y0; land < required && y > y0 - height && y > map->bottom; --y, ++land)
            map->CellAt(x, y).code = kLand;
    info->generated = land == required && map->FixTransitions(map->left, map->bottom, map->right, map->top);
    info->generateMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    PlaceCities(*map, info);
    return map;
}

// Land in tiles of 3 columns by 17 rows, one city in the middle of each
// with the whole tile as its dominion, laid out directly instead of
// computed: the map state that the City Areas command should leave, at any
// size, for the commands after it. The seed only seeds the random numbers
// (the improvement passes draw from them).
inline std::unique_ptr<CGameMap> MakeTiledMap(const MapSize& s, int seed, MapInfo* info) {
    constexpr int kTileColumns = 3, kTileRows = 17;
    auto map = NewEmptyMap(s);
    SeedRandom(static_cast<double>(seed));
    const int tilesDown = std::max(1, std::min((map->rows - 4) / kTileRows, map->maxCities));
    const int tilesAcross = (map->maxCities + tilesDown - 1) / tilesDown;
    const int x0 = map->left + 2, y0 = map->top - 2;
    for (int x = map->left + 1; x < map->right; ++x)
        for (int y = map->bottom + 1; y < map->top; ++y) map->CellAt(x, y).code = kSea;
    int tiles = 0;
    for (int a = 0; a < tilesAcross; ++a)
        for (int b = 0; b < tilesDown && tiles < map->maxCities; ++b, ++tiles)
            for (int i = 0; i < kTileColumns; ++i)
                for (int j = 0; j < kTileRows; ++j)
                    if (map->IsInside(x0 + a * kTileColumns + i, y0 - b * kTileRows - j))
                        map->CellAt(x0 + a * kTileColumns + i, y0 - b * kTileRows - j).code = kLand;
    info->generated = map->FixTransitions(map->left, map->bottom, map->right, map->top);
    for (int t = 0; t < tiles; ++t) {
        const int a = t / tilesDown, b = t % tilesDown;
        const int cx = x0 + a * kTileColumns + 1, cy = y0 - b * kTileRows - kTileRows / 2;
        if (!map->IsInside(cx, cy) || map->SetCellCode(cx, cy, kCity) != 1 || !map->IsCity(cx, cy)) continue;
        map->SelectObject(cx, cy);
        for (int i = 0; i < kTileColumns; ++i)
            for (int j = 0; j < kTileRows; ++j) map->AssignCell(x0 + a * kTileColumns + i, y0 - b * kTileRows - j);
    }
    map->ClearSelection();
    info->passable = info->mainLand = map->CountPassable();
    info->citiesPlaced = map->cityCount;
    return map;
}

// The New Map command's random land in one piece with its cities placed by
// the Place Cities command.
inline std::unique_ptr<CGameMap> MakeOneMassMap(const MapSize& s, int seed, MapInfo* info) {
    auto map = NewEmptyMap(s);
    SeedRandom(static_cast<double>(seed));
    const auto start = std::chrono::steady_clock::now();
    info->generated = CLandGenerator(*map, nullptr, true).Generate();
    info->generateMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string message;
    ::PlaceCities(*map, &message);
    info->passable = info->mainLand = map->CountPassable();
    info->citiesPlaced = map->cityCount;
    return map;
}

// Map families: 0 generated land (MakeMap), 1 one block of land
// (MakeCompactMap), 2 tiles with their city areas laid out (MakeTiledMap),
// 3 the same tiles and cities without areas, for the City Areas command to
// compute, 4 land in one piece with Place Cities (MakeOneMassMap).
inline constexpr const char* kFamilies[] = {"generated", "compact", "tiled", "tiled-computed", "one-mass"};
inline constexpr int kFamilyCount = 5;
inline constexpr int kTiledFamily = 2;

inline std::unique_ptr<CGameMap> MakeFamilyMap(int family, const MapSize& s, int seed, MapInfo* info) {
    if (family == kTiledFamily) return MakeTiledMap(s, seed, info);
    if (family == 3) {
        auto map = MakeTiledMap(s, seed, info);
        map->RemoveAllAreas();
        return map;
    }
    if (family == 4) return MakeOneMassMap(s, seed, info);
    return family == 1 ? MakeCompactMap(s, seed, info) : MakeMap(s, seed, info);
}

// Cells that MarkConnectedCells leaves unmarked although they have an owner,
// as a fresh calculator sees the map.
inline int CountDetached(CGameMap& map) { return CountDetachedCells(map); }

// Collects the messages the core shows instead of dropping them.
class CollectingSink : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// The steps of the pipeline, each on a fresh calculator as each editor
// command has its own. `error` receives the failure text (empty on success).
inline int RunCityAreas(CGameMap& map, std::string* error) {
    CAreaCalculator calc(&map);
    const char* text = nullptr;
    const int ok = RunCityAreasCommand(calc, &text, nullptr, nullptr);
    if (error) *error = ok ? "" : (text ? text : "(no message)");
    return ok;
}

inline int RunCalcCityAreasOnly(CGameMap& map, std::string* error) {
    CAreaCalculator calc(&map);
    const char* text = nullptr;
    const int ok = calc.CalcCityAreas(&text, nullptr, nullptr);
    if (error) *error = ok ? "" : (text ? text : "(no message)");
    return ok;
}

inline int RunPlaceVillages(CGameMap& map, std::string* error) {
    CAreaCalculator calc(&map);
    const char* text = nullptr;
    const int ok = calc.PlaceVillages(&text, nullptr, nullptr);
    if (error) *error = ok ? "" : (text ? text : "(no message)");
    return ok;
}

inline int RunVillageAreas(CGameMap& map, std::string* error) {
    CAreaCalculator calc(&map);
    const char* text = nullptr;
    const int ok = RunVillageAreasCommand(calc, &text, nullptr, nullptr);
    if (error) *error = ok ? "" : (text ? text : "(no message)");
    return ok;
}

}  // namespace bench
