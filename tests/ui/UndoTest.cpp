/*
 * Drives undo and redo through the editor's actions, mouse and keys, and compares the whole map as
 * text before and after. The main test performs one step of each kind, records the state after it,
 * then walks the history back to the start and forward again. The others cover a brush stroke as a
 * single step, the keyboard shortcuts, how the modified flag follows the saved state, the least
 * number of steps kept, and the empty history after Open and New.
 */
#include <QLineEdit>
#include <QTest>

#include <vector>

#include "model/MapHistory.h"
#include "model/MapState.h"
#include "support/MapParams.h"
#include "tests/ui/MainFixture.h"
#include "ui/CellLine.h"
#include "ui/LeftView.h"
#include "ui/dialogs/ChangeMapDlg.h"
#include "ui/dialogs/NewMapDlg.h"
#include "ui/dialogs/ObjectPropertiesDlg.h"

namespace {

class UndoTest : public EditorTest {
protected:
    // Picks a brush or tool by the number stored with its item in the tool tree, as a user would
    // by clicking it.
    void Choose(int data) {
        frame->ToolTree()->setCurrentItem(frame->ToolTree()->ItemWithData(data));
    }
    // The command state is refreshed first, because the text names the step that would be undone
    // and would otherwise be the one from the last refresh.
    QString UndoText() {
        frame->UpdateCommandUI(false);
        return frame->Action(ID_EDIT_UNDO)->text();
    }
    QString RedoText() {
        frame->UpdateCommandUI(false);
        return frame->Action(ID_EDIT_REDO)->text();
    }
    void Undo() { frame->Action(ID_EDIT_UNDO)->trigger(); }
    void Redo() { frame->Action(ID_EDIT_REDO)->trigger(); }
};

// Six columns from -15 to 15 and four rows from -14 to 13 make 24 cities. The steps below rely on
// the positions: (-15, -14), (-9, -14) and the last one, (15, 13).
std::unique_ptr<CGameMap> TwentyFourCities() {
    auto map = NewMap({.columns = 36, .rows = 38});
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col)
            map->SetCellCode(-15 + col * 6, -14 + row * 9, kCity);
    return map;
}

}  // namespace

