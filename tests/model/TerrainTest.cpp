#include <gtest/gtest.h>

#include "model/GameMap.h"
#include "support/MapText.h"

namespace {

using Lines = std::vector<std::string>;

int CodeAtText(const CGameMap& m, int col, int row) {
    const Cell p = At(m, col, row);
    return m.CodeAt(p.x, p.y);
}

int Paint(CGameMap& m, int col, int row, int code) {
    const Cell p = At(m, col, row);
    return m.SetCellCode(p.x, p.y, code);
}

int CountIllegal(const CGameMap& m) {
    int n = 0;
    for (int x = m.left; x <= m.right; ++x)
        for (int y = m.bottom; y <= m.top; ++y) n += m.IsIllegalSea(x, y, nullptr);
    return n;
}

}  // namespace

TEST(Terrain, EdgeTileOfTheCentreCell) {
    struct Case {
        Lines map;
        int code;
    };
    const Case cases[] = {
        {{"fff", "fff", "fff"}, 24},
        {{"fff", ".ff", "fff"}, 31},  // west only
        {{"...", ".f.", "..."}, 33},  // alone in Land
        {{"fff", ".f.", "fff"}, 33},  // west and east set both diagonal pairs
        {{"ff.", "fff", "fff"}, 24},  // one differing diagonal makes no side
        {{".f.", "fff", "fff"}, 29},  // both northern diagonals: the north side
        {{"f.f", "fff", "fff"}, 29},
        {{"f~~", "ff~", "fff"}, 25},  // north and east
        {{"xxx", "xfx", "xxx"}, 24},  // No Land never differs
        {{"ddd", "dd.", "ddd"}, 10},  // east only
        {{"sss", "ss.", "s.s"}, 17},  // south and east
        {{"~.~", "~~~", "~~~"}, 53},  // sea uses the sides alone
        {{".~~", "~~~", "~~~"}, 48},
        {{".~~", "~~~", "~~."}, 48},  // diagonals never make a shore
        {{"~.~", "~~.", "~~~"}, 49},
        {{"~~~", ".~~", "~.~"}, 52},
        {{"~~~", "~~.", "~~~"}, 54},
        {{"~~~", "~~~", "~.~"}, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map[0] + "/" + c.map[1] + "/" + c.map[2]);
        auto m = DrawMap(c.map);
        EXPECT_EQ(m->FixTransitions(m->left, m->bottom, m->right, m->top), 1);
        EXPECT_EQ(CodeAtText(*m, 1, 1), c.code);
    }
}

TEST(Terrain, IllegalSeaIsReportedAndLeftAlone) {
    const Lines maps[] = {{"~.~", "~~~", "~.~"}, {"~~~", ".~.", "~~~"}, {"~.~", ".~.", "~~~"}};
    for (const Lines& map : maps) {
        auto m = DrawMap(map);
        const Cell c = At(*m, 1, 1);
        int mask = 0;
        EXPECT_EQ(m->IsIllegalSea(c.x, c.y, &mask), 1);
        EXPECT_EQ(m->FixTransitions(m->left, m->bottom, m->right, m->top), 0);
        EXPECT_EQ(m->CodeAt(c.x, c.y), kSea);
    }
    auto m = DrawMap({"~.~", "~~~", "~.~"});
    int mask = -1;
    const Cell c = At(*m, 1, 1);
    m->IsIllegalSea(c.x, c.y, &mask);
    EXPECT_EQ(mask, 1 | 4 | 16 | 32 | 64 | 128);  // north and south spread to all diagonals
    // Land and No Land are never illegal, nor is anything off the playable area.
    EXPECT_EQ(m->IsIllegalSea(At(*m, 1, 0).x, At(*m, 1, 0).y, nullptr), 0);
    EXPECT_EQ(m->IsIllegalSea(m->left, 0, nullptr), 0);
}

TEST(Terrain, FixTransitionsClearsDamagedCodes) {
    auto m = DrawMap({"~~~", "~~~"});
    MapCell& bad = m->CellAt(At(*m, 1, 0).x, At(*m, 1, 0).y);
    bad.code = 99;
    bad.city = 3;
    m->CellAt(At(*m, 0, 1).x, At(*m, 0, 1).y).code = -4;
    m->CellAt(m->left, 0).code = 77;  // the ring is never looked at nor written
    m->FixTransitions(m->left, m->bottom, m->right, m->top);
    EXPECT_EQ(bad.code, kNoLand);
    EXPECT_EQ(bad.city, 0);
    EXPECT_EQ(CodeAtText(*m, 0, 1), kNoLand);
    EXPECT_EQ(m->CellAt(m->left, 0).code, 77);
    EXPECT_EQ(CodeAtText(*m, 0, 0), kSea);
}

