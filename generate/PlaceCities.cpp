#include "generate/PlaceCities.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include "generate/LandMass.h"
#include "generate/Random.h"
#include "model/GameMap.h"

namespace {

// Rounds of moving the new cities to the middle of their land; the layout
// settles within a handful.
const int kSettleRounds = 8;
const int32_t kFar = std::numeric_limits<int32_t>::max();

std::string Text(const char* format, int a, int b = 0, int c = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The working state of one run, over stored cells (column * rows + row).
class CityLayout {
public:
    explicit CityLayout(CGameMap& map) : map_(map), rows_(map.rows) {}

    int Run(std::string* message);

private:
    int X(int32_t i) const { return map_.left + i / rows_; }
    int Y(int32_t i) const { return map_.top - i % rows_; }

    // Where a new city may stand: plain Land of the mass with no object and
    // no other new city on it or next to it.
    bool Free(int32_t i) const { return plain_[static_cast<size_t>(i)] && near_[static_cast<size_t>(i)] == 0; }
    void Occupy(int32_t i, int delta) {
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) near_[static_cast<size_t>(i + dc * rows_ + dr)] += delta;
    }

    // Land distances (100 a side step, 141 a diagonal one, as the dominion
    // computations measure) from the sources, lowered where a new source
    // is nearer; onLowered hears of every cell whose distance fell.
    void Spread(std::vector<std::pair<int32_t, int32_t>> sources, const std::function<void(int32_t)>& onLowered);

    CGameMap& map_;
    const int rows_;
    std::vector<char> inMass_, plain_;
    std::vector<int32_t> near_;   // objects and new cities on or next to a cell
    std::vector<int32_t> dist_;   // land distance to the nearest city
    std::vector<int32_t> owner_;  // that city's place in cities_
    std::vector<int32_t> cities_; // the mass's cities: those standing first, then the new ones
    int standing_ = 0;
};

void CityLayout::Spread(std::vector<std::pair<int32_t, int32_t>> sources,
                        const std::function<void(int32_t)>& onLowered) {
    using Entry = std::pair<int32_t, int32_t>;  // (distance, cell)
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    for (const auto& [cell, who] : sources) {
        dist_[static_cast<size_t>(cell)] = 0;
        owner_[static_cast<size_t>(cell)] = who;
        if (onLowered) onLowered(cell);
        open.emplace(0, cell);
    }
    while (!open.empty()) {
        const auto [d, i] = open.top();
        open.pop();
        if (d > dist_[static_cast<size_t>(i)]) continue;
        for (int dc = -1; dc <= 1; ++dc)
            for (int dr = -1; dr <= 1; ++dr) {
                if (!dc && !dr) continue;
                const int32_t n = i + dc * rows_ + dr;
                if (!inMass_[static_cast<size_t>(n)]) continue;
                const int32_t nd = d + (dc && dr ? 141 : 100);
                if (nd >= dist_[static_cast<size_t>(n)]) continue;
                dist_[static_cast<size_t>(n)] = nd;
                owner_[static_cast<size_t>(n)] = owner_[static_cast<size_t>(i)];
                if (onLowered) onLowered(n);
                open.emplace(nd, n);
            }
    }
}

int CityLayout::Run(std::string* message) {
    const int missing = map_.maxCities - map_.cityCount;
    if (missing <= 0) {
        *message = "Every city is already placed.";
        return 0;
    }
    const LandMasses masses = FindLandMasses(map_);
    if (masses.largest == 0) {
        *message = "The map has no land for the cities.";
        return 0;
    }
    const size_t n = masses.label.size();
    inMass_.assign(n, 0);
    plain_.assign(n, 0);
    near_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        if (masses.label[i] != masses.largest) continue;
        inMass_[i] = 1;
        const int x = X(static_cast<int32_t>(i)), y = Y(static_cast<int32_t>(i));
        plain_[i] = map_.CodeAt(x, y) == kLand;
        if (map_.IsObject(x, y)) {
            Occupy(static_cast<int32_t>(i), 1);
            if (map_.IsCity(x, y)) cities_.push_back(static_cast<int32_t>(i));
        }
    }
    standing_ = static_cast<int>(cities_.size());
    const int perCity = map_.areaPerCity + map_.villPerCity * map_.areaPerVill;
    const int mass = masses.size[static_cast<size_t>(masses.largest)];
    const int64_t need = static_cast<int64_t>(standing_ + missing) * perCity;
    if (need > mass) {
        *message = Text("The largest land mass has %d cells; %d cities need %d.", mass, standing_ + missing,
                        static_cast<int>(need));
        return 0;
    }

