// The validity check's light connectivity answers as the calculator's own
// on random maps: disconnected objects, owners cut off by sea, mountains
// and corners, damaged owner numbers.
#include <gtest/gtest.h>

#include "compute/AreaCalculator.h"
#include "compute/ConnectivityCheck.h"
#include "tests/compute/CalcRandomMap.h"

TEST(ConnectivityCheck, AnswersAsTheCalculator) {
    int disconnected = 0, detached = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        const int columns = 6 + static_cast<int>(seed % 23), rows = 5 + static_cast<int>(seed * 7 % 19);
        auto map = RandomMap(seed, columns, rows, 1 + seed % 4, seed % 7, static_cast<int>(seed % 60));
        // Random owners, some of them beyond the tables.
        uint32_t state = seed;
        auto next = [&state](int n) {
            state = state * 1103515245u + 12345u;
            return static_cast<int>((state >> 8) % static_cast<uint32_t>(n));
        };
        for (int x = map->left + 1; x < map->right; ++x) {
            for (int y = map->bottom + 1; y < map->top; ++y) {
                MapCell& cell = map->CellAt(x, y);
                if (cell.code == kCity || cell.code == kVillage) continue;
                const int kind = next(10);
                if (kind < 4) cell.city = next(map->maxCities + 2);
                else if (kind < 7) cell.village = next(map->maxVillages + 2);
            }
        }
        SCOPED_TRACE(seed);
        CAreaCalculator calc(map.get());
        CConnectivityCheck check(*map);
        const int connected = calc.CheckConnected();
        ASSERT_EQ(check.CheckConnected(), connected);
        disconnected += !connected;
        calc.MarkConnectedCells();
        check.MarkConnectedCells();
        for (int column = -1; column <= columns; ++column) {
            for (int row = -1; row <= rows; ++row) {
                ASSERT_EQ(check.IsDetachedCell(column, row), calc.IsDetachedCell(column, row)) << column << "," << row;
                detached += calc.IsDetachedCell(column, row);
            }
        }
    }
    // Both answers occurred often enough to mean something.
    EXPECT_GT(disconnected, 20);
    EXPECT_GT(detached, 200);
}