TEST(Terrain, LandPaintedInOpenSea) {
    auto m = DrawMap({"~~~~~", "~~~~~", "~~~~~", "~~~~~", "~~~~~"});
    EXPECT_EQ(Paint(*m, 2, 2, kLand), 1);
    EXPECT_EQ(CodeText(*m), (Lines{" 48 48 48 48 48",
                                   " 48 48 56 48 48",
                                   " 48 54  3 55 48",
                                   " 48 48 53 48 48",
                                   " 48 48 48 48 48"}));
    EXPECT_EQ(m->lastEditX, At(*m, 2, 2).x);
}

TEST(Terrain, SeaPaintedInLandIsWidened) {
    auto m = DrawMap({".....", ".....", ".....", ".....", "....."});
    EXPECT_EQ(Paint(*m, 2, 2, kSea), 1);
    EXPECT_EQ(CodeText(*m), (Lines{"  3  3  3  3  3",
                                   "  3 50 53 49  3",
                                   "  3 55 48 54  3",
                                   "  3 52 56 51  3",
                                   "  3  3  3  3  3"}));
}

TEST(Terrain, ChannelNeighboursBecomeLand) {
    auto m = DrawMap({".....", ".~~~.", "....."});
    EXPECT_EQ(Paint(*m, 2, 1, kLand), 1);
    EXPECT_EQ(ClassText(*m), (Lines{".....", ".....", "....."}));
}

TEST(Terrain, LongChannelIsCutByTheOuterRingSweep) {
    // The neighbours fill in, which leaves the channel's ends two cells
    // away illegal; the ring sweep widens them into open sea.
    auto m = DrawMap({".......", ".~~~~~.", "......."});
    EXPECT_EQ(Paint(*m, 3, 1, kLand), 1);
    EXPECT_EQ(ClassText(*m), (Lines{"~~~.~~~", "~~~.~~~", "~~~.~~~"}));
    EXPECT_EQ(CountIllegal(*m), 0);
    EXPECT_EQ(CodeAtText(*m, 2, 1), 54);
    EXPECT_EQ(CodeAtText(*m, 4, 0), 55);
}

TEST(Terrain, SeaThatCannotWidenBetweenMountainsBecomesLand) {
    // The sea cell between the two mountains stays illegal however often the
    // sea is widened around it; the second repair gives up on sea there.
    auto m = DrawMap({".^.", ".~.", ".^."});
    EXPECT_EQ(Paint(*m, 0, 1, kSea), 1);
    EXPECT_EQ(ClassText(*m), (Lines{"~^~", "~.~", "~^~"}));
    EXPECT_EQ(CountIllegal(*m), 0);
}

TEST(Terrain, PaintingItsOwnCodeRepairsTheFiveByFiveBlock) {
    auto m = DrawMap({"fffffff", "f.fffff", "fffffff"});
    // Stale plain tiles everywhere; only cells within two of the painted
    // cell are recomputed.
    EXPECT_EQ(Paint(*m, 3, 1, kForest), 1);
    EXPECT_EQ(CodeAtText(*m, 2, 1), 31);
    EXPECT_EQ(CodeAtText(*m, 1, 0), 32);
    EXPECT_EQ(CodeAtText(*m, 0, 1), 24);  // three columns away: untouched
    EXPECT_EQ(CodeAtText(*m, 3, 1), 24);
}

