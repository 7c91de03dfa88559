// The balanced City Areas method: exact quotas, areas that hang together
// as the validity check reads them, the transportation optimum, and how the
// command chooses between it and the growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "PipelineMaps.h"
#include "bench/BenchMaps.h"
#include "compute/BalancedAreas.h"
#include "compute/CityAreasCommand.h"
#include "compute/Validity.h"
#include "compute/VillageAreasCommand.h"
#include "generate/LandGenerator.h"
#include "generate/PlaceCities.h"
#include "generate/Random.h"
#include "support/MapParams.h"

namespace {

// Rows of text: '.' land, '~' sea, '#' mountain, 'C' city. Quota =
// areaPerCity + 3 x areaPerVill.
std::unique_ptr<CGameMap> Draw(const std::vector<std::string>& rows, int areaPerCity, int areaPerVill) {
    const int columns = static_cast<int>(rows[0].size()) + 2, height = static_cast<int>(rows.size()) + 2;
    int cities = 0;
    for (const std::string& r : rows) cities += static_cast<int>(std::count(r.begin(), r.end(), 'C'));
    auto m = NewMap({.columns = columns, .rows = height, .left = 0, .bottom = 0, .maxCities = cities,
                     .maxVillages = cities * 3, .areaPerCity = areaPerCity, .areaPerVill = areaPerVill});
    for (int r = 0; r < height - 2; ++r)
        for (int c = 0; c < columns - 2; ++c) {
            const int x = 1 + c, y = m->top - 1 - r;
            const char ch = rows[r][c];
            m->CellAt(x, y).code = ch == '~' ? kSea : ch == '#' ? kMountain : kLand;
            if (ch == 'C') {
                m->CellAt(x, y).code = kCity;
                m->CellAt(x, y).city = m->AddCity(x, y);
            }
        }
    return m;
}

int OwnedCells(const CGameMap& m, int c) {
    int n = 0;
    for (int x = m.left + 1; x < m.right; ++x)
        for (int y = m.bottom + 1; y < m.top; ++y) n += m.IsPassable(x, y) && m.GetOwnerCity(x, y) == c;
    return n;
}

int Balanced(CGameMap& m, CityAreasOutcome* outcome = nullptr, std::string* error = nullptr) {
    CAreaCalculator calc(&m);
    const char* text = nullptr;
    const int ok =
        RunCityAreasCommand(calc, &text, nullptr, nullptr, nullptr, nullptr, CityAreasMethod::kBalanced, outcome);
    if (error) *error = text ? text : "";
    return ok;
}

std::string Owners(const CGameMap& m) {
    std::string s;
    for (const auto& column : m.cells)
        for (const MapCell& cell : column) s += std::to_string(cell.city) + "," + std::to_string(cell.village) + ";";
    return s;
}

TEST(BalancedAreas, QuotasAndConnectedAreasOnDrawnMaps) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int areaPerCity, areaPerVill;
    };
    const Case cases[] = {
        // The room beyond the neck is nearest to neither city's own room
        // alone; it must go whole to one of them, through the neck.
        {"neck",
         {"..C.....~~~~~~~~",
          "........~~~~~~~~",
          "........~.......",
          "..C.............",
          "........~.......",
          "........~~~~~~~~"},
         5, 10},
        // A city at the tip of a peninsula takes the peninsula and then
        // land beyond its root.
        {"peninsula",
         {"C.........~~~~~~~",
          "~~~~~~~~...~~~~~~",
          "~~~~~~~~........~",
          "~~~~~~~~...C....~",
          "~~~~~~~~........."},
         7, 4},
        // An island without a city goes to a city by straight line; the
        // main land still gives every city its share.
        {"island",
         {"C......~~...",
          ".......~~...",
          "......C~~...",
          ".......~~.~~"},
         7, 4},
        // Mountains split the land; corner steps between two mountains
        // join areas, corner steps past land do not.
        {"mountains",
         {"C...#...##",
          "..........",
          "##.##..C..",
          "..........",
          "C...#....."},
         2, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto m = Draw(k.rows, k.areaPerCity, k.areaPerVill);
        const int quota = k.areaPerCity + 3 * k.areaPerVill;
        ASSERT_EQ(m->CountPassable(), m->maxCities * quota) << "fixture: land must equal the quotas";
        CityAreasOutcome outcome;
        std::string error;
        ASSERT_EQ(Balanced(*m, &outcome, &error), 1) << error;
        for (int c = 1; c <= m->maxCities; ++c) EXPECT_EQ(OwnedCells(*m, c), quota) << "city " << c;
        EXPECT_EQ(m->CountUnclaimed(), 0);
        EXPECT_EQ(CountDetachedCells(*m), 0);
        EXPECT_EQ(outcome.balancedDetached, 0);
        EXPECT_EQ(CheckCityAreas(*m, nullptr, 1), 1);
        // The validity check sees the same: Rules 0 and 0.2 pass, nothing
        // is reported cut off.
        std::string report;
        CheckValidity(*m, &report);
        EXPECT_EQ(report.find("isolated"), std::string::npos) << report;
    }
}

