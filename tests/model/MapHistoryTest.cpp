/*
 * Checks that CMapHistory can take a map back and forth through edits without losing anything.
 * Reset records a baseline, an edit then changes the map without telling the history, and Commit
 * finds the difference from the baseline and stores it as a named step. Undo and Redo write a step
 * back into the map and move the baseline along, so a map must be committed before they are
 * called. Exactness is judged by comparing DescribeMapState texts, and the last test limits how
 * many bytes a step may take.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/MapHistory.h"
#include "model/MapState.h"
#include "support/MapText.h"

namespace {

// City 1 is the C in the north-west, city 2 the one in the south-east, since objects are numbered
// in reading order. The three cells in the row south of city 1 are given to it, and the selection
// is cleared so that edits start without one.
std::unique_ptr<CGameMap> Sample() {
    auto m = DrawMap({
        "..........~~~~~~",
        "..C.......~~~~~~",
        "..........~~~~~~",
        ".....V....~~~~~~",
        "..........~~~~~~",
        "ffff............",
        "ffff.......C....",
        "ffff............",
    });
    // Ownership around the first city and the village.
    m->SelectObject(m->cities[1].x, m->cities[1].y);
    for (int dx = -1; dx <= 1; ++dx) m->AssignCell(m->cities[1].x + dx, m->cities[1].y - 1);
    m->ClearSelection();
    return m;
}

struct Edit {
    const char* name;
    std::function<void(CGameMap&)> run;
};

// Returns the map it was given, so that an edit can select a city and act on it in one expression.
// The city must exist, as its position is read from the table.
CGameMap& Selected(CGameMap& m, int city) {
    m.SelectObject(m.cities[city].x, m.cities[city].y);
    return m;
}

// The edits run in two ways: one at a time on a fresh sample, and one after another on the same
// map. They therefore address cells relative to the bounds and must cope with what earlier entries
// left behind. The last one sets fields directly, which shows that Commit does not depend on the
// editing methods.
const Edit kEdits[] = {
    {"paint forest", [](CGameMap& m) { m.SetCellCode(m.left + 3, m.top - 3, kForest); }},
    {"sea that widens", [](CGameMap& m) { m.SetCellCode(m.left + 6, m.top - 7, kSea); }},
    {"land over a city", [](CGameMap& m) { m.SetCellCode(m.cities[1].x, m.cities[1].y, kLand); }},
    {"place a city", [](CGameMap& m) { m.SetCellCode(m.left + 8, m.top - 2, kCity); }},
    {"massif 3x3", [](CGameMap& m) { m.ApplyTool(5, m.left + 12, m.top - 6); }},
    {"massif then paint over it",
     [](CGameMap& m) {
         m.ApplyTool(4, m.left + 6, m.top - 2);
         m.SetCellCode(m.left + 6, m.top - 2, kLand);
     }},
    {"link a cell", [](CGameMap& m) { Selected(m, 1).AssignCell(m.left + 4, m.top - 4); }},
    {"move a city", [](CGameMap& m) { Selected(m, 2).MoveObject(m.left + 14, m.top - 8); }},
    {"swap a city", [](CGameMap& m) { Selected(m, 1).SwapObject(m.left + 2, m.top - 1); }},
    {"rename", [](CGameMap& m) { m.SetVillageName(1, "Harbour"); }},
    {"remove all areas", [](CGameMap& m) { m.RemoveAllAreas(); }},
    {"compact after a removal",
     [](CGameMap& m) {
         m.SetCellCode(m.cities[1].x, m.cities[1].y, kLand);
         m.Compact();
     }},
    {"map name", [](CGameMap& m) { m.name = "Renamed", m.hasName = true; }},
};

struct ResizeCase {
    int cities, villages, left, right, top, bottom;
};
// Positive amounts add cells on a side and negative ones remove them. In the second row, four
// columns go from the west, and city 1 stands in the third.
const ResizeCase kResizes[] = {
    {24, 72, 3, 2, 1, 4},     // grow on every side
    {24, 72, -4, 0, -2, 0},   // crop the west and north: a city goes
    {2, 6, 0, -3, 0, -1},     // smaller tables
    {30, 90, -1, 5, 2, -2},   // mixed
};

}  // namespace

TEST(MapHistory, EachKindOfEditUndoesAndRedoesExactly) {
    for (const Edit& edit : kEdits) {
        auto m = Sample();
        CMapHistory history;
        history.Reset(*m, true);
        const std::string before = DescribeMapState(*m);
        edit.run(*m);
        const std::string after = DescribeMapState(*m);
        // An edit without effect would make the undo check pass while proving nothing.
        ASSERT_NE(before, after) << edit.name;
        ASSERT_TRUE(history.Commit(*m, edit.name)) << edit.name;
        EXPECT_FALSE(history.IsClean());
        EXPECT_EQ(history.Undo(*m), CMapHistory::kDone);
        EXPECT_EQ(DescribeMapState(*m), before) << edit.name;
        // Reset was called with true, which makes the starting position the clean one; undoing the
        // single step returns to it.
        EXPECT_TRUE(history.IsClean());
        EXPECT_EQ(history.Redo(*m), CMapHistory::kDone);
        EXPECT_EQ(DescribeMapState(*m), after) << edit.name;
        // The baseline followed: nothing is left to record.
        EXPECT_FALSE(history.Commit(*m, "again")) << edit.name;
    }
}

TEST(MapHistory, ResizesUndoAndRedoExactly) {
    for (const ResizeCase& r : kResizes) {
        auto m = Sample();
        CMapHistory history;
        history.Reset(*m, true);
        const std::string before = DescribeMapState(*m);
        ASSERT_EQ(m->Resize(r.cities, r.villages, r.left, r.right, r.top, r.bottom), 1);
        const std::string after = DescribeMapState(*m);
        // Adding columns in the west or rows in the north shifts the index of the cells that stay:
        // with 3 new western columns, column 1 becomes column 4. Changes in the east and south
        // shift none, so just these two amounts are passed on.
        ASSERT_TRUE(history.Commit(*m, "resize", r.left, r.top));
        // The separate result tells the caller that the map's dimensions may have changed, so
        // anything sized to the old grid is stale.
        EXPECT_EQ(history.Undo(*m), CMapHistory::kDoneNewGeometry);
        EXPECT_EQ(DescribeMapState(*m), before) << r.left << " " << r.top;
        EXPECT_EQ(history.Redo(*m), CMapHistory::kDoneNewGeometry);
        EXPECT_EQ(DescribeMapState(*m), after) << r.left << " " << r.top;
        // Painting after the redo still records against the new grid.
        m->SetCellCode(m->left + 2, m->top - 2, kForest);
        const std::string painted = DescribeMapState(*m);
        ASSERT_TRUE(history.Commit(*m, "paint"));
        history.Undo(*m);
        EXPECT_EQ(DescribeMapState(*m), after);
        history.Redo(*m);
        EXPECT_EQ(DescribeMapState(*m), painted);
    }
}

TEST(MapHistory, AChainOfEditsGoesBackAndForthWhole) {
    auto m = Sample();
    CMapHistory history;
    history.Reset(*m, true);
    std::vector<std::string> states{DescribeMapState(*m)};
    for (const Edit& edit : kEdits) {
        edit.run(*m);
        // After earlier edits an entry may find nothing to change. Commit then returns false, and
        // pushing a state anyway would put the list out of step with the history.
        if (history.Commit(*m, edit.name)) states.push_back(DescribeMapState(*m));
    }
    m->Resize(24, 72, 2, -1, 0, 3);
    ASSERT_TRUE(history.Commit(*m, "resize", 2, 0));
    states.push_back(DescribeMapState(*m));
    ASSERT_EQ(history.Count(), states.size() - 1);
    EXPECT_EQ(history.UndoName(), "resize");
    // states[i] is the map after i steps, so undoing step i must give states[i - 1].
    for (size_t i = states.size() - 1; i > 0; --i) {
        history.Undo(*m);
        ASSERT_EQ(DescribeMapState(*m), states[i - 1]) << i;
    }
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.RedoName(), kEdits[0].name);
    for (size_t i = 1; i < states.size(); ++i) {
        history.Redo(*m);
        ASSERT_EQ(DescribeMapState(*m), states[i]) << i;
    }
}

TEST(MapHistory, CleanStateLimitAndBranching) {
    auto m = Sample();
    // The history holds at most three steps.
    CMapHistory history(3);
    history.Reset(*m, true);
    for (int i = 0; i < 2; ++i) {
        m->SetCellCode(m->left + 1 + i, m->top - 1, kSea);
        history.Commit(*m, "step");
    }
    history.MarkClean();  // saved after two steps
    history.Undo(*m);
    EXPECT_FALSE(history.IsClean());
    history.Redo(*m);
    EXPECT_TRUE(history.IsClean());
    // A new step after an undo drops the step undone, and the clean state
    // with it.
    history.Undo(*m);
    m->SetCellCode(m->left + 5, m->top - 8, kForest);
    history.Commit(*m, "other");
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Count(), 2u);
    history.Undo(*m);
    // This is the position after one step; the clean one came after the second step, which no
    // longer exists.
    EXPECT_FALSE(history.IsClean());
    history.Redo(*m);
    // Past the limit the oldest steps go.
    for (int i = 0; i < 5; ++i) {
        m->SetCellCode(m->left + 1 + i, m->top - 5, i % 2 ? kForest : kLand);
        history.Commit(*m, "more");
    }
    // Two steps were there already and the loop paints forest twice, so at least four were made
    // and the limit of three applies.
    EXPECT_EQ(history.Count(), 3u);
    EXPECT_EQ(history.Position(), 3u);
    // A renumbering amended into the last step goes and comes back with it.
    const std::string beforeRemoval = DescribeMapState(*m);
    m->SetCellCode(m->cities[1].x, m->cities[1].y, kLand);
    history.Commit(*m, "remove city 1");
    m->Compact();
    const std::string compacted = DescribeMapState(*m);
    // Compact has renumbered city 2 to 1 after the commit. Amend folds that into the last step
    // under its old name, so a single undo reverts both the removal and the renumbering.
    history.Amend(*m);
    EXPECT_EQ(history.UndoName(), "remove city 1");
    history.Undo(*m);
    EXPECT_EQ(DescribeMapState(*m), beforeRemoval);
    history.Redo(*m);
    EXPECT_EQ(DescribeMapState(*m), compacted);
}

TEST(MapHistory, AStepKeepsWhatChangedNotTheMap) {
    // 1000 x 1000: one painted cell, and all ownership replaced.
    CGameMap m = MakeMap({.columns = 1000, .rows = 1000});
    CMapHistory history;
    history.Reset(m, true);
    m.SetCellCode(0, 0, kForest);
    ASSERT_TRUE(history.Commit(m, "paint"));
    EXPECT_LT(history.StepBytes(0), 2000u);

    m.SetCellCode(10, 10, kCity);
    history.Commit(m, "city");
    const int city = m.FindCityAt(10, 10);
    // Gives alternate bands of 100 columns to the city. Adding 600 keeps the dividend positive: x
    // = -499 gives 101 / 100 = 1, odd, so the city owns it. City cells are skipped because x = 10
    // gives 610 / 100 = 6, even, which would take the city's own cell away from it.
    for (int x = m.left + 1; x < m.right; ++x)
        for (int y = m.bottom + 1; y < m.top; ++y)
            if (m.CodeAt(x, y) != kCity) m.CellAt(x, y).city = (x + 600) / 100 % 2 ? city : 0;
    ASSERT_TRUE(history.Commit(m, "areas"));
    // Raw, the replaced and the new owners of about half a million cells
    // would take 4 MB.
    EXPECT_LT(history.StepBytes(2), 400u * 1024);
    history.Undo(m);
    // This cell lies in the first band given to the city, so it must switch between no owner and
    // the city.
    EXPECT_EQ(m.CellAt(-499, 0).city, 0);
    history.Redo(m);
    EXPECT_EQ(m.CellAt(-499, 0).city, city);
}