TEST(Terrain, ObjectsArePaintedOnLandOnly) {
    auto m = DrawMap({"..f", "V.."}, {}, {.maxCities = 1, .maxVillages = 2});
    EXPECT_EQ(Paint(*m, 0, 0, kCity), 1);
    EXPECT_EQ(m->cityCount, 1);
    const Cell city = At(*m, 0, 0);
    EXPECT_EQ(m->CellAt(city.x, city.y).city, 1);
    EXPECT_EQ(Paint(*m, 2, 0, kCity), 0);  // forest
    EXPECT_EQ(Paint(*m, 1, 0, kVillage), 1);
    EXPECT_EQ(m->villageCount, 2);

    // The city table is full: the village goes, the city does not come.
    EXPECT_EQ(Paint(*m, 0, 1, kCity), 0);
    EXPECT_EQ(CodeAtText(*m, 0, 1), kLand);
    EXPECT_EQ(m->villageCount, 1);

    // Sea over the city removes it and leaves no owners on the sea.
    const Cell own = At(*m, 1, 1);
    m->CellAt(own.x, own.y).city = 1;
    EXPECT_EQ(Paint(*m, 0, 0, kSea), 1);
    EXPECT_EQ(m->cityCount, 0);
    EXPECT_EQ(m->FindCityAt(city.x, city.y), 0);
    EXPECT_EQ(m->CellAt(city.x, city.y).city, 0);
    EXPECT_EQ(m->CellAt(own.x, own.y).city, 0);

    EXPECT_EQ(m->SetCellCode(m->left, 0, kLand), 0);
    EXPECT_EQ(m->lastEditX, m->left);
    EXPECT_EQ(m->SetCellCode(0, 0, 57), 0);
    EXPECT_EQ(m->SetCellCode(0, 0, -1), 0);
}

TEST(Terrain, MassifTilesAndRemoval) {
    const Lines land = {".....", ".....", ".....", "....."};
    auto m = DrawMap(land);
    const Cell a = At(*m, 1, 0);
    ASSERT_EQ(m->CanApplyTool(5, a.x, a.y), 1);
    ASSERT_EQ(m->ApplyTool(5, a.x, a.y), 1);
    EXPECT_EQ(CodeText(*m), (Lines{"  3 36 39 35  3",
                                   "  3 41 34 40  3",
                                   "  3 38 42 37  3",
                                   "  3  3  3  3  3"}));
    EXPECT_EQ(m->CountPassable(), 11);

    EXPECT_EQ(Paint(*m, 2, 1, kForest), 0);
    EXPECT_EQ(Paint(*m, 1, 2, kSea), 0);
    EXPECT_EQ(CodeAtText(*m, 1, 2), kMountainSW);
    // Land on any of the nine cells removes all nine.
    for (int col = 1; col <= 3; ++col) {
        for (int row = 0; row <= 2; ++row) {
            auto n = DrawMap(land);
            n->ApplyTool(5, a.x, a.y);
            EXPECT_EQ(Paint(*n, col, row, kLand), 1);
            EXPECT_EQ(ClassText(*n), land) << col << "," << row;
        }
    }
    // A single mountain goes as well.
    ASSERT_EQ(m->CanApplyTool(1, At(*m, 0, 3).x, At(*m, 0, 3).y), 1);
    m->ApplyTool(1, At(*m, 0, 3).x, At(*m, 0, 3).y);
    EXPECT_EQ(CodeAtText(*m, 0, 3), kMountainSingle);
    EXPECT_EQ(Paint(*m, 0, 3, kLand), 1);
    EXPECT_EQ(CodeAtText(*m, 0, 3), kLand);
}

TEST(Terrain, MassifAtTheBorderAndOverNoLand) {
    auto m = DrawMap({"x...", "....", "...."});
    // Anchored on the ring corner: only the playable part is drawn.
    ASSERT_EQ(m->CanApplyTool(5, m->left, m->top), 1);
    ASSERT_EQ(m->ApplyTool(5, m->left, m->top), 1);
    EXPECT_EQ(CodeText(*m), (Lines{"  0 40  3  3",
                                   " 42 37  3  3",
                                   "  3  3  3  3"}));
    EXPECT_EQ(m->CellAt(m->left, m->top).code, kNoLand);
    EXPECT_EQ(m->CellAt(m->left + 1, m->top).code, kNoLand);
    // Anchors beyond the ring, and rectangles reaching past it, are refused.
    EXPECT_EQ(m->CanApplyTool(2, m->left - 1, m->top), 0);
    EXPECT_EQ(m->CanApplyTool(3, m->right - 1, 0), 0);
    EXPECT_EQ(m->CanApplyTool(1, m->left, 0), 0);
}

