// The mini-map pane on a map far larger than itself: the whole map shows,
// the visor stays visible, and clicks and drags move the view anywhere.
#include "support/MapParams.h"
#include "tests/ui/MainFixture.h"
#include "ui/SmallView.h"

namespace {

class MiniMapTest : public EditorTest {
protected:
    void SendMouse(QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(p), mini()->mapToGlobal(QPointF(p)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(mini(), &event);
    }
    CSmallView* mini() const { return frame->MiniMap(); }
    // The pane point over the middle of cell (col, row).
    QPoint Over(int col, int row) const {
        const MiniMapLayout& l = mini()->Layout();
        return QPoint(CSmallView::kOffset + l.PixelX(col), CSmallView::kOffset + l.PixelY(row));
    }
};

TEST_F(MiniMapTest, AHugeMapShowsWholeAndTheViewFollowsClicksAndDrags) {
    UseMap(NewMap({.columns = 1000, .rows = 1000, .maxCities = 10, .maxVillages = 30}));
    const MiniMapLayout& layout = mini()->Layout();
    EXPECT_GT(layout.cellsPerPixel, 1);
    const QImage& picture = mini()->Picture();
    EXPECT_EQ(picture.size(), layout.picture);
    EXPECT_LE(CSmallView::kOffset + picture.width(), mini()->width());
    EXPECT_LE(CSmallView::kOffset + picture.height(), mini()->height());

    QRect visor = mini()->VisorFrame();
    EXPECT_GE(visor.width(), MiniMapLayout::kMinVisor);
    EXPECT_GE(visor.height(), MiniMapLayout::kMinVisor);
    EXPECT_EQ(visor.topLeft(), QPoint(CSmallView::kOffset, CSmallView::kOffset));

    // A click at the far corner shows the map's last cells, the visor there
    // and still inside the picture.
    SendMouse(QEvent::MouseButtonPress, Over(999, 999), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, Over(999, 999), Qt::NoButton);
    EXPECT_EQ(doc->viewOriginCol, 1000 - doc->viewCols);
    EXPECT_EQ(doc->viewOriginRow, 1000 - doc->viewRows);
    EXPECT_EQ(view->ScrollPosition(),
              QPoint(33 * doc->viewOriginCol, 33 * doc->viewOriginRow));
    visor = mini()->VisorFrame();
    EXPECT_LE(visor.right(), CSmallView::kOffset + picture.width() - 1);
    EXPECT_LE(visor.bottom(), CSmallView::kOffset + picture.height() - 1);

    // A drag carries the view along, into the middle.
    SendMouse(QEvent::MouseButtonPress, Over(100, 100), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, Over(300, 700), Qt::LeftButton);
    SendMouse(QEvent::MouseMove, Over(500, 500), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, Over(500, 500), Qt::NoButton);
    const int step = layout.cellsPerPixel;
    EXPECT_NEAR(doc->viewOriginCol + doc->viewCols / 2, 500, step);
    EXPECT_NEAR(doc->viewOriginRow + doc->viewRows / 2, 500, step);
    // A move without the button does nothing.
    const int col = doc->viewOriginCol;
    SendMouse(QEvent::MouseMove, Over(10, 10), Qt::NoButton);
    EXPECT_EQ(doc->viewOriginCol, col);
}

TEST(MiniMapLayoutTest, ChoosesSquaresPixelsOrCellsPerPixelFromThePane) {
    struct Case {
        int w, h, columns, rows, scale, cellsPerPixel;
        QSize picture;
    } cases[] = {
        {200, 160, 60, 40, 3, 1, {180, 120}},      // squares, as before
        {200, 160, 120, 120, 1, 1, {120, 120}},    // a pixel per cell
        {200, 160, 1000, 1000, 1, 7, {143, 143}},  // 145 pixels high less the margin
        {1015, 1015, 1000, 1000, 1, 1, {1000, 1000}},
        {30, 30, 250, 40, 1, 17, {15, 3}},
    };
    for (const Case& c : cases) {
        const MiniMapLayout l = FitMiniMap(c.w, c.h, c.columns, c.rows);
        EXPECT_EQ(l.scale, c.scale) << c.columns;
        EXPECT_EQ(l.cellsPerPixel, c.cellsPerPixel) << c.columns;
        EXPECT_EQ(l.picture, c.picture) << c.columns;
        // Every cell lands inside the picture and back on itself or its block.
        EXPECT_LT(l.PixelX(c.columns - 1), l.picture.width());
        EXPECT_LT(l.PixelY(c.rows - 1), l.picture.height());
        EXPECT_EQ(l.ColumnAt(l.PixelX(c.columns - 1)) / l.cellsPerPixel,
                  (c.columns - 1) / l.cellsPerPixel);
    }
}

}  // namespace