// The plain transportation optimum: every city sends quota - 1 units (its
// own cell is its own) to cells taking one each, costs being path distances
// (side 100, corner 141, through passable cells); successive shortest paths.
int64_t PlainOptimum(const CGameMap& m) {
    struct P {
        int x, y;
    };
    std::vector<P> cells, cities;
    for (int x = m.left + 1; x < m.right; ++x)
        for (int y = m.bottom + 1; y < m.top; ++y) {
            if (!m.IsPassable(x, y)) continue;
            (m.IsCity(x, y) ? cities : cells).push_back({x, y});
        }
    auto pathDistances = [&](P from) {
        std::vector<int64_t> d(m.columns * m.rows, INT64_MAX / 4);
        auto at = [&](int x, int y) { return (x - m.left) * m.rows + (m.top - y); };
        using Item = std::pair<int64_t, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> q;
        d[at(from.x, from.y)] = 0;
        q.emplace(0, at(from.x, from.y));
        while (!q.empty()) {
            auto [dist, i] = q.top();
            q.pop();
            if (dist != d[i]) continue;
            const int x = m.left + i / m.rows, y = m.top - i % m.rows;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    if ((!dx && !dy) || !m.IsPassable(x + dx, y + dy)) continue;
                    const int64_t nd = dist + (dx && dy ? 141 : 100);
                    if (nd < d[at(x + dx, y + dy)]) {
                        d[at(x + dx, y + dy)] = nd;
                        q.emplace(nd, at(x + dx, y + dy));
                    }
                }
        }
        std::vector<int64_t> out;
        for (P c : cells) out.push_back(d[at(c.x, c.y)]);
        return out;
    };
    const int nc = static_cast<int>(cities.size()), nv = static_cast<int>(cells.size());
    std::vector<std::vector<int64_t>> cost;
    for (P c : cities) cost.push_back(pathDistances(c));
    const int quota = m.areaPerCity + m.villPerCity * m.areaPerVill;
    // Residual graph: source 0, cities 1..nc, cells nc+1.., sink nc+nv+1.
    const int n = nc + nv + 2, sink = n - 1;
    struct E {
        int to;
        int cap;
        int64_t cost;
    };
    std::vector<E> edges;
    std::vector<std::vector<int>> out(n);
    auto add = [&](int a, int b, int cap, int64_t c) {
        out[a].push_back(static_cast<int>(edges.size()));
        edges.push_back({b, cap, c});
        out[b].push_back(static_cast<int>(edges.size()));
        edges.push_back({a, 0, -c});
    };
    for (int i = 0; i < nc; ++i) add(0, 1 + i, quota - 1, 0);
    for (int i = 0; i < nc; ++i)
        for (int j = 0; j < nv; ++j) add(1 + i, 1 + nc + j, 1, cost[i][j]);
    for (int j = 0; j < nv; ++j) add(1 + nc + j, sink, 1, 0);
    int64_t total = 0;
    for (int sent = 0; sent < nc * (quota - 1); ++sent) {
        std::vector<int64_t> d(n, INT64_MAX / 4);
        std::vector<int> via(n, -1);
        d[0] = 0;
        for (bool changed = true; changed;) {
            changed = false;
            for (int a = 0; a < n; ++a)
                for (int e : out[a])
                    if (edges[e].cap > 0 && d[a] + edges[e].cost < d[edges[e].to]) {
                        d[edges[e].to] = d[a] + edges[e].cost;
                        via[edges[e].to] = e;
                        changed = true;
                    }
        }
        if (via[sink] < 0) return -1;
        for (int v = sink; v != 0; v = edges[via[v] ^ 1].to) {
            --edges[via[v]].cap;
            ++edges[via[v] ^ 1].cap;
        }
        total += d[sink];
    }
    return total;
}

