// What the main window tells and shows besides the map: its title, the cell
// under the pointer, the selection's highlight, and the keys that clear the
// selection or jump to the map's corners.
#include <QKeyEvent>
#include <QHeaderView>
#include <QScrollBar>

#include "tests/ui/MainFixture.h"
#include "ui/LeftView.h"

namespace {

// Drives the editor window with map edits, synthetic mouse and key events and menu actions, then
// reads back what it shows: title text, a status pane, grabbed pixels and scroll positions. The
// fixture's `frame`, `view`, `doc` and `Map()` work on one document, so a change made through the
// map must show up in the window. Tests that need cities or terrain set them up first, and SendKey
// delivers the key presses to the view.
TEST_F(EditorTest, TheTitleNamesTheFileAndMarksChanges) {
    EXPECT_EQ(frame->windowTitle(), "Untitled - Quivarne Map Editor");
    doc->SetModifiedFlag(true);
    EXPECT_EQ(frame->windowTitle(), "Untitled* - Quivarne Map Editor");
    Map()->name = "The Isles";
    prompter.QueueAnswer(MsgAnswer::Yes);  // saved though invalid
    ASSERT_EQ(doc->DoSave(Path("isles.qv2"), true), 1);
    EXPECT_EQ(frame->windowTitle(), "isles.qv2 - Quivarne Map Editor");
    doc->SetModifiedFlag(true);
    EXPECT_EQ(frame->windowTitle(), "isles.qv2* - Quivarne Map Editor");
}

TEST_F(EditorTest, TheStatusBarNamesTheCellUnderThePointer) {
    Place(*Map(), -20, 10, kCity);
    // AssignCell takes no owner, so the city has to be selected first; (-21, 10) then reads as
    // City 1's, while (-22, 12) stays unclaimed.
    Map()->SelectObject(-20, 10);
    Map()->AssignCell(-21, 10);
    Map()->SetCellCode(-25, 5, kForest);
    const int cellPane = frame->cellPane;
    struct Case {
        int x, y;
        const char* text;
    } cases[] = {
        {-20, 10, "-20, 10  City 1"},
        {-21, 10, "-21, 10  Land  City 1"},
        {-22, 12, "-22, 12  Land  unclaimed"},
        {-30, 19, "-30, 19  No Land"},
    };
    for (const Case& c : cases) {
        Mouse(QEvent::MouseMove, At(c.x, c.y), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(frame->PaneText(cellPane), c.text);
    }
    // Checked by its beginning alone, so whatever follows the terrain name is left open.
    Mouse(QEvent::MouseMove, At(-25, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(frame->PaneText(cellPane).startsWith("-25, 5  Forest")) << frame->PaneText(cellPane).toStdString();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view, &leave);
    EXPECT_EQ(frame->PaneText(cellPane), " ");
}

// A new QKeyEvent starts out accepted and QWidget's default handler ignores it, so true means that
// a widget took the key.
bool SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

TEST_F(EditorTest, TheSelectionShowsOverItsBordersAndEscClearsIt) {
    Place(*Map(), -20, 10, kCity);
    Map()->SelectObject(-20, 10);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            Map()->AssignCell(-20 + dx, 10 + dy);
    const QPoint centre = At(-20, 10);
    auto edgeColour = [&] {
        const QImage shot = view->viewport()->grab().toImage();
        // The middle of the cell's top edge, where a dominion border runs
        // for an unselected city.
        return QColor(shot.pixel(centre.x(), centre.y() - CQVN2EditView::kCell / 2 + 1));
    };
    const QColor selected = edgeColour();
    // Bounds rather than an exact colour: strong red and green with little blue, a yellow.
    EXPECT_GT(selected.red(), 200);
    EXPECT_GT(selected.green(), 180);
    EXPECT_LT(selected.blue(), 80);

    EXPECT_TRUE(SendKey(view, Qt::Key_Escape));
    EXPECT_FALSE(Map()->SelectionIsObject());
    EXPECT_NE(edgeColour(), selected);
}

TEST_F(EditorTest, CtrlHomeAndCtrlEndGoToTheMapsCorners) {
    frame->resize(700, 500);
    QApplication::processEvents();
    // With all 60 columns in view there would be nothing to scroll, and the corner checks would
    // prove nothing.
    ASSERT_LT(doc->viewCols, 60);
    EXPECT_TRUE(SendKey(view, Qt::Key_End, Qt::ControlModifier));
    // The origin is the first cell shown: with 20 columns visible it would be 40, and at 33 pixels
    // a cell the scroll position 1320.
    EXPECT_EQ(doc->viewOriginCol, 60 - view->VisibleColumns());
    EXPECT_EQ(doc->viewOriginRow, 40 - view->VisibleRows());
    EXPECT_EQ(view->ScrollPosition(), QPoint(33 * doc->viewOriginCol, 33 * doc->viewOriginRow));
    EXPECT_TRUE(SendKey(view, Qt::Key_Home, Qt::ControlModifier));
    EXPECT_EQ(view->ScrollPosition(), QPoint(0, 0));
    // The same from the View menu, wherever the focus is.
    frame->Action(ID_GOTO_END)->trigger();
    EXPECT_EQ(doc->viewOriginCol, 60 - view->VisibleColumns());
    frame->Action(ID_GOTO_START)->trigger();
    EXPECT_EQ(view->ScrollPosition(), QPoint(0, 0));
}

TEST_F(EditorTest, TheToolTreeShowsItsLabelsInFull) {
    CLeftView* tree = frame->ToolTree();
    EXPECT_LE(tree->header()->sectionSize(0), tree->viewport()->width());
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0);
}

}  // namespace
