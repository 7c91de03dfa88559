// The automatic placement of three villages in every city area: the triple
// of cells that leaves the area nearest to its four centres.
//
// A triple's score needs only, for every candidate cell, its distance inside
// the area from the city cell and from each candidate; those are searched
// once per city (one search per candidate) instead of once per triple, and
// the triples are scored from them with running minima.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/CityAreasScratch.h"

namespace {

const char* const kCantPlace = "Can't place villages for this map";
const char* const kInvalidArea = "Invalid city area";
constexpr int32_t kNoPath = 99999;

void SetError(const char** error, const char* text) {
    if (error) *error = text;
}

struct Choice {
    int a = -1, b = -1, c = -1;
};

// Scores every triple of Land candidates; distance[x * j + p] is the distance
// inside the area from candidate x to candidate p, fromCity[p] the one from
// the city cell.
Choice BestTriple(int city, int cityTotal, const std::vector<int32_t>& distance,
                  const std::vector<int32_t>& fromCity, const std::vector<uint8_t>& land,
                  ProgressCallback progress, void* userData) {
    const int j = static_cast<int>(fromCity.size());
    std::vector<int32_t> withA(j), withB(j);
    int64_t best = INT32_MAX;
    Choice choice;
    const int64_t cube = int64_t{j} * j * j;
    for (int a = 0; a < j; ++a) {
        if (progress) {
            const int64_t u = j - a;
            progress(userData, static_cast<int>(int64_t{99} * city / cityTotal),
                     static_cast<int>(99 * (cube - u * u * u) / cube));
        }
        if (!land[a]) continue;
        const int32_t* da = &distance[static_cast<size_t>(a) * j];
        for (int p = 0; p < j; ++p) withA[p] = std::min(fromCity[p], da[p]);
        for (int b = a + 1; b < j; ++b) {
            if (!land[b]) continue;
            const int32_t* db = &distance[static_cast<size_t>(b) * j];
            for (int p = 0; p < j; ++p) withB[p] = std::min(withA[p], db[p]);
            for (int c = b + 1; c < j; ++c) {
                if (!land[c]) continue;
                const int32_t* dc = &distance[static_cast<size_t>(c) * j];
                int64_t sum = 0;
                int32_t worst = 0;
                for (int p = 0; p < j; ++p) {
                    const int32_t d = std::min(withB[p], dc[p]);
                    sum += d;
                    worst = std::max(worst, d);
                }
                const int64_t score = sum + (int64_t{j} * worst) / 2;
                if (score < best) {
                    best = score;
                    choice = {a, b, c};
                }
            }
        }
    }
    return choice;
}

int RunPlaceVillages(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                     void* userData) {
    CGameMap& map = *calc.map;
    ForgetImproveLists(calc);
    if (map.villPerCity != 3 || map.maxVillages < 3 * calc.cityCount) {
        SetError(error, kCantPlace);
        return 0;
    }
    auto objectCell = [&](const ObjectState& s, int* x, int* y) {
        *x = calc.CellX(s.column);
        *y = calc.CellY(s.row);
    };
    auto ownerCell = [&](int owner, int* x, int* y) {
        if (owner < 1 || owner >= static_cast<int>(calc.cityStates.size()) ||
            calc.cityStates[owner].absent)
            return false;
        objectCell(calc.cityStates[owner], x, y);
        return true;
    };

    // The old villages go; each village cell joins its city's own area.
    for (int v = 1; v < static_cast<int>(calc.villageStates.size()); ++v) {
        const ObjectState& s = calc.villageStates[v];
        if (s.absent) continue;
        int x = 0, y = 0, cx = 0, cy = 0;
        objectCell(s, &x, &y);
        map.RemoveVillage(x, y);
        if (s.ownerCity != 0 && ownerCell(s.ownerCity, &cx, &cy)) {
            map.SelectObject(cx, cy);
            map.AssignCell(x, y);
        }
    }
    // Their areas go back to their cities.
    const std::vector<int32_t>& passable = PassableNodes(calc);
    for (int32_t index : passable) {
        AreaNode& node = calc.nodes[index];
        const int v = node.subArea;
        if (v == 0) continue;
        const int owner = (v > 0 && v < static_cast<int>(calc.villageStates.size()))
                              ? calc.villageStates[v].ownerCity
                              : 0;
        node.city = static_cast<int16_t>(owner);
        node.subArea = 0;
        int cx = 0, cy = 0;
        if (owner != 0 && ownerCell(owner, &cx, &cy)) {
            map.SelectObject(cx, cy);
            map.AssignCell(calc.CellX(index / calc.rows), calc.CellY(index % calc.rows));
        }
    }
    calc.CheckConnected();  // for the component labels only

    const int cities = calc.cityCount;
    const int quota = calc.CityQuota();
    std::vector<std::vector<int32_t>> cityCells(static_cast<size_t>(std::max(cities, 0)) + 1);
    for (int32_t index : passable) {
        const int c = calc.nodes[index].city;
        if (c >= 1 && c <= cities) cityCells[c].push_back(index);
    }

    CAreaSearch search;
    std::vector<int32_t> candidates, distance, fromCity, slot(calc.nodes.size(), -1);
    std::vector<uint8_t> land;
    int nextVillage = 0;
    for (int i = 1; i <= cities; ++i) {
        const ObjectState& city = calc.cityStates[i];
        if (city.absent || static_cast<int>(cityCells[i].size()) != quota) {
            SetError(error, kInvalidArea);
            return 0;
        }
        candidates.clear();
        for (int32_t index : cityCells[i]) {
            const int column = index / calc.rows, row = index % calc.rows;
            if (calc.nodes[index].component == calc.mainComponent &&
                (std::abs(column - city.column) > 1 || std::abs(row - city.row) > 1))
                candidates.push_back(index);
        }
        const int j = static_cast<int>(candidates.size());
        if (j < 3) {
            SetError(error, kInvalidArea);
            return 0;
        }
        for (int p = 0; p < j; ++p) slot[candidates[p]] = p;
        auto inArea = [&](int32_t index) { return calc.nodes[index].city == i; };
        auto distancesFrom = [&](int32_t start, int32_t* out) {
            std::fill(out, out + j, kNoPath);
            search.Run(calc, &start, 1, INT_MAX - kStepDiagonal, inArea, [&](int32_t index, int32_t d) {
                if (slot[index] >= 0) out[slot[index]] = d;
                return true;
            });
        };
        fromCity.assign(j, kNoPath);
        distancesFrom(calc.NodeIndex(city.column, city.row), fromCity.data());
        distance.assign(static_cast<size_t>(j) * j, kNoPath);
        land.assign(j, 0);
        for (int p = 0; p < j; ++p) {
            distancesFrom(candidates[p], &distance[static_cast<size_t>(p) * j]);
            const int index = candidates[p];
            land[p] = map.CodeAt(calc.CellX(index / calc.rows), calc.CellY(index % calc.rows)) == kLand;
        }
        for (int p = 0; p < j; ++p) slot[candidates[p]] = -1;

        const Choice choice = BestTriple(i, cities, distance, fromCity, land, progress, userData);
        if (choice.a < 0) {
            SetError(error, kInvalidArea);
            return 0;
        }
        for (int pick : {choice.a, choice.b, choice.c}) {
            const int32_t index = candidates[pick];
            const int column = index / calc.rows, row = index % calc.rows;
            const int x = calc.CellX(column), y = calc.CellY(row);
            // Placing an earlier village can repair a neighbouring sea cell
            // over this one; the city then lacks a village, which must not
            // pass for success.
            if (!map.SetCellCode(x, y, kVillage)) {
                SetError(error, kInvalidArea);
                return 0;
            }
            map.SelectObject(calc.CellX(city.column), calc.CellY(city.row));
            map.AssignCell(x, y);
            if (++nextVillage < static_cast<int>(calc.villageStates.size())) {
                ObjectState& s = calc.villageStates[nextVillage];
                s.column = column;
                s.row = row;
                s.ownerCity = i;
                s.absent = 0;
            }
        }
    }
    calc.villageCount = static_cast<int16_t>(map.maxVillages);
    return 1;
}

}  // namespace

int CAreaCalculator::PlaceVillages(const char** error, ProgressCallback progress, void* userData) {
    return RunPlaceVillages(*this, error, progress, userData);
}