TEST(Terrain, ToolRefusals) {
    auto m = DrawMap({"C.f.", "....", "..~."});
    struct Case {
        int kind, col, row, allowed;
    };
    const Case cases[] = {
        {1, 1, 0, 1}, {1, 0, 0, 0}, {1, 2, 0, 0},  // single mountain: plain Land only
        {2, 0, 0, 0},                              // over a city
        {2, 1, 0, 0},                              // over forest
        {2, 1, 1, 0},                              // over sea
        {4, 0, 1, 1}, {3, 1, 1, 0}, {0, 1, 1, 0}, {8, 1, 1, 0},
        {6, 1, 1, 0},  // no pass there
        {7, 1, 1, 0},  // nothing selected
    };
    m->ClearSelection();
    for (const Case& c : cases) {
        const Cell p = At(*m, c.col, c.row);
        EXPECT_EQ(m->CanApplyTool(c.kind, p.x, p.y), c.allowed) << c.kind << " at " << c.col << "," << c.row;
    }
    EXPECT_EQ(m->ApplyTool(0, 0, 0), 0);
    EXPECT_EQ(m->ApplyTool(7, 0, 0), 0);
    // Moving the city: its own cell and plain Land.
    m->SelectObject(At(*m, 0, 0).x, At(*m, 0, 0).y);
    EXPECT_EQ(m->CanApplyTool(7, At(*m, 0, 0).x, At(*m, 0, 0).y), 1);
    EXPECT_EQ(m->CanApplyTool(7, At(*m, 1, 1).x, At(*m, 1, 1).y), 1);
    EXPECT_EQ(m->CanApplyTool(7, At(*m, 2, 0).x, At(*m, 2, 0).y), 0);
    EXPECT_EQ(m->CanApplyTool(7, m->left, 0), 0);
}

namespace {

// Two 2x2 massifs meeting corner to corner at the drawing's (1, 1).
// nwse: north-west and south-east massifs, else north-east and south-west.
std::unique_ptr<CGameMap> TwoMassifs(bool nwse) {
    auto m = DrawMap({"....", "....", "....", "...."});
    const Cell first = nwse ? At(*m, 0, 0) : At(*m, 1, 0);
    const Cell second = nwse ? At(*m, 1, 1) : At(*m, 0, 1);
    m->ApplyTool(2, first.x, first.y);
    EXPECT_EQ(m->CanApplyTool(2, second.x, second.y), 1);
    m->ApplyTool(2, second.x, second.y);
    return m;
}

}  // namespace

TEST(Terrain, PassOpensClosesAndRevalidates) {
    auto m = TwoMassifs(true);
    const Cell pass = At(*m, 1, 1);
    EXPECT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSE);
    EXPECT_EQ(m->IsPassable(pass.x, pass.y), 0);
    ASSERT_EQ(m->CanApplyTool(6, pass.x, pass.y), 1);
    m->ApplyTool(6, pass.x, pass.y);
    EXPECT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSEOpen);
    EXPECT_EQ(m->IsPassable(pass.x, pass.y), 1);
    // Another massif against the corner is refused.
    EXPECT_EQ(m->CanApplyTool(2, pass.x, pass.y), 0);

    // Forest beside the pass keeps it open; sea closes it.
    EXPECT_EQ(Paint(*m, 2, 0, kForest), 1);
    EXPECT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSEOpen);
    EXPECT_EQ(Paint(*m, 0, 2, kSea), 1);
    EXPECT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSE);
    EXPECT_EQ(m->CanApplyTool(6, pass.x, pass.y), 0);
    // Opening it now is undone at once.
    m->ApplyTool(6, pass.x, pass.y);
    EXPECT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSE);

    auto n = TwoMassifs(false);
    const Cell other = At(*n, 1, 1);
    EXPECT_EQ(n->CodeAt(other.x, other.y), kPassNESW);
    ASSERT_EQ(n->CanApplyTool(6, other.x, other.y), 1);
    n->ApplyTool(6, other.x, other.y);
    EXPECT_EQ(n->CodeAt(other.x, other.y), kPassNESWOpen);
    // A single mountain beside it closes it too (a flank must be passable ground).
    n->ApplyTool(1, At(*n, 0, 0).x, At(*n, 0, 0).y);
    EXPECT_EQ(n->CodeAt(other.x, other.y), kPassNESW);
}