    // Farthest-point seeding: each new city on the free cell farthest over
    // land from every city so far.
    dist_.assign(n, kFar);
    owner_.assign(n, -1);
    using Entry = std::pair<int32_t, int32_t>;  // (distance, -cell): farthest first, then the first cell
    std::priority_queue<Entry> farthest;
    auto offer = [&](int32_t i) {
        if (Free(i)) farthest.emplace(dist_[static_cast<size_t>(i)], -i);
    };
    if (standing_ > 0) {
        std::vector<std::pair<int32_t, int32_t>> sources;
        for (int k = 0; k < standing_; ++k) sources.emplace_back(cities_[static_cast<size_t>(k)], k);
        Spread(sources, nullptr);
    }
    for (size_t i = 0; i < n; ++i) offer(static_cast<int32_t>(i));
    for (int placed = 0; placed < missing; ++placed) {
        int32_t pick = -1;
        if (cities_.empty()) {
            std::vector<int32_t> free;
            for (size_t i = 0; i < n; ++i)
                if (Free(static_cast<int32_t>(i))) free.push_back(static_cast<int32_t>(i));
            if (!free.empty()) pick = free[static_cast<size_t>(RandomRange(0, static_cast<int>(free.size()) - 1))];
        } else {
            while (!farthest.empty()) {
                const auto [d, negative] = farthest.top();
                farthest.pop();
                // Distances only fall and free cells only get fewer, so a
                // stale or taken entry can go for good.
                if (d == dist_[static_cast<size_t>(-negative)] && Free(-negative)) {
                    pick = -negative;
                    break;
                }
            }
        }
        if (pick < 0) {
            *message = Text("Only %d of the %d missing cities find room on the largest land mass.", placed, missing);
            return 0;
        }
        Occupy(pick, 1);
        cities_.push_back(pick);
        Spread({{pick, static_cast<int32_t>(cities_.size()) - 1}}, offer);
    }

    // Settling: each new city moves to the free cell of its land (the cells
    // nearer to it than to any other city) that lies nearest to that land's
    // centre.
    const int total = static_cast<int>(cities_.size());
    std::vector<double> sumX(static_cast<size_t>(total)), sumY(static_cast<size_t>(total));
    std::vector<int32_t> cells(static_cast<size_t>(total));
    for (int round = 0; round < kSettleRounds; ++round) {
        dist_.assign(n, kFar);
        std::vector<std::pair<int32_t, int32_t>> sources;
        for (int k = 0; k < total; ++k) sources.emplace_back(cities_[static_cast<size_t>(k)], k);
        Spread(sources, nullptr);
        std::fill(sumX.begin(), sumX.end(), 0.0);
        std::fill(sumY.begin(), sumY.end(), 0.0);
        std::fill(cells.begin(), cells.end(), 0);
        std::vector<std::vector<int32_t>> land(static_cast<size_t>(total));
        for (size_t i = 0; i < n; ++i) {
            const int32_t k = owner_[i];
            if (!inMass_[i] || k < 0) continue;
            sumX[static_cast<size_t>(k)] += i / rows_;
            sumY[static_cast<size_t>(k)] += static_cast<double>(i % rows_);
            ++cells[static_cast<size_t>(k)];
            land[static_cast<size_t>(k)].push_back(static_cast<int32_t>(i));
        }
        bool moved = false;
        for (int k = standing_; k < total; ++k) {
            const int32_t here = cities_[static_cast<size_t>(k)];
            const double cx = sumX[static_cast<size_t>(k)] / cells[static_cast<size_t>(k)];
            const double cy = sumY[static_cast<size_t>(k)] / cells[static_cast<size_t>(k)];
            Occupy(here, -1);
            int32_t best = here;
            auto away = [&](int32_t i) {
                const double dx = i / rows_ - cx, dy = i % rows_ - cy;
                return dx * dx + dy * dy;
            };
            double bestAway = away(here);
            for (int32_t i : land[static_cast<size_t>(k)]) {
                if (i == here || !Free(i)) continue;
                const double a = away(i);
                if (a < bestAway) {
                    bestAway = a;
                    best = i;
                }
            }
            Occupy(best, 1);
            if (best != here) {
                cities_[static_cast<size_t>(k)] = best;
                moved = true;
            }
        }
        if (!moved) break;
    }

    for (int k = standing_; k < total; ++k) {
        const int32_t i = cities_[static_cast<size_t>(k)];
        if (map_.SetCellCode(X(i), Y(i), kCity) != 1 || !map_.IsCity(X(i), Y(i))) {
            // Cannot happen on a free cell with a city missing; take back
            // what was placed so that the map stays as it was.
            for (int j = standing_; j < k; ++j) {
                const int32_t c = cities_[static_cast<size_t>(j)];
                map_.SetCellCode(X(c), Y(c), kLand);
            }
            *message = "The cities could not be placed.";
            return 0;
        }
    }
    return 1;
}

}  // namespace

int PlaceCities(CGameMap& map, std::string* message) {
    std::string ignored;
    CityLayout layout(map);
    return layout.Run(message ? message : &ignored);
}