TEST_F(UndoTest, EveryKindOfStepGoesBackAndForthWhole) {
    UseMap(TwentyFourCities());
    EXPECT_EQ(UndoText(), "&Undo\tCtrl+Z");
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());

    // Holds one entry more than `names`: states[i] is the map before step i and states[i + 1] the
    // map after it.
    std::vector<std::string> states{DescribeMapState(*Map())};
    std::vector<QString> names;
    // Performs one step and checks that it changed the map, that Undo now carries its name and
    // that the document is modified. A step may take several clicks but must leave one entry.
    auto step = [&](const char* name, const std::function<void()>& act) {
        act();
        states.push_back(DescribeMapState(*Map()));
        names.push_back(QString::fromLatin1(name));
        ASSERT_NE(states.back(), states[states.size() - 2]) << name;
        EXPECT_EQ(UndoText(), QStringLiteral("&Undo %1\tCtrl+Z").arg(name));
        EXPECT_TRUE(doc->IsModified()) << name;
    };

    // The order matters: the checks in between show that villages can be placed once the city
    // areas exist, and village areas calculated once the villages do.
    step("Calculate City Areas", [&] { frame->Action(ID_CITY_AREAS)->trigger(); });
    ASSERT_TRUE(Enabled(ID_PLACE_VILLAGES));
    step("Place Villages", [&] { frame->Action(ID_PLACE_VILLAGES)->trigger(); });
    ASSERT_TRUE(Enabled(ID_VILLAGE_AREAS));
    step("Calculate Village Areas", [&] { frame->Action(ID_VILLAGE_AREAS)->trigger(); });
    step("Paint Forest", [&] {
        Choose(26);
        Click(At(-12, 0));
    });
    step("Paint Sea", [&] {
        Choose(50);
        Drag(At(-11, -9), At(-5, -11));
    });
    step("Place Mountain 2x2", [&] {
        Choose(102);
        Click(At(0, 8));
    });
    step("Place Village", [&] {
        Choose(4);
        Click(At(6, -2));
    });
    step("Link Cell", [&] {
        Choose(1000);
        // Picks the city at (-15, -14) with one tool, then links to it the cell painted as forest
        // above. Picking alone must not add a step.
        Click(At(-15, -14));
        Choose(1001);
        Click(At(-12, 0));
    });
    step("Move City", [&] {
        Choose(1000);
        // The click selects the city again, and the drag then has to start on the city itself.
        Click(At(-15, -14));
        Drag(At(-15, -14), At(-14, -16));
    });
    step("Swap City", [&] {
        // The tool is still the one chosen for the move. The control key makes this drag a swap
        // instead of a move.
        Click(At(-9, -14));
        Drag(At(-9, -14), At(-8, -12), Qt::ControlModifier);
    });
    // Place Villages chose the positions, so they are read from the map just before they are
    // needed.
    const int vx = Map()->villages[1].x, vy = Map()->villages[1].y;
    step("Rename Village", [&] {
        WithModal<CObjectPropertiesDlg>(
            [&](CObjectPropertiesDlg& dialog) {
                dialog.ControlAs<QLineEdit>(1008)->setText(QStringLiteral("Hamlet"));
                // The right press in the second callback opens this dialog, and OK has to close it
                // before the press returns.
                Press(dialog, kIdOk);
            },
            [&] { Mouse(QEvent::MouseButtonPress, At(vx, vy), Qt::RightButton, Qt::RightButton); });
    });
    step("Paint Land", [&] {
        Choose(5);
        // (15, 13) is the last of the 24 cities, so undoing this step must bring back a city and
        // not just the terrain.
        Click(At(15, 13));  // a city goes
    });
    step("Remove All Areas", [&] { frame->Action(ID_REMOVE_AREAS)->trigger(); });
    step("Change Map Properties", [&] {
        WithModal<CChangeMapDlg>(
            [&](CChangeMapDlg& dialog) {
                dialog.ControlAs<QLineEdit>(1008)->setText(QStringLiteral("Bigger"));
                dialog.ControlAs<QLineEdit>(1029)->setText(QStringLiteral("3"));
                dialog.ControlAs<QLineEdit>(1006)->setText(QStringLiteral("-2"));
                Press(dialog, kIdOk);
            },
            [&] { frame->Action(ID_PROPERTIES)->trigger(); });
    });
    // One entry per step, though several of them took more than one click or drag.
    ASSERT_EQ(doc->History().Count(), names.size());

    // Before each undo the newest name must be on offer. Afterwards the map must equal the state
    // before that step, and Redo must offer the same name.
    for (size_t i = names.size(); i > 0; --i) {
        ASSERT_EQ(UndoText(), QStringLiteral("&Undo %1\tCtrl+Z").arg(names[i - 1]));
        Undo();
        ASSERT_EQ(DescribeMapState(*Map()), states[i - 1]) << names[i - 1].toStdString();
        EXPECT_EQ(RedoText(), QStringLiteral("&Redo %1\tCtrl+Y").arg(names[i - 1]));
    }
    // Back at the map as it was shown: unmodified, nothing left to undo.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    // Forward again from the unmodified map: redoing step i must give states[i + 1] exactly,
    // areas, links and names included.
    for (size_t i = 0; i < names.size(); ++i) {
        Redo();
        ASSERT_EQ(DescribeMapState(*Map()), states[i + 1]) << names[i].toStdString();
        EXPECT_TRUE(doc->IsModified());
    }
    EXPECT_EQ(Map()->name, "Bigger");
    EXPECT_EQ(doc->GetTitle(), "Bigger");
}

