// Generated maps for the dominion computations' tests: one grown land mass
// (optionally with islands that hold no object), a little forest and open
// passes on it, and cities on Land cells of the main mass, at least three
// cells apart where room allows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "generate/LandGenerator.h"
#include "generate/Random.h"
#include "model/GameMap.h"
#include "tests/support/MapParams.h"  // also read by bench/

// A map of the editor's random land (the New Map command's generator, seeded
// with seed) with `cities` cities placed by the program's random numbers on
// Land cells of the largest land mass, at least three cells apart while room
// allows; villages per city 3, so maxVillages = 3 x cities.
inline std::unique_ptr<CGameMap> GenerateMap(int columns, int rows, int cities, uint32_t seed) {
    auto m = NewMap({.columns = columns, .rows = rows, .maxCities = cities, .maxVillages = cities * 3});
    m->name = "Generated";
    m->hasName = true;
    SeedRandom(seed);
    CLandGenerator(*m, nullptr).Generate();
    // The largest 8-connected mass of passable cells.
    std::vector<int> label(static_cast<size_t>(columns) * rows, 0);
    auto at = [&](int x, int y) -> int& { return label[(x - m->left) * rows + (m->top - y)]; };
    int best = 0, bestSize = 0, next = 0;
    std::vector<std::pair<int, int>> stack;
    for (int x = m->left + 1; x < m->right; ++x)
        for (int y = m->bottom + 1; y < m->top; ++y) {
            if (!m->IsPassable(x, y) || at(x, y)) continue;
            const int id = ++next;
            int size = 0;
            stack.assign(1, {x, y});
            at(x, y) = id;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++size;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (m->IsPassable(nx, ny) && !at(nx, ny)) {
                            at(nx, ny) = id;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            if (size > bestSize) {
                bestSize = size;
                best = id;
            }
        }
    std::vector<std::pair<int, int>> land;
    for (int x = m->left + 1; x < m->right; ++x)
        for (int y = m->bottom + 1; y < m->top; ++y)
            if (best && at(x, y) == best && m->CodeAt(x, y) == kLand) land.push_back({x, y});
    std::vector<std::pair<int, int>> placed;
    for (int tries = 0; static_cast<int>(placed.size()) < cities && !land.empty() && tries < 100 * cities + 1000;
         ++tries) {
        const auto [x, y] = land[RandomRange(0, static_cast<int>(land.size()) - 1)];
        if (m->CodeAt(x, y) != kLand) continue;
        bool near = false;
        if (tries < 50 * cities)
            for (const auto& [px, py] : placed) near |= std::abs(px - x) < 3 && std::abs(py - y) < 3;
        if (near) continue;
        if (m->SetCellCode(x, y, kCity)) placed.push_back({x, y});
    }
    return m;
}

struct GrownMapOptions {
    int columns = 40;
    int rows = 30;
    int cities = 6;
    int extraLand = 0;     // land beyond the cities' quota (negative: less)
    int islandCells = 0;   // of the land, this many cells on small islands
    int forestPercent = 5; // of the land cells, turned to forest/desert/passes
    uint32_t seed = 1;
};

inline std::unique_ptr<CGameMap> GrowMap(const GrownMapOptions& o) {
    auto m = NewMap({.columns = o.columns, .rows = o.rows, .maxCities = o.cities, .maxVillages = o.cities * 3});
    uint32_t state = o.seed * 2654435761u + 7;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % n);
    };
    const int playable = (o.columns - 2) * (o.rows - 2);
    int want = o.cities * 51 + o.extraLand;
    if (want > playable) want = playable;
    const int islandWant = o.islandCells < want ? o.islandCells : 0;
    for (int x = m->left + 1; x < m->right; ++x)
        for (int y = m->bottom + 1; y < m->top; ++y) m->CellAt(x, y).code = kSea;

    // Which mass a cell belongs to: 1 the main land, 2 an island.
    std::vector<int> mass(static_cast<size_t>(o.columns) * o.rows, 0);
    auto at = [&](int x, int y) -> int& { return mass[(x - m->left) * o.rows + (m->top - y)]; };
    auto inside = [&](int x, int y) { return m->IsInside(x, y); };
    auto touchesOther = [&](int x, int y, int self) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const int nx = x + dx, ny = y + dy;
                if (m->IsInside(nx, ny) && at(nx, ny) != 0 && at(nx, ny) != self) return true;
            }
        return false;
    };
    auto grow = [&](int x0, int y0, int cells, int self) {
        std::vector<std::pair<int, int>> frontier{{x0, y0}};
        int made = 0;
        while (made < cells && !frontier.empty()) {
            const int k = next(static_cast<uint32_t>(frontier.size()));
            const auto [x, y] = frontier[k];
            frontier[k] = frontier.back();
            frontier.pop_back();
            if (!inside(x, y) || at(x, y) != 0 || touchesOther(x, y, self)) continue;
            at(x, y) = self;
            m->CellAt(x, y).code = kLand;
            ++made;
            const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& s : d) frontier.push_back({x + s[0], y + s[1]});
        }
        return made;
    };
    grow(0, 0, want - islandWant, 1);
    for (int left = islandWant, tries = 0; left > 0 && tries < 200; ++tries) {
        const int x = m->left + 1 + next(o.columns - 2), y = m->bottom + 1 + next(o.rows - 2);
        if (at(x, y) != 0 || touchesOther(x, y, 2 + tries)) continue;
        left -= grow(x, y, std::min(left, 1 + next(8)), 2 + tries);
    }
    std::vector<std::pair<int, int>> main;
    for (int x = m->left + 1; x < m->right; ++x)
        for (int y = m->bottom + 1; y < m->top; ++y) {
            if (m->CellAt(x, y).code != kLand) continue;
            if (next(100) < o.forestPercent) {
                static const int kinds[] = {kForest, kDesert, kSwamp, kPassNWSEOpen};
                m->CellAt(x, y).code = kinds[next(4)];
            } else if (at(x, y) == 1) {
                main.push_back({x, y});
            }
        }
    std::vector<std::pair<int, int>> placed;
    for (int tries = 0; static_cast<int>(placed.size()) < o.cities && !main.empty() && tries < 20000;
         ++tries) {
        const auto [x, y] = main[next(static_cast<uint32_t>(main.size()))];
        if (m->CellAt(x, y).code != kLand) continue;
        bool near = false;
        for (const auto& [px, py] : placed)
            near |= std::abs(px - x) < 3 && std::abs(py - y) < 3 && tries < 10000;
        if (near) continue;
        m->CellAt(x, y).code = kCity;
        m->CellAt(x, y).city = m->AddCity(x, y);
        placed.push_back({x, y});
    }
    return m;
}