TEST(BalancedAreas, AssignmentIsTheTransportationOptimum) {
    // Land to spare, so that the optimum has choices to make.
    const std::vector<std::vector<std::string>> maps = {
        {"C.......~....", "......~~~....", "..C....~..C..", "...........~.", ".....~......C"},
        {"C...#.......", "....#..C....", "..###.......", "....C...~~..", "..........C."},
    };
    for (const auto& rows : maps) {
        auto m = Draw(rows, 3, 2);
        CAreaCalculator calc(m.get());
        CBalancedCityAreas balanced(calc);
        const char* error = nullptr;
        ASSERT_EQ(balanced.Compute(&error, nullptr, nullptr), 1) << (error ? error : "");
        const int64_t plain = PlainOptimum(*m);
        ASSERT_GT(plain, 0);
        // The tie-break may trade less than a quarter of a hundredth per cell.
        const int64_t cells = m->CountPassable();
        EXPECT_GE(balanced.Report().optimumDistance, plain);
        EXPECT_LE(balanced.Report().optimumDistance, plain + cells / 4);
        EXPECT_GE(balanced.TotalDistance(), balanced.Report().optimumDistance);
        // With land to spare, only the quotas are owned.
        balanced.WriteToMap();
        for (int c = 1; c <= m->maxCities; ++c) EXPECT_EQ(OwnedCells(*m, c), 9);
    }
}

TEST(BalancedAreas, SameMapSameAreas) {
    auto a = GenerateMap(60, 40, 24, 2);
    auto b = GenerateMap(60, 40, 24, 2);
    ASSERT_EQ(Owners(*a), Owners(*b));
    ASSERT_EQ(Balanced(*a), 1);
    ASSERT_EQ(Balanced(*b), 1);
    EXPECT_EQ(Owners(*a), Owners(*b));
}

// Land in one piece whose cities leave no connected layout behind a neck:
// where the chains that keep every area whole cannot balance the areas,
// chains that cut the fewest cells off do (683 cells stayed cut off here
// when only the free cells were handed out), every quota exact.
TEST(BalancedAreas, WhereNoWholeLayoutExistsFewCellsStayCutOff) {
    CGameMap map = MakeMap({.columns = 250, .rows = 250, .maxCities = 400, .maxVillages = 1200});
    SeedRandom(8);
    ASSERT_TRUE(CLandGenerator(map, nullptr, true).Generate());
    SeedRandom(8);
    std::string message;
    ASSERT_EQ(PlaceCities(map, &message), 1) << message;
    ASSERT_EQ(Balanced(map), 1);
    EXPECT_EQ(CheckCityAreas(map, nullptr, 1), 1);
    const int detached = CountDetachedCells(map);
    EXPECT_GT(detached, 0);  // still a map without a whole layout
    EXPECT_LT(detached, 150);
}

// Islands that only the cities at one end of a long coast lie near: a
// city at the coast's every other cell, the islands off its first 100.
std::unique_ptr<CGameMap> FarIslandsCoast(int cities) {
    std::string coast;
    for (int c = 0; c < cities; ++c) coast += "C.";
    std::vector<std::string> rows(9, std::string(coast.size(), '~'));
    rows[0] = coast;
    for (int r = 3; r < 9; ++r) rows[r].replace(0, 100, std::string(100, '.'));
    return Draw(rows, 1, 1);  // areas 1 and 1, three villages: 4 cells a city
}

// The cities at the coast's other end find island cells only once every
// cell may go to every city, which takes lists of more than 255 cities.
TEST(BalancedAreas, ManyCitiesFarFromTheIslandsStillGetTheirQuotas) {
    constexpr int kCities = 300, kQuota = 4;
    auto m = FarIslandsCoast(kCities);
    ASSERT_EQ(m->CountPassable(), kCities * kQuota) << "fixture: land must equal the quotas";
    std::string error;
    ASSERT_EQ(Balanced(*m, nullptr, &error), 1) << error;
    for (int c = 1; c <= kCities; ++c) EXPECT_EQ(OwnedCells(*m, c), kQuota) << "city " << c;
    EXPECT_EQ(m->CountUnclaimed(), 0);
}

