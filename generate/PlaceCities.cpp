#include "generate/PlaceCities.h"

#include <algorithm>
#include <cmath>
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

// Rounds of evening out the shares and moving the new cities to the middle
// of their land: first, after each pass of moving cities out of small
// shares (at most kMovePasses), and last. A share below kSmallShare or above
// kLargeShare times the even one is small or large.
const int kSettleRounds = 24;
const int kMovePasses = 30;
const int kPassRounds = 3;
const int kLastSettleRounds = 160;
const double kSmallShare = 0.8;
const double kLargeShare = 1.2;
const int32_t kFar = std::numeric_limits<int32_t>::max();

std::string Text(const char* format, int a, int b = 0, int c = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The working state of one run, over stored cells (column * rows + row).
class CityLayout {
public:
    CityLayout(CGameMap& map, bool moveCities) : map_(map), rows_(map.rows), moveCities_(moveCities) {}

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
    struct Source {
        int32_t cell, who, start;
    };
    void Spread(const std::vector<Source>& sources, const std::function<void(int32_t)>& onLowered);

    CGameMap& map_;
    const int rows_;
    const bool moveCities_;
    std::vector<char> inMass_, plain_;
    std::vector<int32_t> near_;   // objects and new cities on or next to a cell
    std::vector<int32_t> dist_;   // land distance to the nearest city
    std::vector<int32_t> owner_;  // that city's place in cities_
    std::vector<int32_t> cities_; // the mass's cities: those standing first, then the new ones
    std::vector<int32_t> buckets_[142];  // Spread's queue, kept between spreads
    int standing_ = 0;
};

void CityLayout::Spread(const std::vector<Source>& sources, const std::function<void(int32_t)>& onLowered) {
    // Cells settle in the order of their distance and, at one distance, of
    // their number (which city takes a tied cell hangs on it): a bucket per
    // distance, sorted before it is walked. Steps cost 100 or 141, so the
    // distances in flight lie within 141 of the one walked; the sources join
    // when the walk reaches their start.
    std::vector<std::pair<int32_t, int32_t>> starts;  // (distance, cell)
    for (const Source& s : sources) {
        if (s.start >= dist_[static_cast<size_t>(s.cell)]) continue;
        dist_[static_cast<size_t>(s.cell)] = s.start;
        owner_[static_cast<size_t>(s.cell)] = s.who;
        if (onLowered) onLowered(s.cell);
        starts.emplace_back(s.start, s.cell);
    }
    std::sort(starts.begin(), starts.end());
    constexpr int kBuckets = 142;
    auto slot = [](int32_t d) { return static_cast<size_t>(((d % kBuckets) + kBuckets) % kBuckets); };
    std::vector<int32_t>* bucket = buckets_;
    size_t next = 0;
    int64_t inFlight = 0;
    for (int32_t d = starts.empty() ? 0 : starts.front().first; next < starts.size() || inFlight > 0; ++d) {
        if (inFlight == 0) d = std::max(d, starts[next].first);
        std::vector<int32_t>& current = bucket[slot(d)];
        for (; next < starts.size() && starts[next].first == d; ++next) {
            current.push_back(starts[next].second);
            ++inFlight;
        }
        if (current.empty()) continue;
        std::sort(current.begin(), current.end());
        inFlight -= static_cast<int64_t>(current.size());
        for (const int32_t i : current) {
            if (d != dist_[static_cast<size_t>(i)]) continue;  // lowered since it was queued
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
                    bucket[slot(nd)].push_back(n);
                    ++inFlight;
                }
        }
        current.clear();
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
        std::vector<Source> sources;
        for (int k = 0; k < standing_; ++k) sources.push_back({cities_[static_cast<size_t>(k)], k, 0});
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
        Spread({{pick, static_cast<int32_t>(cities_.size()) - 1, 0}}, offer);
    }

    // Settling: each city's land is the cells nearest to it, every city's
    // distances raised by a weight of its own that grows while its land is
    // larger than the share of every city and shrinks while it is smaller;
    // each new city then moves to the free cell of its land nearest to that
    // land's centre. The shares thereby even out where the land allows, and
    // the cities end in the middle of them.
    const int total = static_cast<int>(cities_.size());
    const double share = static_cast<double>(mass) / total;
    std::vector<int32_t> weight(static_cast<size_t>(total), 0);
    std::vector<double> sumX(static_cast<size_t>(total)), sumY(static_cast<size_t>(total));
    std::vector<int32_t> cells(static_cast<size_t>(total));
    std::vector<std::vector<int32_t>> land(static_cast<size_t>(total));

    // A move never brings a city nearer than half the side of a share's
    // square to another one (nor nearer than it already stood): the cities
    // by cells of that side, so that a test looks at a few only.
    const double gap = 0.5 * std::sqrt(share);
    const double gap2 = gap * gap;
    const int side = std::max(1, static_cast<int>(std::ceil(gap)));
    const int across = map_.columns / side + 1, down = rows_ / side + 1;
    std::vector<std::vector<int>> bucket(static_cast<size_t>(across) * down);
    auto bucketOf = [&](int32_t i) -> std::vector<int>& {
        return bucket[static_cast<size_t>(i / rows_ / side) * down + (i % rows_) / side];
    };
    for (int k = 0; k < total; ++k) bucketOf(cities_[static_cast<size_t>(k)]).push_back(k);
    // The squared distance from cell i to the nearest city but k, up to gap2.
    auto clearance = [&](int32_t i, int k) {
        const int c = i / rows_, r = i % rows_;
        double nearest = gap2;
        for (int a = c / side - 1; a <= c / side + 1; ++a)
            for (int b = r / side - 1; b <= r / side + 1; ++b) {
                if (a < 0 || b < 0 || a >= across || b >= down) continue;
                for (int other : bucket[static_cast<size_t>(a) * down + b]) {
                    if (other == k) continue;
                    const int32_t o = cities_[static_cast<size_t>(other)];
                    const double dx = c - o / rows_, dy = r - o % rows_;
                    nearest = std::min(nearest, dx * dx + dy * dy);
                }
            }
        return nearest;
    };
    auto settle = [&](int rounds) {
        std::fill(weight.begin(), weight.end(), 0);
        for (int round = 0; round < rounds; ++round) {
            dist_.assign(n, kFar);
            std::vector<Source> sources;
            for (int k = 0; k < total; ++k)
                sources.push_back({cities_[static_cast<size_t>(k)], k, weight[static_cast<size_t>(k)]});
            Spread(sources, nullptr);
            std::fill(sumX.begin(), sumX.end(), 0.0);
            std::fill(sumY.begin(), sumY.end(), 0.0);
            std::fill(cells.begin(), cells.end(), 0);
            for (auto& l : land) l.clear();
            for (size_t i = 0; i < n; ++i) {
                const int32_t k = owner_[i];
                if (!inMass_[i] || k < 0) continue;
                sumX[static_cast<size_t>(k)] += static_cast<double>(i / rows_);
                sumY[static_cast<size_t>(k)] += static_cast<double>(i % rows_);
                ++cells[static_cast<size_t>(k)];
                land[static_cast<size_t>(k)].push_back(static_cast<int32_t>(i));
            }
            bool moved = false;
            for (int k = 0; k < total; ++k) {
                // A land of s cells has a border of about 3.5 sqrt(s) cells; a
                // weight of w moves it by w / 200 steps, so this gain takes about
                // half of the excess away each round.
                const double excess = cells[static_cast<size_t>(k)] - share;
                weight[static_cast<size_t>(k)] += static_cast<int32_t>(100.0 * excess / (3.5 * std::sqrt(share)));
                if (k < standing_ || cells[static_cast<size_t>(k)] == 0) continue;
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
                const double keep = std::min(gap2, clearance(here, k));
                for (int32_t i : land[static_cast<size_t>(k)]) {
                    if (i == here || !Free(i)) continue;
                    const double a = away(i);
                    if (a < bestAway && clearance(i, k) >= keep) {
                        bestAway = a;
                        best = i;
                    }
                }
                Occupy(best, 1);
                if (best != here) {
                    std::vector<int>& from = bucketOf(here);
                    from.erase(std::find(from.begin(), from.end(), k));
                    bucketOf(best).push_back(k);
                    cities_[static_cast<size_t>(k)] = best;
                    moved = true;
                }
            }
            if (!moved && round >= rounds / 2) break;
        }
    };
    settle(kSettleRounds);
    // The weights even the shares out, but a share that its weight had to
    // stretch far (land behind a neck with too few cities, or too many
    // cities in a corner) leaves the dominion computation no connected
    // layout there. So cities move too: while some city's plain share (the
    // land nearer to it than to any other city) stays small, it moves to the
    // cell farthest from every city in one of the largest shares, and the
    // settling goes on from there.
    for (int pass = 0; moveCities_ && pass < kMovePasses; ++pass) {
        dist_.assign(n, kFar);
        std::vector<Source> sources;
        for (int k = 0; k < total; ++k) sources.push_back({cities_[static_cast<size_t>(k)], k, 0});
        Spread(sources, nullptr);
        std::fill(cells.begin(), cells.end(), 0);
        std::vector<int32_t> far(static_cast<size_t>(total), -1);
        for (size_t i = 0; i < n; ++i) {
            const int32_t k = owner_[i];
            if (!inMass_[i] || k < 0) continue;
            ++cells[static_cast<size_t>(k)];
            int32_t& f = far[static_cast<size_t>(k)];
            if (Free(static_cast<int32_t>(i)) && (f < 0 || dist_[i] > dist_[static_cast<size_t>(f)]))
                f = static_cast<int32_t>(i);
        }
        std::vector<int> small, big;
        for (int k = 0; k < total; ++k) {
            if (k >= standing_ && cells[static_cast<size_t>(k)] < kSmallShare * share) small.push_back(k);
            if (cells[static_cast<size_t>(k)] > kLargeShare * share && far[static_cast<size_t>(k)] >= 0) big.push_back(k);
        }
        // The smallest shares first, to the largest first; ties by number.
        auto size = [&](int k) { return cells[static_cast<size_t>(k)]; };
        std::sort(small.begin(), small.end(), [&](int a, int b) { return size(a) != size(b) ? size(a) < size(b) : a < b; });
        std::sort(big.begin(), big.end(), [&](int a, int b) { return size(a) != size(b) ? size(a) > size(b) : a < b; });
        int moves = 0;
        std::vector<uint8_t> touched(static_cast<size_t>(total), 0);
        for (size_t j = 0, b = 0; j < small.size() && b < big.size(); ++j) {
            const int k = small[j];
            while (b < big.size() && touched[static_cast<size_t>(big[b])]) ++b;
            if (b >= big.size()) break;
            const int32_t to = far[static_cast<size_t>(big[b])];
            touched[static_cast<size_t>(big[b])] = 1;
            ++b;
            if (!Free(to) || clearance(to, k) < gap2) continue;
            const int32_t here = cities_[static_cast<size_t>(k)];
            Occupy(here, -1);
            Occupy(to, 1);
            std::vector<int>& from = bucketOf(here);
            from.erase(std::find(from.begin(), from.end(), k));
            bucketOf(to).push_back(k);
            cities_[static_cast<size_t>(k)] = to;
            ++moves;
        }
        if (!moves) break;
        settle(kPassRounds);
    }
    if (moveCities_) settle(kLastSettleRounds);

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

int PlaceCities(CGameMap& map, std::string* message, bool moveCities) {
    std::string ignored;
    CityLayout layout(map, moveCities);
    return layout.Run(message ? message : &ignored);
}
