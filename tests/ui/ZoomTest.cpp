// The map view's zoom: the wheel keeps the pointed cell in place, clicks hit
// the cell drawn under them at every size, the picture is the full-size one
// scaled, and fitting shows the whole map.
#include <QScrollBar>
#include <QWheelEvent>

#include "render/MiniMap.h"
#include "support/MapParams.h"
#include "tests/ui/MainFixture.h"
#include "ui/RenderBridge.h"
#include "ui/SmallView.h"

namespace {

class ZoomTest : public EditorTest {
protected:
    void Wheel(const QPoint& p, int delta) {
        QWheelEvent event(QPointF(p), view->viewport()->mapToGlobal(QPointF(p)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // The viewport point in the middle of cell (x, y), worked out from the
    // scroll position and the cell size alone.
    QPoint Middle(int x, int y) const {
        const int s = view->CellSize();
        return QPoint((x - Map()->left) * s + s / 2, (Map()->top - y) * s + s / 2) -
               view->ScrollPosition();
    }
    QImage Shot() const { return view->viewport()->grab().toImage(); }
};

TEST_F(ZoomTest, TheWheelZoomsAboutThePointerAndClicksHitTheCellsDrawn) {
    Place(*Map(), 10, -5, kCity);
    Place(*Map(), -20, 12, kCity);
    // Zoom in twice over the city: it stays under the pointer.
    const QPoint over = Middle(10, -5);
    Wheel(over, 120);
    EXPECT_EQ(view->CellSize(), 44);
    Wheel(over, 120);
    EXPECT_EQ(view->CellSize(), 55);
    int x = 0, y = 0;
    view->CellAt(over, &x, &y);
    EXPECT_NEAR(x, 10, 1);
    EXPECT_NEAR(y, -5, 1);
    EXPECT_EQ(view->ScrollPosition().x() % 55, 0);
    EXPECT_EQ(doc->viewOriginCol, view->ScrollPosition().x() / 55);

    // At every size a click selects the city drawn under it.
    for (int steps : {-3, -4, -4}) {
        for (int i = 0; i < std::abs(steps); ++i)
            Wheel(Middle(10, -5), steps > 0 ? 120 : -120);
        const int s = view->CellSize();
        Click(Middle(10, -5));
        EXPECT_EQ(Map()->selectedX, 10) << s;
        EXPECT_EQ(Map()->selectedY, -5) << s;
        Map()->ClearSelection();
        // The visor tells the mini-map what is shown at this size.
        EXPECT_EQ(doc->viewCols, std::min(60, view->viewport()->width() / s)) << s;
    }
    EXPECT_EQ(view->CellSize(), 1);
    // Below a pixel a cell: two cells a pixel.
    Wheel(Middle(0, 0), -120);
    EXPECT_EQ(view->ZoomLevel(), -2);
    EXPECT_EQ(view->CellsPerPixel(), 2);
}

TEST_F(ZoomTest, DraggingMovesAnObjectAtSmallAndLargeSizes) {
    Place(*Map(), -20, 10, kCity);
    int x = -20;
    for (int size : {11, 66}) {
        view->SetCellSize(size, QPoint(0, 0));
        Click(Middle(x, 10));
        ASSERT_EQ(Map()->selectedX, x) << size;
        // The press a few pixels off the centre: the hot spot stays inside
        // the cell at this size.
        Drag(Middle(x, 10) + QPoint(2, 1), Middle(x + 2, 10) + QPoint(2, 1));
        EXPECT_TRUE(Map()->IsCity(x + 2, 10)) << size;
        EXPECT_FALSE(Map()->IsCity(x, 10)) << size;
        x += 2;
    }
}

TEST_F(ZoomTest, ThePictureAtEverySizeIsTheMapsOwn) {
    Place(*Map(), -28, 18, kCity);
    Map()->SetCellCode(-26, 18, kSea);
    const QImage full = Shot();
    // Twice the size: every pixel doubled.
    view->SetCellSize(66, QPoint(0, 0));
    ASSERT_EQ(view->ScrollPosition(), QPoint(0, 0));
    const QImage twice = Shot();
    for (int py = 0; py < 300; py += 7)
        for (int px = 0; px < 300; px += 5)
            ASSERT_EQ(twice.pixel(2 * px, 2 * py), full.pixel(px, py)) << px << "," << py;

    // Small sizes: each cell a square of its mini-map colour.
    view->SetCellSize(6, QPoint(0, 0));
    const QImage small = Shot();
    const RenderDocument described = DescribeDocument(doc);
    for (int x : {-26, -25, 0, 20})
        for (int y : {18, 0, -10}) {
            const QColor expected = MiniCellColour(described, x, y, nullptr);
            const QPoint p = Middle(x, y) + QPoint(-2, -2);
            EXPECT_EQ(QColor(small.pixel(p)), expected) << x << "," << y;
        }
}

TEST_F(ZoomTest, FitShowsTheWholeMapAndTheCommandsStepTheSize) {
    frame->resize(900, 650);
    QApplication::processEvents();
    frame->Action(ID_ZOOM_IN)->trigger();
    EXPECT_EQ(view->CellSize(), 44);
    frame->Action(ID_ZOOM_OUT)->trigger();
    frame->Action(ID_ZOOM_OUT)->trigger();
    EXPECT_EQ(view->CellSize(), 22);
    frame->Action(ID_ZOOM_ACTUAL)->trigger();
    EXPECT_EQ(view->CellSize(), 33);

    frame->Action(ID_ZOOM_FIT)->trigger();
    const int s = view->CellSize();
    EXPECT_LT(s, 33);
    EXPECT_LE(60 * s, view->viewport()->width());
    EXPECT_LE(40 * s, view->viewport()->height());
    EXPECT_GT(60 * (s + 1), view->viewport()->width() + 20);  // no larger size fits
    EXPECT_EQ(view->VisibleColumns(), 60);
    EXPECT_EQ(view->VisibleRows(), 40);
    EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    // The visor then frames the whole mini-map.
    const MiniMapLayout& layout = frame->MiniMap()->Layout();
    EXPECT_EQ(frame->MiniMap()->VisorFrame().size(), layout.picture);
}

TEST_F(ZoomTest, FitShowsAHugeMapWholeAndClicksStillHit) {
    frame->resize(900, 650);
    UseMap(NewMap({.columns = 1000, .rows = 1000, .maxCities = 10, .maxVillages = 30}));
    const int col = 480, row = 320;
    Place(*Map(), Map()->left + col, Map()->top - row, kCity);
    frame->Action(ID_ZOOM_FIT)->trigger();
    const int k = view->CellsPerPixel();
    ASSERT_GT(k, 1);
    EXPECT_EQ(view->ZoomLevel(), -k);
    EXPECT_LE((1000 + k - 1) / k, view->viewport()->height());
    EXPECT_GT((1000 + k - 2) / (k - 1), view->viewport()->height());  // no closer level fits
    EXPECT_EQ(view->VisibleColumns(), 1000);
    EXPECT_EQ(view->VisibleRows(), 1000);
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(frame->MiniMap()->VisorFrame().size(), frame->MiniMap()->Layout().picture);

    // The pixel that shows the city's block selects it (the city is the
    // block's first cell).
    ASSERT_EQ(col % k, 0);
    ASSERT_EQ(row % k, 0);
    Click(QPoint(col / k, row / k));
    EXPECT_EQ(Map()->selectedX, Map()->left + col);
    EXPECT_EQ(Map()->selectedY, Map()->top - row);
    // The picture is the cells' colours.
    const QImage shot = Shot();
    EXPECT_EQ(QColor(shot.pixel(200, 200)), MiniCellColour(DescribeDocument(doc), 0, 0, nullptr));

    // Zooming in from there about the city keeps it in place.
    const QPoint over(col / k, row / k);
    Wheel(over, 120);
    int x = 0, y = 0;
    view->CellAt(over, &x, &y);
    EXPECT_NEAR(x, Map()->left + col, 2 * k);
    EXPECT_NEAR(y, Map()->top - row, 2 * k);
}

}  // namespace