// The same coast, once by way of the longer lists and once by way of the
// coarse problem that prices the cities for the islands first: both find
// every quota and the same optimum, up to the tie-break's quarter of a
// hundredth per cell, and the coarse way with far fewer arcs.
TEST(BalancedAreas, IslandsPricedCoarselyGetTheSameOptimum) {
    constexpr int kCities = 300, kQuota = 4;
    int64_t optimum[2] = {0, 0};
    int arcs[2] = {0, 0};
    for (int coarse = 0; coarse < 2; ++coarse) {
        SCOPED_TRACE(coarse ? "coarse" : "longer lists");
        auto m = FarIslandsCoast(kCities);
        CAreaCalculator calc(m.get());
        CBalancedCityAreas balanced(calc);
        balanced.coarseIslandArcs = coarse ? 0 : int64_t{1} << 40;
        const char* error = nullptr;
        ASSERT_EQ(balanced.Compute(&error, nullptr, nullptr), 1) << (error ? error : "");
        optimum[coarse] = balanced.Report().optimumDistance;
        arcs[coarse] = balanced.Report().arcs;
        balanced.WriteToMap();
        for (int c = 1; c <= kCities; ++c) EXPECT_EQ(OwnedCells(*m, c), kQuota) << "city " << c;
        EXPECT_EQ(m->CountUnclaimed(), 0);
    }
    EXPECT_GT(optimum[0], 0);
    EXPECT_LE(std::abs(optimum[1] - optimum[0]), kCities * kQuota / 4);
    EXPECT_LT(arcs[1], arcs[0] / 4);
}