TEST_F(UndoTest, ADragPaintsEveryCellItCrossesAsOneStep) {
    Choose(26);  // Forest
    const std::string before = DescribeMapState(*Map());
    // One fast move from one end to the other: the cells between are
    // painted all the same, and the stroke may pass over the ring.
    const QPoint from(-20, 5), to(-8, 12);
    // Sent as single events so that the cells in between come from the editor and not from extra
    // moves. A move names no button of its own but reports the left one as held.
    Mouse(QEvent::MouseButtonPress, At(from.x(), from.y()), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(to.x(), to.y()), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(-8, 30), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());  // not while the button is down
    Mouse(QEvent::MouseButtonRelease, At(-8, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(TerrainClass(Map()->CodeAt(from.x(), from.y())), kForest);
    // Checks each cell on the line from (-20, 5) to (-8, 12), though the mouse was only reported
    // at its two ends.
    for (const QPoint& cell : CellLine(from, to))
        EXPECT_EQ(TerrainClass(Map()->CodeAt(cell.x(), cell.y())), kForest)
            << cell.x() << "," << cell.y();
    // The second move runs along column -8 to row 30. The stroke must reach the last row before
    // the ring, and the part beyond brings up no message.
    EXPECT_EQ(TerrainClass(Map()->CodeAt(-8, Map()->top - 1)), kForest);
    const std::string after = DescribeMapState(*Map());

    EXPECT_EQ(doc->History().Count(), 1u);
    EXPECT_EQ(UndoText(), "&Undo Paint Forest\tCtrl+Z");
    Undo();
    EXPECT_EQ(DescribeMapState(*Map()), before);
    EXPECT_FALSE(doc->IsModified());
    Redo();
    EXPECT_EQ(DescribeMapState(*Map()), after);

    // City and village brushes place one object a click, never a stroke.
    Choose(3);
    Mouse(QEvent::MouseButtonPress, At(0, 0), Qt::LeftButton, Qt::LeftButton);
    // The move is the same kind that painted a stroke with the forest brush. Here the one city
    // from the press is all there may be.
    Mouse(QEvent::MouseMove, At(5, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(5, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Map()->cityCount, 1);
    EXPECT_EQ(UndoText(), "&Undo Place City\tCtrl+Z");
}

TEST_F(UndoTest, KeysUndoAndRedo) {
    frame->activateWindow();
    // Shortcuts go to the active window, so the keys would do nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    Choose(50);
    const std::string before = DescribeMapState(*Map());
    Click(At(0, 0));
    const std::string after = DescribeMapState(*Map());
    QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(DescribeMapState(*Map()), before);
    // Redo has two shortcuts. This one is tested first, then another undo gives Ctrl+Y something
    // to redo.
    QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(DescribeMapState(*Map()), after);
    QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(frame, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(DescribeMapState(*Map()), after);
}

TEST_F(UndoTest, SavedStateNewOpenAndTheStepLimit) {
    Choose(26);
    Click(At(0, 0));
    Click(At(5, 0));
    prompter.QueueFile(Path("saved.qv2"));
    frame->Action(ID_FILE_SAVE)->trigger();
    ASSERT_FALSE(doc->IsModified());
    // Goes back past the saved state, which makes the map differ from the file. The redo returns
    // to it and clears the flag.
    Undo();
    EXPECT_TRUE(doc->IsModified());
    Redo();
    EXPECT_FALSE(doc->IsModified());
    Click(At(10, 0));
    EXPECT_TRUE(doc->IsModified());
    Undo();
    EXPECT_FALSE(doc->IsModified());

    // At least a hundred steps back.
    for (int i = 0; i < 130; ++i)
        Click(At(-25 + i % 50, -10 + i / 50 * 3));
    // The 130 clicks fall on different cells: columns -25 to 24 in rows -10, -7 and -4, the last
    // one at (4, -4). A repeated cell might change nothing and add no step.
    EXPECT_GE(doc->History().Count(), 100u);
    int undone = 0;
    // The limit of 200 ends the loop should Undo never switch off.
    while (frame->Action(ID_EDIT_UNDO)->isEnabled() && undone < 200) {
        Undo();
        ++undone;
    }
    // Count is read after undoing and still gives the full number, so it includes the steps that
    // can be redone.
    EXPECT_EQ(undone, static_cast<int>(doc->History().Count()));
    EXPECT_TRUE(doc->IsModified());  // the saved state lies further back

    // Open and New start without history.
    doc->SetModifiedFlag(false);
    ASSERT_EQ(app->OpenDocumentFile(Path("saved.qv2")), 1);
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    EXPECT_FALSE(frame->Action(ID_EDIT_REDO)->isEnabled());
    Choose(26);
    // Makes a step first, so that New has a history to clear.
    Click(At(0, 5));
    EXPECT_TRUE(frame->Action(ID_EDIT_UNDO)->isEnabled());
    doc->SetModifiedFlag(false);
    WithModal<CNewMapDlg>(
        [&](CNewMapDlg& dialog) {
            dialog.ControlAs<QLineEdit>(1004)->setText(QStringLiteral("60"));
            dialog.ControlAs<QLineEdit>(1005)->setText(QStringLiteral("40"));
            dialog.ControlAs<QLineEdit>(1012)->setText(QStringLiteral("24"));
            dialog.ControlAs<QLineEdit>(1013)->setText(QStringLiteral("72"));
            Press(dialog, kIdOk);
        },
        [&] { app->OnFileNew(); });
    EXPECT_EQ(doc->History().Count(), 0u);
    EXPECT_FALSE(frame->Action(ID_EDIT_UNDO)->isEnabled());
}
