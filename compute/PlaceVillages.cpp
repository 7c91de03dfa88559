// The automatic placement of three villages in every city area: the triple
// of cells that leaves the area nearest to its four centres.
//
// A triple's score needs only, for every candidate cell, its distance inside
// the area from the city cell and from each candidate; those are searched
// once per city (one search per candidate, over a small graph of the area's
// cells) instead of once per triple, and the triples are scored from them
// with running minima, skipping those that provably cannot become the choice.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "compute/AreaCalculator.h"
#include "compute/AreaScores.h"
#include "compute/CityAreasScratch.h"
#include "compute/OutOfMemory.h"
#include "model/EditorRules.h"

namespace {

const char* const kCantPlace = "Can't place villages for this map";
const char* const kInvalidArea = "Invalid city area";
constexpr int32_t kNoPath = area_scores::kNoPathDistance;

void SetError(const char** error, const char* text) {
    if (error) *error = text;
}

struct Choice {
    int a = -1, b = -1, c = -1;
};

// The triple scores run over the candidates in groups of kLanes, each group
// member with its own running sum and maximum, so that the compiler can do a
// group in one vector step; rows are padded with zeros to whole groups, and a
// zero term changes neither the sum nor the maximum.
constexpr int kLanes = 4;

// The score of a triple from the running minima of the city cell and two of
// its candidates (with2) and the third candidate's row: the sum of every
// candidate's distance to the nearest of the four centres, plus j / 2 times
// the largest one. Sum is int32_t where j times the largest distance fits.
template <class Sum>
int64_t Score(const int32_t* with2, const int32_t* row, int stride, int j) {
    Sum sum[kLanes] = {};
    int32_t worst[kLanes] = {};
    for (int p = 0; p < stride; p += kLanes) {
        for (int k = 0; k < kLanes; ++k) {
            const int32_t d = std::min(with2[p + k], row[p + k]);
            sum[k] += d;
            worst[k] = std::max(worst[k], d);
        }
    }
    int64_t total = 0;
    int32_t largest = 0;
    for (int k = 0; k < kLanes; ++k) {
        total += sum[k];
        largest = std::max(largest, worst[k]);
    }
    return total + (int64_t{j} * largest) / 2;
}

// How much nearer than `from` the row brings the candidates, summed; Sum as
// for Score.
template <class Sum>
int64_t Gain(const int32_t* from, const int32_t* row, int stride) {
    Sum gain[kLanes] = {};
    for (int p = 0; p < stride; p += kLanes) {
        for (int k = 0; k < kLanes; ++k) gain[k] += std::max(0, from[p + k] - row[p + k]);
    }
    int64_t total = 0;
    for (int k = 0; k < kLanes; ++k) total += gain[k];
    return total;
}

// out = the smaller of x and y at every candidate; returns out's sum. Sum as
// for Score.
template <class Sum>
int64_t MinInto(const int32_t* x, const int32_t* y, int32_t* out, int stride) {
    Sum sum[kLanes] = {};
    for (int p = 0; p < stride; p += kLanes) {
        for (int k = 0; k < kLanes; ++k) {
            out[p + k] = std::min(x[p + k], y[p + k]);
            sum[k] += out[p + k];
        }
    }
    int64_t total = 0;
    for (int k = 0; k < kLanes; ++k) total += sum[k];
    return total;
}

// Scores every triple of Land candidates; distance[x * j + p] is the distance
// inside the area from candidate x to candidate p, fromCity[p] the one from
// the city cell. The answer is the first triple (a < b < c, in loop order)
// whose score is the smallest below INT32_MAX.
//
// Only triples that could take the place of the current choice need a full
// score: one whose lower bound is not below the best score so far cannot
// (ties keep the earlier triple), nor can one whose bound exceeds the score
// of a triple known beforehand (the final smallest score is at most that),
// so skipping either kind leaves the same choice. Every term is at least 0.
// The bounds:
// - for a candidate a or a pair (a, b): every later Land candidate's
//   distance to p is at least the smallest such distance (suffixMin), which
//   bounds every term of every triple that extends it;
// - for a triple: its sum is that of a and b's minima less what c brings
//   nearer, and c brings a term no nearer than it brings it from a's minima
//   (gainA) or from b alone (gainFrom); its largest term is at least that of
//   the few candidates farthest from the city, a and b.
Choice BestTriple(int city, int cityTotal, const std::vector<int32_t>& distance,
                  const std::vector<int32_t>& fromCity, const std::vector<uint8_t>& land,
                  ProgressCallback progress, void* userData) {
    const int j = static_cast<int>(fromCity.size());
    const int stride = (j + kLanes - 1) / kLanes * kLanes;
    std::vector<int32_t> rows(static_cast<size_t>(j) * stride, 0);
    int32_t largest = *std::max_element(fromCity.begin(), fromCity.end());
    for (int x = 0; x < j; ++x) {
        const int32_t* from = &distance[static_cast<size_t>(x) * j];
        std::copy(from, from + j, &rows[static_cast<size_t>(x) * stride]);
        largest = std::max(largest, *std::max_element(from, from + j));
    }
    auto row = [&](int x) { return &rows[static_cast<size_t>(x) * stride]; };
    const bool narrow = int64_t{j} * largest <= INT32_MAX;
    auto score = [&](const int32_t* with2, const int32_t* third) {
        return narrow ? Score<int32_t>(with2, third, stride, j) : Score<int64_t>(with2, third, stride, j);
    };
    auto gain = [&](const int32_t* from, const int32_t* third) {
        return narrow ? Gain<int32_t>(from, third, stride) : Gain<int64_t>(from, third, stride);
    };
    auto minInto = [&](const int32_t* x, const int32_t* y, int32_t* out) {
        return narrow ? MinInto<int32_t>(x, y, out, stride) : MinInto<int64_t>(x, y, out, stride);
    };
    std::vector<int32_t> cityRow(stride, 0);
    std::copy(fromCity.begin(), fromCity.end(), cityRow.begin());

    // suffixMin[x * stride + p]: the smallest distance to p from a Land
    // candidate numbered x or later (kNoPath when there is none, which is no
    // lower than any distance that can be taken). Its score with a's or a
    // and b's minima bounds every triple that extends them.
    std::vector<int32_t> suffixMin(static_cast<size_t>(j + 1) * stride, kNoPath);
    for (int x = j - 1; x >= 0; --x) {
        int32_t* out = &suffixMin[static_cast<size_t>(x) * stride];
        const int32_t* next = out + stride;
        if (land[x]) minInto(next, row(x), out);
        else std::copy(next, next + stride, out);
    }
    auto extensionBound = [&](const int32_t* with, int after) {
        return score(with, &suffixMin[static_cast<size_t>(after) * stride]);
    };
    // gainFrom[b * j + c] for Land b < c; kNotLand where c is not Land, which
    // no bound lets through.
    constexpr int64_t kNotLand = -(int64_t{1} << 60);
    std::vector<int64_t> gainFrom(static_cast<size_t>(j) * j, kNotLand);
    for (int b = 0; b < j; ++b) {
        if (!land[b]) continue;
        for (int c = b + 1; c < j; ++c) {
            if (land[c]) gainFrom[static_cast<size_t>(b) * j + c] = gain(row(b), row(c));
        }
    }

    // A good triple to start from: the best Land candidate added one at a
    // time, then single replacements while they improve the score.
    std::vector<int32_t> withA(stride, 0), withB(stride, 0);
    std::vector<int64_t> gainA(j, 0);
    std::vector<int> farFirst(j), pass(j);
    std::vector<int64_t> passBound(j);
    int64_t known = INT64_MAX;
    {
        int pick[3] = {-1, -1, -1};
        // withB: the minima of the city and the picks other than pick[k].
        auto others = [&](int k) {
            std::copy(cityRow.begin(), cityRow.end(), withB.begin());
            for (int m = 0; m < 3; ++m) {
                if (m != k && pick[m] >= 0) minInto(withB.data(), row(pick[m]), withB.data());
            }
        };
        auto taken = [&](int x) { return x == pick[0] || x == pick[1] || x == pick[2]; };
        for (int k = 0; k < 3; ++k) {
            others(k);
            int64_t bestHere = INT64_MAX;
            for (int x = 0; x < j; ++x) {
                if (!land[x] || taken(x)) continue;
                const int64_t s = score(withB.data(), row(x));
                if (s < bestHere) {
                    bestHere = s;
                    pick[k] = x;
                }
            }
            known = bestHere;
        }
        for (bool improved = pick[2] >= 0; improved;) {
            improved = false;
            for (int k = 0; k < 3; ++k) {
                others(k);
                for (int x = 0; x < j; ++x) {
                    if (!land[x] || taken(x)) continue;
                    const int64_t s = score(withB.data(), row(x));
                    if (s < known) {
                        known = s;
                        pick[k] = x;
                        improved = true;
                    }
                }
            }
        }
        if (pick[2] < 0) known = INT64_MAX;
    }

    int64_t best = INT32_MAX;
    // Triples whose bound reaches this cannot change the choice.
    auto limit = [&]() { return known < best ? known + 1 : best; };
    Choice choice;
    const int64_t cube = int64_t{j} * j * j;
    for (int a = 0; a < j; ++a) {
        if (progress) {
            const int64_t u = j - a;
            progress(userData, static_cast<int>(int64_t{99} * city / cityTotal),
                     static_cast<int>(99 * (cube - u * u * u) / cube));
        }
        if (!land[a]) continue;
        minInto(cityRow.data(), row(a), withA.data());
        if (extensionBound(withA.data(), a + 1) >= limit()) continue;
        for (int c = a + 2; c < j; ++c) {
            if (land[c]) gainA[c] = gain(withA.data(), row(c));
        }
        // The candidates farthest from the city and a first: those of b's
        // minima cannot be farther.
        for (int p = 0; p < j; ++p) farFirst[p] = p;
        std::sort(farFirst.begin(), farFirst.end(), [&](int x, int y) { return withA[x] > withA[y]; });
        for (int b = a + 1; b < j; ++b) {
            if (!land[b]) continue;
            const int64_t sumB = minInto(withA.data(), row(b), withB.data());
            if (extensionBound(withB.data(), b + 1) >= limit()) continue;
            // The three candidates farthest from the city, a and b.
            int h0 = 0, h1 = 0, h2 = 0;
            int32_t v0 = -1, v1 = -1, v2 = -1;
            for (int p : farFirst) {
                if (withA[p] <= v2) break;
                const int32_t w = withB[p];
                if (w <= v2) continue;
                if (w > v1) {
                    v2 = v1;
                    h2 = h1;
                    if (w > v0) {
                        v1 = v0;
                        h1 = h0;
                        v0 = w;
                        h0 = p;
                    } else {
                        v1 = w;
                        h1 = p;
                    }
                } else {
                    v2 = w;
                    h2 = p;
                }
            }
            // The bounds of every c first, then the full scores of those
            // that pass; the best score only falls meanwhile, so a bound that
            // failed then fails now.
            const int64_t* gainB = &gainFrom[static_cast<size_t>(b) * j];
            const int64_t bar = limit();
            int passed = 0;
            for (int c = b + 1; c < j; ++c) {
                const int32_t* dc = row(c);
                const int32_t worst = std::max({std::min(v0, dc[h0]), std::min(v1, dc[h1]),
                                                std::min(v2, dc[h2])});
                const int64_t bound = sumB - std::min(gainA[c], gainB[c]) + (int64_t{j} * worst) / 2;
                pass[passed] = c;
                passBound[passed] = bound;
                passed += bound < bar;
            }
            for (int k = 0; k < passed; ++k) {
                if (passBound[k] >= limit()) continue;
                const int c = pass[k];
                const int64_t s = score(withB.data(), row(c));
                if (s < best) {
                    best = s;
                    choice = {a, b, c};
                }
            }
        }
    }
    return choice;
}

// One city area as a small graph: its cells numbered in list order and, for
// each, the steps to its neighbours in the area (the steps a search inside
// the area may take: the eight neighbours of the storage index, inside the
// grid's index range). Shortest distances do not depend on the order in
// which a search settles cells, so searching this graph gives the distances
// a search over the grid limited to the area gives, without touching nodes.
class CAreaGraph {
public:
    // local[slot] must be -1 for every node outside cells (by slot,
    // CAreaNodes); it is left numbering the cells until Forget.
    void Build(const CAreaCalculator& calc, const std::vector<int32_t>& cells, std::vector<int32_t>& local) {
        const int n = static_cast<int>(cells.size());
        for (int u = 0; u < n; ++u) local[calc.nodes.Slot(cells[u])] = u;
        first.assign(1, 0);
        to.clear();
        cost.clear();
        const auto steps = calc.NodeSteps([&local](int32_t next) { return local[next] >= 0; });
        for (int u = 0; u < n; ++u) {
            steps(calc.nodes.Slot(cells[u]), [&](int32_t next, int32_t c) {
                to.push_back(local[next]);
                cost.push_back(c);
            });
            first.push_back(static_cast<int32_t>(to.size()));
        }
        dist.assign(n, kFar);
    }
    static void Forget(const CAreaCalculator& calc, const std::vector<int32_t>& cells, std::vector<int32_t>& local) {
        for (int32_t index : cells) local[calc.nodes.Slot(index)] = -1;
    }