// Maps of the benchmark families (generated, unless said), measured against
// the transportation optimum, with what each row guards:
// - 60 x 40 seed 6: the trades that join the assignment's cut-off cells
//   carry cells far (1.0713); areas grown from the assignment's prices come
//   out shorter (1.0088), and rings of areas that each hand a border cell
//   on shorten them again (1.0077), every area whole;
// - 60 x 40 seed 19: a neck of one cell beside a city shuts two cities in
//   with 63 cells less than they need; those cells go to them cut off, as
//   near to them as the areas around allow (1.0003; 1.0596 while the free
//   cells' chains were priced from the solver's raw potentials, 1.0949
//   without whole cells going cut off to short cities);
// - 60 x 40 seed 8: the same pricing (1.0548 before), and no chain that
//   cuts may leave a city too little whole land for its villages (52 cells
//   cut off instead of 48 without);
// - 60 x 40 seed 20: the chains that may cut also run from where the trades
//   stopped (1.0087 and 9 cells cut off without);
// - 120 x 120 seed 2: the areas kept never leave a city too few plain Land
//   cells for Place Villages, which a city with two whole cells would fail;
// - 120 x 120 land in one piece, seed 10: the cut-off cells of the chains
//   from where the trades stopped placed anew (1.0752 without: the other
//   areas that keep as few cells cut off lie far from the optimum);
// - 120 x 120 seed 20: cut-off cells far from their cities move nearer, in
//   rings where such a city hands one on and takes a nearer one cut off
//   (1.0124 without);
// - 250 x 250 land in one piece, seed 1: in those rings any city nearer to
//   a cut-off cell than its owner may take it and hand on a border cell
//   (1.0070 while only cities with cells cut off could take one);
// - 120 x 120 seed 18: the rings join cut-off cells wherever they can (71
//   cells cut off while they only shortened), and paths carry a cut-off
//   cell across whole areas, each taking it at one end and paying at the
//   other (53 without them);
// - 120 x 120 seed 19: every way of repairing is finished, and each group
//   of cities whose areas cover the same cells in two of them takes the
//   better one's (1.0096 while only the best way as a whole was finished);
// - 250 x 250 land in one piece, seed 4: the same, and cities behind a neck
//   pass their cut-off cells to cities nearer to them behind the same neck
//   (1.0071 with neither, 1.0067 without the latter);
// - 120 x 120 land in one piece, seed 47: where the areas that cut the
//   fewest cells off lie more than a hundredth above the optimum, groups
//   take another way's areas until the whole lies within it (1.0116 with
//   34 cells cut off before, 88 now);
// - 60 x 40 seed 172: the same where no cell is cut off (1.0223 while only
//   areas with cells cut off looked at the other ways);
// - 60 x 40 seed 149: the bound counts the islands' part as the optimum
//   does (1.0130 while it compared the main land alone with the whole);
// - 60 x 40 seed 134: areas that hang together stay so, even above the
//   bound (35 cells cut off for 1.0064 otherwise);
// - 120 x 120 seed 17: a city left with too little land beside it takes
//   the piece of a neighbour's area that hangs on a cell it touches, and
//   pays with cells cut off from it (Place Villages refused it before);
// - 250 x 250 seed 4: such a city takes several pieces in turn, each giving
//   it Land or more land that hangs together with it (Place Villages
//   refused it while every piece had to lower the shortfall itself);
// - 250 x 250 seed 10: a piece may leave its giver crowded, since a
//   crowded city may still take its villages (Place Villages refused the
//   taker while the crowded cities counted first).
TEST(BalancedAreas, StaysNearTheOptimumWhereTradesCarryCellsFar) {
    struct Case {
        int family, size, seed;
        double bound;
        int cutOffAtMost;
    };
    for (const Case& k : {Case{0, 0, 6, 1.0080, 0}, Case{0, 0, 19, 1.0100, 63}, Case{0, 0, 8, 1.0150, 48},
                          Case{0, 0, 20, 1.0060, 8}, Case{0, 3, 2, 1.0150, 186}, Case{4, 3, 10, 1.0100, 21},
                          Case{0, 3, 20, 1.0060, 83}, Case{4, 1, 1, 1.0040, 13}, Case{0, 3, 18, 1.0040, 48},
                          Case{0, 3, 19, 1.0040, 40}, Case{4, 1, 4, 1.0063, 61}, Case{4, 3, 47, 1.0100, 88},
                          Case{0, 0, 172, 1.0100, 0}, Case{0, 0, 149, 1.0100, 20}, Case{0, 0, 134, 1.0300, 0},
                          Case{0, 3, 17, 1.0040, 15}, Case{0, 1, 4, 1.0040, 90},
                          Case{0, 1, 10, 1.0040, 47}}) {
        SCOPED_TRACE(std::string(bench::kSizes[k.size].label) + " " + bench::kFamilies[k.family] + " seed " +
                     std::to_string(k.seed));
        bench::MapInfo info;
        auto m = bench::MakeFamilyMap(k.family, bench::kSizes[k.size], k.seed, &info);
        ASSERT_EQ(m->cityCount, m->maxCities);
        CityAreasOutcome outcome;
        ASSERT_EQ(Balanced(*m, &outcome), 1);
        ASSERT_GT(outcome.optimumDistance, 0);
        EXPECT_LE(CountDetachedCells(*m), k.cutOffAtMost);
        EXPECT_EQ(CheckCityAreas(*m, nullptr, 1), 1);
        EXPECT_LE(static_cast<double>(TotalAreaDistance(*m)) / outcome.optimumDistance, k.bound);
        std::string message;
        EXPECT_EQ(bench::RunPlaceVillages(*m, &message), 1) << message;
    }
}