TEST(Terrain, RemovingAMassifAtAPassLeavesTheOtherOne) {
    struct Case {
        bool nwse, open;
        int col, row;  // the cell painted with Land
        Lines after;
        int passCode;
    };
    const Case cases[] = {
        // North-west massif removed: the pass is the other's north-west corner.
        {true, true, 0, 0, {"....", ".MM.", ".MM.", "...."}, kMountainNW},
        {true, false, 0, 0, {"....", ".MM.", ".MM.", "...."}, kMountainNW},
        // South-east massif removed, also by clicking the pass itself.
        {true, true, 2, 2, {"MM..", "MM..", "....", "...."}, kMountainSE},
        {true, true, 1, 1, {"MM..", "MM..", "....", "...."}, kMountainSE},
        // North-east massif removed: the south-western one's north-east corner.
        {false, true, 2, 0, {"....", "MM..", "MM..", "...."}, kMountainNE},
        {false, false, 0, 2, {".MM.", ".MM.", "....", "...."}, kMountainSW},
        {false, true, 1, 1, {".MM.", ".MM.", "....", "...."}, kMountainSW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nwse << c.open << " " << c.col << "," << c.row);
        auto m = TwoMassifs(c.nwse);
        const Cell pass = At(*m, 1, 1);
        if (c.open) m->ApplyTool(6, pass.x, pass.y);
        EXPECT_EQ(Paint(*m, c.col, c.row, kLand), 1);
        EXPECT_EQ(ClassText(*m), c.after);
        EXPECT_EQ(m->CodeAt(pass.x, pass.y), c.passCode);
        EXPECT_EQ(m->IsPassable(pass.x, pass.y), 0);
    }
}

TEST(Terrain, RevalidatePassesClosesEveryBrokenOpenPass) {
    auto m = TwoMassifs(true);
    const Cell pass = At(*m, 1, 1);
    m->ApplyTool(6, pass.x, pass.y);
    ASSERT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSEOpen);
    // Broken behind the editor's back (as a file can hold it): a flank is sea.
    m->CellAt(At(*m, 2, 0).x, At(*m, 2, 0).y).code = kSea;
    m->RevalidatePasses();
    EXPECT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSE);

    // Any mountain tool checks the whole map.
    auto n = TwoMassifs(false);
    const Cell other = At(*n, 1, 1);
    n->ApplyTool(6, other.x, other.y);
    n->CellAt(At(*n, 0, 0).x, At(*n, 0, 0).y).code = kSea;
    n->ApplyTool(1, At(*n, 3, 3).x, At(*n, 3, 3).y);
    EXPECT_EQ(n->CodeAt(other.x, other.y), kPassNESW);
}

TEST(Terrain, FirstPaintOfALoadedOrResizedMapChecksEveryPass) {
    // A broken open pass far from the painted cell: a map fresh from a file
    // (or a resize) may hold one, and the first paint closes it as a full
    // check would; after that, paints look only near what they change.
    auto m = DrawMap({"............", "............", "............", "............"});
    m->ApplyTool(2, At(*m, 0, 0).x, At(*m, 0, 0).y);
    m->ApplyTool(2, At(*m, 1, 1).x, At(*m, 1, 1).y);
    const Cell pass = At(*m, 1, 1);
    m->ApplyTool(6, pass.x, pass.y);
    ASSERT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSEOpen);
    const Cell flank = At(*m, 2, 0);
    m->CellAt(flank.x, flank.y).code = kSea;  // as a file can hold it

    const Cell far = At(*m, 11, 3);
    m->SetCellCode(far.x, far.y, kLand);
    EXPECT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSEOpen);  // checked: nothing new nearby

    m->passesUnchecked = 1;  // what a reader leaves behind
    m->SetCellCode(far.x, far.y, kLand);
    EXPECT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSE);

    m->CellAt(flank.x, flank.y).code = kLand;
    m->ApplyTool(6, pass.x, pass.y);
    m->CellAt(flank.x, flank.y).code = kSea;
    ASSERT_EQ(m->CodeAt(pass.x, pass.y), kPassNWSEOpen);
    m->Resize(m->maxCities, m->maxVillages, 0, 0, 0, 0);
    const Cell farAfter = At(*m, 11, 3);
    m->SetCellCode(farAfter.x, farAfter.y, kLand);
    EXPECT_EQ(m->CodeAt(At(*m, 1, 1).x, At(*m, 1, 1).y), kPassNWSE);
}
