/*
 * Sends mouse, key and scroll events to the map view and the mini-map and reads the results from
 * the map, the document and the status bar panes. The cells are 33 pixels wide, and screen rows
 * count downwards while the map's y counts upwards, which explains many of the numbers. A tool
 * chosen in the tree sets the document's edit mode and brush, and these decide what the next
 * click, drag or arrow key does. Many tests clear the modified flag after their preparations, so
 * that a later check speaks for the tested action only.
 */
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>

#include "tests/ui/MainFixture.h"
#include "ui/LeftView.h"
#include "ui/SmallView.h"
#include "ui/dialogs/FieldPropertiesDlg.h"
#include "ui/dialogs/ObjectPropertiesDlg.h"

namespace {


// Returns whether the key was taken: a key event starts out accepted, and a widget that has no use
// for it ignores it. sendEvent returns after delivery, so the local event can be read.
bool SendKey(QWidget* target, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

class ViewTest : public EditorTest {
protected:
    void Choose(int data) {
        frame->ToolTree()->setCurrentItem(frame->ToolTree()->ItemWithData(data));
    }
};

TEST_F(ViewTest, AClickEditsTheCellUnderThePointer) {
    // (40, 70) at scroll position (0, 0) is column 1, row 2.
    Choose(50);  // Sea
    // 40 / 33 is column 1 and 70 / 33 is row 2, so the map cell is x = -30 + 1 = -29 and y = 19 -
    // 2 = 17.
    Click(QPoint(40, 70));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(TerrainClass(Map()->CodeAt(-29, 17)), kSea);
    EXPECT_TRUE(doc->IsModified());
    // The shore rules may turn a few neighbours into sea as well.
    const int land = Map()->CountPassable();
    // A fresh map of 60 x 40 has 58 * 38 = 2204 land cells inside its ring.
    EXPECT_LT(land, 2204);
    // The required 1224 is 24 cities of 21 cells and 72 villages of 10: 504 + 720.
    EXPECT_EQ(LandPane(), QStringLiteral("Land %1(must be 1224)").arg(land));
    // There are no cities or villages, so the whole land is unclaimed.
    EXPECT_EQ(UnclaimedPane(), QStringLiteral("Unclaimed land %1").arg(land));

    // The border ring refuses, and the status bar says why.
    Click(QPoint(10, 10));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(Pane(0), "Can't do this: the border ring stays No Land");

    // The mountain tool puts its massif's north-west corner on the cell.
    Choose(102);
    prompter.Clear();
    Click(At(5, 5));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(Map()->CodeAt(5, 5), kMountainNW);
    // One column right and one row down. Down the screen means a smaller y, hence (6, 4).
    EXPECT_EQ(Map()->CodeAt(6, 4), kMountainSE);
    // The massif takes 2 x 2 = 4 cells of land.
    EXPECT_EQ(LandPane(), QStringLiteral("Land %1(must be 1224)").arg(land - 4));
}

TEST_F(ViewTest, SelectAndLinkModes) {
    Place(*Map(), -20, 10, kCity);
    Place(*Map(), -18, 10, kVillage);
    // Counted after placing, so the difference further down comes from the link alone.
    const int unclaimed = Map()->CountUnclaimed();

    // Linking with nothing selected: the status bar says what is missing.
    Choose(1001);
    Click(At(-22, 10));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(Pane(0), "At first select owner object");
    // Owner 0 means that no city owns the cell; the refused click left it so.
    EXPECT_EQ(Map()->GetOwnerCity(-22, 10), 0);

    // Selecting: the village is selected, a Land cell clears it again.
    Choose(1000);
    Click(At(-18, 10));
    ASSERT_TRUE(Map()->SelectionIsObject());
    Click(At(-21, 12));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_FALSE(Map()->SelectionIsObject());
    // A blank pane holds a single space, not an empty text.
    EXPECT_EQ(SelectionPane(), " ");
    Click(At(-18, 10));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(Map()->selectedX, -18);
    // A fresh object owns just the cell it stands on. The village needs 10 cells and the city
    // below 21.
    EXPECT_EQ(SelectionPane(), "Selected object area 1 (must be 10)");
    Click(At(-20, 10));
    EXPECT_EQ(Map()->selectedX, -20);
    EXPECT_EQ(SelectionPane(), "Selected object area 1 (must be 21)");
    // The selected cell again: accepted, nothing changes.
    Click(At(-20, 10));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    // Selecting and clearing the selection are not edits.
    EXPECT_FALSE(doc->IsModified());

    // Linking a Land cell to the selected city.
    Choose(1001);
    EXPECT_EQ(Map()->selectedX, -20);  // the selection stays
    Click(At(-21, 10));
    EXPECT_TRUE(prompter.Texts().isEmpty());
    // The owner is given by the city's number, and the first city placed is number 1.
    EXPECT_EQ(Map()->GetOwnerCity(-21, 10), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(UnclaimedPane(), QStringLiteral("Unclaimed land %1").arg(unclaimed - 1));
    EXPECT_EQ(SelectionPane(), "Selected object area 2 (must be 21)");

    // While painting terrain the selection pane is blank.
    Choose(5);
    EXPECT_EQ(SelectionPane(), " ");
}

TEST_F(ViewTest, ToolTreeSetsTheTools) {
    CLeftView* tree = frame->ToolTree();
    Choose(50);
    EXPECT_EQ(doc->GetBrushCode(), 48);
    EXPECT_EQ(doc->GetEditMode(), 1);
    EXPECT_EQ(doc->GetToolKind(), 0);
    Choose(103);
    EXPECT_EQ(doc->GetEditMode(), 2);
    EXPECT_EQ(doc->GetToolKind(), 3);
    // Choosing a mountain tool leaves the terrain brush as it was.
    EXPECT_EQ(doc->GetBrushCode(), 48);
    // A folder cannot be chosen.
    QTreeWidgetItem* mountains = tree->ItemWithData(103)->parent();
    tree->setCurrentItem(mountains);
    // The tree puts the selection back on the last tool, and the edit mode stays with it.
    EXPECT_EQ(tree->currentItem(), tree->ItemWithData(103));
    EXPECT_EQ(doc->GetEditMode(), 2);
    // The four folders in order, and every leaf under its folder.
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Ground Types");
    EXPECT_EQ(tree->topLevelItem(1)->text(0), "Mountains");
    EXPECT_EQ(tree->topLevelItem(2)->text(0), "Units");
    EXPECT_EQ(tree->topLevelItem(3)->text(0), "Selection");
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 5);
    EXPECT_EQ(tree->topLevelItem(3)->child(1)->text(0), "Link item with owner");

    // The pictures follow the tileset; No Land is the same in every set.
    auto picture = [&](int data) {
        return tree->ItemWithData(data)->icon(0).pixmap(32, 32).toImage();
    };
    // Taken before the tileset changes, since the items get new icons then.
    const QImage land = picture(5);
    const QImage noLand = picture(2);
    frame->Action(ID_TILESET_SUMMER)->trigger();
    EXPECT_NE(picture(5), land);
    EXPECT_EQ(picture(2), noLand);
}

TEST_F(ViewTest, DraggingMovesTheSelectedObject) {
    Place(*Map(), -25, 15, kCity);
    Place(*Map(), -23, 15, kCity);
    // The forest cell, two rows below the city, is the target for the refused drop.
    ASSERT_EQ(Map()->SetCellCode(-25, 13, kForest), 1);
    Click(At(-25, 15));
    ASSERT_EQ(Map()->selectedX, -25);
    doc->SetModifiedFlag(false);

    // Onto forest: refused, with the checkerboard while over it.
    Mouse(QEvent::MouseButtonPress, At(-25, 15), Qt::LeftButton, Qt::LeftButton);
    // Two pixels are enough to start the drag, although the pointer is still over the city's own
    // cell.
    Mouse(QEvent::MouseMove, At(-25, 15) + QPoint(2, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view->IsDragging());
    // The tool kind is 7 during a drag and has to return to 0 after the release, even when the
    // drop is refused.
    EXPECT_EQ(doc->GetToolKind(), 7);
    Mouse(QEvent::MouseButtonRelease, At(-25, 13), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(doc->GetToolKind(), 0);
    EXPECT_TRUE(Map()->IsCity(-25, 15));
    EXPECT_FALSE(doc->IsModified());

    // With Shift the drop is cancelled.
    Drag(At(-25, 15), At(-26, 16), Qt::ShiftModifier);
    EXPECT_TRUE(Map()->IsCity(-25, 15));
    EXPECT_FALSE(Map()->IsCity(-26, 16));

    // A plain drop on Land moves it.
    Drag(At(-25, 15), At(-26, 16));
    EXPECT_FALSE(Map()->IsCity(-25, 15));
    EXPECT_TRUE(Map()->IsCity(-26, 16));
    // The selection travels with the object, so the next drag can start from the new cell.
    EXPECT_EQ(Map()->selectedX, -26);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(prompter.Texts().isEmpty());

    // With Ctrl on a Land cell the city trades places with that cell.
    Drag(At(-26, 16), At(-26, 18), Qt::ControlModifier);
    EXPECT_TRUE(Map()->IsCity(-26, 18));
    EXPECT_FALSE(Map()->IsCity(-26, 16));
}

TEST_F(ViewTest, ArrowKeysNudgeTheSelectedObject) {
    // The southernmost row inside the border ring.
    const int south = Map()->bottom + 1;
    Place(*Map(), 0, south, kVillage);
    Click(At(0, south));
    doc->SetModifiedFlag(false);
    QWidget* target = view;

    // Down at the south edge: refused, and the key goes no further.
    EXPECT_TRUE(SendKey(target, Qt::Key_Down));
    EXPECT_TRUE(Map()->IsVillage(0, south));
    EXPECT_FALSE(doc->IsModified());

    EXPECT_TRUE(SendKey(target, Qt::Key_Right));
    EXPECT_TRUE(Map()->IsVillage(1, south));
    EXPECT_TRUE(SendKey(target, Qt::Key_Up));
    // Up raises y by one: the village went from (0, south) by way of (1, south) to this cell.
    EXPECT_TRUE(Map()->IsVillage(1, south + 1));
    EXPECT_TRUE(doc->IsModified());

    // While painting terrain the arrows are not the object's.
    Choose(5);
    // The result is not checked, because the view may use the key for something else; what counts
    // is that the village stays.
    SendKey(target, Qt::Key_Left);
    EXPECT_TRUE(Map()->IsVillage(1, south + 1));
}

TEST_F(ViewTest, ObjectNamesChangeOnlyThroughClose) {
    Place(*Map(), 4, 4, kVillage);
    // Opens the dialog by a right click, types a name and leaves by OK or by rejecting, so both
    // ways start from the same typed text.
    auto rename = [&](bool close) {
        WithModal<CObjectPropertiesDlg>(
            [&](CObjectPropertiesDlg& dialog) {
                EXPECT_EQ(dialog.ObjectType(), "Village");
                // One cell owned, ten needed.
                EXPECT_EQ(dialog.Area(), "1 (10)");
                dialog.ControlAs<QLineEdit>(1008)->setText(QStringLiteral("Hamlet"));
                if (close)
                    Press(dialog, kIdOk);
                else
                    dialog.reject();
            },
            [&] {
                Mouse(QEvent::MouseButtonPress, At(4, 4), Qt::RightButton, Qt::RightButton);
            });
    };
    const std::string before = Map()->GetVillageName(1);
    // The rejected dialog comes first, while the old name is still there to compare with.
    rename(false);
    EXPECT_EQ(Map()->GetVillageName(1), before);
    EXPECT_FALSE(doc->IsModified());
    rename(true);
    EXPECT_EQ(Map()->GetVillageName(1), "Hamlet");
    EXPECT_TRUE(doc->IsModified());

    // A Land cell shows its field properties, without the Passable box.
    WithModal<CFieldPropertiesDlg>(
        [&](CFieldPropertiesDlg& dialog) {
            EXPECT_EQ(dialog.FieldType(), "Land");
            EXPECT_EQ(dialog.X(), 5);
            EXPECT_FALSE(dialog.ControlAs<QCheckBox>(1033)->isVisible());
            Press(dialog, kIdOk);
        },
        [&] { Mouse(QEvent::MouseButtonPress, At(5, 4), Qt::RightButton, Qt::RightButton); });
}

TEST_F(ViewTest, APassOpensAndClosesFromItsProperties) {
    // Two 2 x 2 massifs meeting corner to corner make a pass at (1, 0).
    ASSERT_TRUE(Map()->CanApplyTool(2, 0, 1));
    Map()->ApplyTool(2, 0, 1);
    ASSERT_TRUE(Map()->CanApplyTool(2, 1, 0));
    Map()->ApplyTool(2, 1, 0);
    ASSERT_EQ(Map()->CodeAt(1, 0), kPassNWSE);
    // Tool kind 6 opens the closed pass, which the dialog test needs as its start.
    Map()->ApplyTool(6, 1, 0);
    ASSERT_EQ(Map()->CodeAt(1, 0), kPassNWSEOpen);

    auto close = [&](bool uncheck) {
        WithModal<CFieldPropertiesDlg>(
            [&](CFieldPropertiesDlg& dialog) {
                EXPECT_EQ(dialog.FieldType(), "Mountain Pass");
                auto* box = dialog.ControlAs<QCheckBox>(1033);
                EXPECT_TRUE(box->isVisible());
                EXPECT_TRUE(box->isEnabled());
                EXPECT_TRUE(box->isChecked());
                if (uncheck)
                    box->setChecked(false);
                Press(dialog, kIdOk);
            },
            [&] { Mouse(QEvent::MouseButtonPress, At(1, 0), Qt::RightButton, Qt::RightButton); });
    };
    // Leaving the box alone must change nothing. This run comes first because the other one closes
    // the pass for good.
    close(false);
    EXPECT_EQ(Map()->CodeAt(1, 0), kPassNWSEOpen);
    EXPECT_FALSE(doc->IsModified());
    close(true);
    EXPECT_EQ(Map()->CodeAt(1, 0), kPassNWSE);
    EXPECT_TRUE(doc->IsModified());
}

TEST(ScrollTest, DistancesRoundToWholeCells) {
    // Positive distances go to the nearest cell, with the limit between 16 and 17. The negative
    // ones here lose what goes beyond whole cells: -20 gives 0 and -40 gives -33.
    const std::pair<int, int> cases[] = {{20, 33}, {16, 0}, {17, 33},  {-20, 0},
                                         {-40, -33}, {33, 33}, {66, 66}, {0, 0}};
    for (auto [distance, rounded] : cases)
        EXPECT_EQ(RoundScrollDistance(distance), rounded) << distance;
}

TEST_F(ViewTest, ScrollingKeepsWholeCellsAndTellsTheMiniMap) {
    // Made small enough that the map does not fit and the bars have a range to scroll.
    frame->resize(700, 500);
    QApplication::processEvents();
    view->horizontalScrollBar()->setValue(20);  // rounds up to one cell
    EXPECT_EQ(view->ScrollPosition().x(), 33);
    EXPECT_EQ(doc->viewOriginCol, 1);
    // 45 is 12 pixels past the first cell, less than half a cell, so the position stays at 33.
    view->horizontalScrollBar()->setValue(45);  // +12: stays
    EXPECT_EQ(view->ScrollPosition().x(), 33);
    // The scroll range lets the last column come fully into view.
    const int cw = std::min(view->viewport()->width(), Map()->columns * 33);
    EXPECT_EQ(view->horizontalScrollBar()->maximum() % 33, 0);
    // The part of a cell that the viewport shows at its edge is added to the range. For a viewport
    // of 500 pixels it is 500 % 33 = 5, and 1980 + 5 - 500 = 1485 is exactly 45 cells.
    EXPECT_EQ(view->horizontalScrollBar()->maximum(),
              Map()->columns * 33 + cw % 33 - view->viewport()->width());
}

TEST_F(ViewTest, MiniMapScalesToItsPaneAndCentresTheViewOnAClick) {
    EXPECT_EQ(CSmallView::ScaleFor(200, 150, 60, 40), 3);
    // Sixty columns at 2 pixels need 120, more than this pane has: the scale does not shrink until
    // the map fits.
    EXPECT_EQ(CSmallView::ScaleFor(50, 40, 60, 40), 2);
    CSmallView* mini = frame->MiniMap();
    const int scale = mini->Scale();
    EXPECT_EQ(mini->Picture().size(), QSize(60 * scale, 40 * scale));

    frame->resize(700, 500);
    QApplication::processEvents();
    // Centring can only be seen while the view shows less than the whole width.
    ASSERT_LT(doc->viewCols, 60);
    // Hits the middle of a cell: 10 pixels of margin, then the cell's offset and half its size. At
    // scale 3, column 59 is at 10 + 177 + 1 = 188.
    auto click = [&](int col, int row) {
        QMouseEvent event(QEvent::MouseButtonPress,
                          QPointF(10 + col * scale + scale / 2, 10 + row * scale + scale / 2),
                          QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mini, &event);
    };
    click(59, 39);
    // Centring on the last cell would scroll past the map, so the origin stops where the last
    // columns are just in view.
    EXPECT_EQ(doc->viewOriginCol, 60 - doc->viewCols);
    EXPECT_EQ(doc->viewOriginRow, 40 - doc->viewRows);
    EXPECT_EQ(view->ScrollPosition(), QPoint(33 * doc->viewOriginCol, 33 * doc->viewOriginRow));
    click(0, 0);
    EXPECT_EQ(view->ScrollPosition(), QPoint(0, 0));
}

TEST_F(ViewTest, PrintsTheWholeMapToAPdf) {
    PlaceCities(*Map(), 24);
    const QString path = Path("map.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    view->Print(&printer);
    // A missing file has size 0, so this also fails when nothing was written.
    EXPECT_GT(QFileInfo(path).size(), 1000);
}

}  // namespace