TEST(BalancedAreas, CommandKeepsACleanGrowthAndReplacesACutOne) {
    // The growth succeeds without cut-off cells: its result stays exactly.
    auto drawn = [] {
        std::vector<std::string> rows(6, std::string(17, '.'));
        rows[2][3] = rows[3][13] = 'C';
        return Draw(rows, 21, 10);
    };
    auto autoMap = drawn(), growthMap = drawn();
    {
        CAreaCalculator calc(autoMap.get());
        CityAreasOutcome outcome;
        SeedRandom(3);
        ASSERT_EQ(RunCityAreasCommand(calc, nullptr, nullptr, nullptr, nullptr, nullptr, CityAreasMethod::kAuto,
                                      &outcome),
                  1);
        EXPECT_FALSE(outcome.balancedRan);
    }
    {
        CAreaCalculator calc(growthMap.get());
        SeedRandom(3);
        ASSERT_EQ(RunGrowthCityAreas(calc, nullptr, nullptr, nullptr), 1);
    }
    EXPECT_EQ(Owners(*autoMap), Owners(*growthMap));

    // Generated land where the growth leaves cells cut off: the balanced
    // areas replace its result only with fewer of them, every quota exact.
    int replaced = 0;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto m = GenerateMap(60, 40, 24, seed);
        CAreaCalculator calc(m.get());
        CityAreasOutcome outcome;
        SeedRandom(seed);
        const char* error = nullptr;
        ASSERT_EQ(RunCityAreasCommand(calc, &error, nullptr, nullptr, nullptr, nullptr, CityAreasMethod::kAuto,
                                      &outcome),
                  1);
        const int detached = CountDetachedCells(*m);
        if (!outcome.balancedKept) {
            EXPECT_TRUE(!outcome.balancedRan || outcome.balancedDetached >= outcome.growthDetached);
            continue;
        }
        ++replaced;
        // The growth's writes undone: the same map as the balanced method
        // alone makes of the map as it was.
        auto alone = GenerateMap(60, 40, 24, seed);
        CAreaCalculator aloneCalc(alone.get());
        ASSERT_EQ(RunCityAreasCommand(aloneCalc, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      CityAreasMethod::kBalanced),
                  1);
        EXPECT_EQ(Owners(*m), Owners(*alone));
        ASSERT_EQ(m->villages.size(), alone->villages.size());
        for (size_t v = 0; v < m->villages.size(); ++v) EXPECT_EQ(m->villages[v].ownerCity, alone->villages[v].ownerCity);
        EXPECT_EQ(detached, outcome.balancedDetached);
        if (outcome.growthOk) {
            EXPECT_LT(detached, outcome.growthDetached);
        }
        EXPECT_EQ(CheckCityAreas(*m, nullptr, 1), 1);
    }
    EXPECT_GE(replaced, 2);
}

TEST(BalancedAreas, Refusals) {
    // Fewer cells than the quotas: nothing written.
    auto small = Draw({"C.......", "......C."}, 10, 4);
    const std::string before = Owners(*small);
    std::string error;
    EXPECT_EQ(Balanced(*small, nullptr, &error), 0);
    EXPECT_EQ(error, "Land is too small for this number of cities");
    EXPECT_EQ(Owners(*small), before);
    // Cities on two land masses.
    auto apart = Draw({"C...~~...C", "....~~...."}, 1, 1);
    EXPECT_EQ(Balanced(*apart, nullptr, &error), 0);
    EXPECT_EQ(error, "Cities on map are not connected.");
}

}  // namespace

namespace {

// The pipeline up to the village areas, as the editor's commands run it.
bool CityAreasAndVillages(CGameMap& m, uint32_t seed) {
    {
        CAreaCalculator calc(&m);
        SeedRandom(seed);
        if (!RunCityAreasCommand(calc, nullptr, nullptr, nullptr)) return false;
    }
    CAreaCalculator calc(&m);
    return calc.PlaceVillages(nullptr, nullptr, nullptr) == 1;
}

TEST(BalancedAreas, VillageAreasDivideWhatTheirComputationCannot) {
    int rescued = 0, valid = 0, tried = 0;
    for (uint32_t seed = 1; seed <= 20 && rescued == 0; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto plainMap = GenerateMap(60, 40, 24, seed);
        auto commandMap = GenerateMap(60, 40, 24, seed);
        if (!CityAreasAndVillages(*plainMap, seed) || !CityAreasAndVillages(*commandMap, seed)) continue;
        ++tried;
        int plain, command;
        {
            CAreaCalculator calc(plainMap.get());
            plain = calc.CalcVillageAreas(nullptr, nullptr, nullptr);
        }
        {
            CAreaCalculator calc(commandMap.get());
            command = RunVillageAreasCommand(calc, nullptr, nullptr, nullptr);
        }
        ASSERT_EQ(command, 1);
        // Where the computation works, its result stands unchanged.
        if (plain) {
            EXPECT_EQ(Owners(*plainMap), Owners(*commandMap));
        }
        rescued += !plain;
        std::string report;
        valid += CheckValidity(*commandMap, &report);
        EXPECT_NE(report.find("Rule 3. Village must own 10 cells.\r\nCheck Ok."), std::string::npos) << report;
        EXPECT_NE(report.find("Rule 5. City must own 21 cells.\r\nCheck Ok."), std::string::npos) << report;
    }
    EXPECT_GE(rescued, 1);
    EXPECT_EQ(valid, tried);
}

}  // namespace