    // Distances from a cell of the grid (in the area or not, as the grid
    // search starts anywhere) to every cell of the area; kFar where none.
    const std::vector<int32_t>& From(const CAreaCalculator& calc, int32_t start,
                                     const std::vector<int32_t>& local) {
        std::fill(dist.begin(), dist.end(), kFar);
        search.Prepare(static_cast<int32_t>(dist.size()));
        const int32_t slot = calc.nodes.Slot(start);
        if (local[slot] >= 0) {
            search.Start(local[slot], 0);
        } else {
            const auto steps = calc.NodeSteps([&local](int32_t next) { return local[next] >= 0; });
            steps(slot, [&](int32_t next, int32_t c) { search.Start(local[next], c); });
        }
        search.Run(
            kFar - kStepDiagonal,
            [this](int32_t u, auto&& relax) {
                for (int32_t e = first[u]; e < first[u + 1]; ++e) relax(to[e], cost[e]);
            },
            [this](int32_t u, int32_t d) {
                dist[u] = d;
                return true;
            });
        return dist;
    }

    static constexpr int32_t kFar = CBucketSearch::kFar;

private:
    std::vector<int32_t> first, to, cost, dist;
    CBucketSearch search;
};

int RunPlaceVillages(CAreaCalculator& calc, const char** error, ProgressCallback progress,
                     void* userData) {
    CGameMap& map = *calc.map;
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
    // A cell cut off from its city counts as land beyond the main mass:
    // neither a candidate nor scored (a village there would be isolated).
    calc.MarkConnectedCells();

    const int cities = calc.cityCount;
    const int quota = calc.CityQuota();
    std::vector<std::vector<int32_t>> cityCells(static_cast<size_t>(std::max(cities, 0)) + 1);
    for (int32_t index : passable) {
        const int c = calc.nodes[index].city;
        if (c >= 1 && c <= cities) cityCells[c].push_back(index);
    }

    CAreaGraph graph;
    std::vector<int32_t> candidates, distance, fromCity, local(calc.nodes.StoredCount(), -1);
    std::vector<uint8_t> land;
    int nextVillage = 0;
    for (int i = 1; i <= cities; ++i) {
        const ObjectState& city = calc.cityStates[i];
        if (city.absent || static_cast<int>(cityCells[i].size()) != quota) {
            SetError(error, kInvalidArea);
            return 0;
        }
        // A city whose connected land holds fewer than three cells away from
        // it (the rest of its area cut off behind a neck) may have its
        // villages next to it instead; everywhere else the rule stays.
        for (bool nextToCity : {false, true}) {
            candidates.clear();
            for (int32_t index : cityCells[i]) {
                const int column = index / calc.rows, row = index % calc.rows;
                const bool apart = std::abs(column - city.column) > 1 || std::abs(row - city.row) > 1;
                const bool own = column == city.column && row == city.row;
                if (calc.nodes[index].component == calc.mainComponent && calc.nodes[index].mark &&
                    (apart || (nextToCity && !own)))
                    candidates.push_back(index);
            }
            if (candidates.size() >= 3) break;
        }
        const int j = static_cast<int>(candidates.size());
        if (j < 3) {
            SetError(error, kInvalidArea);
            return 0;
        }
        graph.Build(calc, cityCells[i], local);
        auto distancesFrom = [&](int32_t start, int32_t* out) {
            const std::vector<int32_t>& d = graph.From(calc, start, local);
            for (int p = 0; p < j; ++p) {
                const int32_t e = d[local[calc.nodes.Slot(candidates[p])]];
                out[p] = e == CAreaGraph::kFar ? kNoPath : e;
            }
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
        CAreaGraph::Forget(calc, cityCells[i], local);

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
    return GuardMemory(error, kComputationOutOfMemoryMessage,
                       [&] { return RunPlaceVillages(*this, error, progress, userData); });
}
