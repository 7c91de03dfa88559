// Damaged data and wild arguments: every operation stays inside the grid and
// the tables (run under the sanitizers to see a stray access), and Compact
// still leaves dense tables.
#include <gtest/gtest.h>

#include <random>

#include "model/GameMap.h"
#include "support/MapParams.h"

namespace {

// Starts from a well-formed map of 1 to 9 columns and rows, then overwrites cells, records,
// counters and selection with independent draws, so they contradict each other. All draws come
// from the caller's generator, so adding or reordering a pick changes every later map.
std::unique_ptr<CGameMap> DamagedMap(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int columns = pick(1, 9), rows = pick(1, 9);
    const int maxVillages = pick(0, 8), maxCities = pick(0, 5), bottom = pick(-6, 2), left = pick(-6, 2);
    auto m = NewMap({.columns = columns, .rows = rows, .left = left, .bottom = bottom, .maxCities = maxCities,
                     .maxVillages = maxVillages});
    for (auto& column : m->cells) {
        for (MapCell& cell : column) {
            // Codes and owners anywhere, the ring included.
            static const int common[] = {0, 1, 2, 3, 3, 3, 4, 14, 24, 34, 36, 37, 43, 44, 45, 46, 47, 48};
            // One cell in four gets a code from -3 to 70; the rest come from the table, where 3 is
            // listed three times to make it likelier. The bound 17 is the table's last index and
            // must follow its length.
            cell.code = pick(0, 3) == 0 ? pick(-3, 70) : common[pick(0, 17)];
            // A third of the cells get an owner from -3 to 9. With at most 5 cities, that can be
            // negative or past the table's end.
            cell.city = pick(0, 2) == 0 ? pick(-3, 9) : 0;
            cell.village = pick(0, 2) == 0 ? pick(-3, 12) : 0;
        }
    }
    for (CityRecord& r : m->cities) {
        // About half the records stay 0, the empty mark; the others get numbers unrelated to their
        // index, duplicates included.
        r.number = static_cast<int16_t>(pick(0, 1) ? pick(-2, 9) : 0);
        r.x = static_cast<int16_t>(pick(m->left - 2, m->right + 2));
        r.y = static_cast<int16_t>(pick(m->bottom - 2, m->top + 2));
        r.nameLength = static_cast<uint8_t>(pick(0, 255));
    }
    for (VillageRecord& r : m->villages) {
        r.number = static_cast<int16_t>(pick(0, 1) ? pick(-2, 12) : 0);
        r.ownerCity = static_cast<int16_t>(pick(-2, 9));
        r.x = static_cast<int16_t>(pick(m->left - 2, m->right + 2));
        r.y = static_cast<int16_t>(pick(m->bottom - 2, m->top + 2));
    }
    // Drawn without looking at the records or the capacity: a map with maxCities 2 may claim 6
    // cities, or -1.
    m->cityCount = pick(-1, 6);
    m->villageCount = pick(-1, 9);
    m->selectedX = pick(m->left - 1, m->right + 1);
    m->selectedY = pick(m->bottom - 1, m->top + 1);
    return m;
}

}  // namespace

TEST(Robustness, DamagedMapsAndWildArguments) {
    // The fixed seed makes a failing round repeatable, though another standard library may map the
    // same generator output to different picks.
    std::mt19937 rng(20261218);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int far[] = {INT32_MIN, -100000, 100000, INT32_MAX};
    for (int round = 0; round < 400; ++round) {
        auto m = DamagedMap(rng);
        for (int op = 0; op < 60; ++op) {
            // The limits are read again for each operation because a Resize in an earlier one may
            // have moved them.
            int x = pick(m->left - 2, m->right + 2), y = pick(m->bottom - 2, m->top + 2);
            // The extreme values expose coordinate arithmetic that would overflow before a bounds
            // check.
            if (pick(0, 15) == 0) x = far[pick(0, 3)];
            if (pick(0, 15) == 0) y = far[pick(0, 3)];
            const int i = pick(-2, 12);
            int a = pick(m->left - 1, m->right + 1), b = pick(m->bottom - 1, m->top + 1);
            switch (pick(0, 22)) {
            case 0: m->SetCellCode(x, y, pick(-2, 58)); break;
            // Unlike SetCellCode, this is called only for cells that IsInside accepts and with
            // codes 0 to 56; IsUnowned and RemoveMassif get the same guard below.
            case 1: if (m->IsInside(x, y)) m->ReplaceCellCode(x, y, pick(0, 56)); break;
            case 2: m->ApplyTool(pick(0, 8), x, y); break;
            case 3: m->CanApplyTool(pick(0, 8), x, y); break;
            // The second corner is independent of the first, so the rectangle may be reversed or
            // reach off the map.
            case 4: m->FixTransitions(x, y, pick(-20, 20), pick(-20, 20)); break;
            case 5: m->WidenSea(x, y); break;
            case 6: m->AssignCell(x, y); break;
            case 7: m->SelectObject(x, y); break;
            case 8: m->MoveObject(x, y); break;
            case 9: m->SwapObject(x, y); break;
            case 10: m->GetObjectArea(x, y, &a, &b); break;
            case 11: m->RemoveCity(x, y); m->RemoveVillage(x, y); break;
            case 12: m->AddCity(x, y); m->AddVillage(x, y); break;
            case 13: m->GetCityName(i); m->GetVillageName(i); m->SetCityName(i, "n"); break;
            case 14: m->GetCityPos(i, &a, &b); m->GetVillagePos(i, &a, &b); break;
            case 15: m->GetOwnerCity(x, y); m->SameOwnerCity(x, y, a, b); break;
            case 16: m->SameDominion(x, y, a, b); if (m->IsInside(x, y)) m->IsUnowned(x, y); break;
            case 17: m->ColourCities(); m->GetCityColour(i, &a); break;
            case 18: m->RemoveAllAreas(); m->CountUnclaimed(); break;
            case 19: m->RevalidatePasses(); break;
            case 20: if (m->IsInside(x, y)) m->RemoveMassif(x, y, kLand); break;
            case 21: {
                CellCensus c;
                m->CountCellTypes(c);
                m->CountPassable();
                m->IsIllegalSea(x, y, &a);
                break;
            }
            case 22:
                // The result is ignored because a refusal is legitimate, as when 5 columns lose 4
                // on each side. Grid and column count must agree either way.
                m->Resize(pick(0, 6), pick(0, 9), pick(-4, 4), pick(-4, 4), pick(-4, 4),
                          pick(-4, 4));
                ASSERT_EQ(static_cast<int>(m->cells.size()), m->columns);
                break;
            }
        }
        m->Compact();
        // Dense means that with 2 cities in 4 slots the numbers read 1, 2, 0, 0.
        for (int c = 1; c <= m->maxCities; ++c)
            ASSERT_EQ(m->cities[c].number, c <= m->cityCount ? c : 0);
        for (int v = 1; v <= m->maxVillages; ++v)
            ASSERT_EQ(m->villages[v].number, v <= m->villageCount ? v : 0);
    }
}
