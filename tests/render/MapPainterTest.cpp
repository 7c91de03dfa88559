#include <gtest/gtest.h>
#include <QPaintEngine>

#include "RenderTestSupport.h"
#include "support/MapText.h"

namespace {

const Rgb kRed{255, 0, 0}, kBlack{0, 0, 0}, kDarkRed{127, 0, 0};

// Top-left map pixel of the tile of drawing cell (col, row).
int TileLeft(int col) { return 33 * (col + 1); }
int TileTop(int row) { return 33 * (row + 1); }

struct Painted {
    std::unique_ptr<CGameMap> map;
    CTileSet tiles;
    RenderDocument Doc() { return RenderDocument{map.get(), &tiles, 0, 0}; }
};

Rgb TexturePixel(const CTileSet& tiles, int mx, int my) {
    const QImage& t = tiles.LandTexture();
    return PixelAt(t, mx % t.width(), my % t.height());
}

// Black pixels along the straight line between two image points, within a
// pixel of it, leaving out the two ends.
int BlackAlong(const QImage& img, double x0, double y0, double x1, double y1) {
    int n = 0;
    for (int x = int(std::min(x0, x1)) + 3; x <= int(std::max(x0, x1)) - 3; ++x) {
        const double y = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
        for (int dy = -1; dy <= 1; ++dy)
            if (PixelAt(img, x, int(y) + dy) == kBlack) {
                ++n;
                break;
            }
    }
    return n;
}

void Assign(CGameMap& m, Cell owner, std::initializer_list<Cell> cells) {
    ASSERT_EQ(m.SelectObject(owner.x, owner.y), 1);
    for (Cell c : cells) ASSERT_EQ(m.AssignCell(c.x, c.y), 1);
}

}  // namespace

TEST(PaintMap, RefusesWithoutPainterOrMap) {
    CTileSet tiles;
    CGameMap map = MakeMap({.columns = 10, .rows = 10, .maxCities = 4, .maxVillages = 12});
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    EXPECT_EQ(PaintMap(RenderDocument{&map, &tiles, 0, 0}, nullptr, 0, 0, 10, 10, 1), 0);
    EXPECT_EQ(PaintMap(RenderDocument{nullptr, &tiles, 0, 0}, &p, 0, 0, 10, 10, 1), 0);
    EXPECT_EQ(PaintMap(RenderDocument{&map, &tiles, 0, 0}, &p, 0, 0, 10, 10, 1), 1);
}

// The texture repeats over the map from map pixel (0, 0), whatever part of
// the map is painted, also beyond its last column and row.
TEST(PaintMap, TextureIsAnchoredAtTheMapOrigin) {
    CTileSet tiles;
    CGameMap map = MakeMap();
    RenderDocument doc{&map, &tiles, 0, 0, {}};
    struct Rect {
        int a, b, w, h;
    };
    for (int set = 1; set <= 3; ++set) {
        tiles.SetTileset(set);
        for (Rect r : {Rect{0, 0, 300, 200}, Rect{40, 70, 250, 150}, Rect{389, 194, 120, 90},
                       Rect{1930, 1280, 200, 150}}) {
            const QImage img = PaintToImage(doc, r.a, r.b, r.w, r.h, kModeSelectOwner);
            int checked = 0;
            for (int py = 0; py < r.h; ++py)
                for (int px = 0; px < r.w; ++px) {
                    const int mx = r.a + px, my = r.b + py;
                    const int c = mx / 33, rw = my / 33;
                    const bool beyond = c >= map.columns || rw >= map.rows;
                    const bool playableTile = c > 0 && rw > 0 && c < map.columns - 1 && rw < map.rows - 1 &&
                                              mx % 33 < 31 && my % 33 < 31 && mx % 33 > 0 && my % 33 > 0;
                    // Away from the crosses of the unclaimed cells.
                    const int u = mx % 33, v = my % 33;
                    if (!(beyond || (playableTile && u != v && u + v != 33))) continue;
                    ASSERT_EQ(PixelAt(img, px, py), TexturePixel(tiles, mx, my))
                        << "set " << set << " at map pixel " << mx << "," << my;
                    ++checked;
                }
            EXPECT_GT(checked, r.w * r.h / 2);
        }
    }
}

// Only the cells that touch the rectangle are drawn: on an all-forest map,
// the cells beside the rectangle show the texture, not forest.
TEST(PaintMap, VisitsOnlyTheCellsTouchingTheRectangle) {
    Painted t{DrawMap({"ffffffff", "ffffffff", "ffffffff", "ffffffff", "ffffffff"}), {}};
    const QImage& forest = t.tiles.TileIcon(kForest);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::gray);
    {
        QPainter p(&img);
        p.translate(50, 50);
        ASSERT_EQ(PaintMap(t.Doc(), &p, 40, 40, 33, 33, 1), 1);
    }
    // Columns and rows 1 and 2 are visited; 0 and 3 are not.
    for (int c = 0; c <= 3; ++c)
        for (int r = 0; r <= 3; ++r) {
            const int x = 33 * c - 40 + 50 + 10, y = 33 * r - 40 + 50 + 10;  // a pixel inside the tile
            const bool visited = (c == 1 || c == 2) && (r == 1 || r == 2);
            const Rgb tile = RgbOf(forest.pixel(10, 10));
            if (visited)
                EXPECT_EQ(PixelAt(img, x, y), tile) << c << "," << r;
            else
                EXPECT_EQ(PixelAt(img, x, y), TexturePixel(t.tiles, x - 50 + 40, y - 50 + 40)) << c << "," << r;
        }

    // The first cell alone: the corner of the border ring, with its No Land tile.
    CGameMap map = MakeMap();
    const QImage one = PaintToImage(RenderDocument{&map, &t.tiles, 0, 0}, 0, 0, 100, 100, 1);
    const QImage corner = PaintToImage(RenderDocument{&map, &t.tiles, 0, 0}, 0, 0, 33, 33, 1);
    EXPECT_EQ(PixelAt(corner, 10, 10), RgbOf(t.tiles.TileIcon(kNoLand).pixel(10, 10)));
    QImage wide(100, 100, QImage::Format_RGB32);
    {
        QPainter p(&wide);
        PaintMap(RenderDocument{&map, &t.tiles, 0, 0}, &p, 0, 0, 33, 33, 1);
    }
    EXPECT_EQ(PixelAt(wide, 45, 10), TexturePixel(t.tiles, 45, 10));  // ring cell (1, 0) not drawn
    EXPECT_EQ(PixelAt(wide, 10, 45), TexturePixel(t.tiles, 10, 45));
    EXPECT_EQ(PixelAt(one, 45, 10), RgbOf(t.tiles.TileIcon(kNoLand).pixel(12, 10)));
}

// Each side between two cells gets the land pen inside a dominion and next
// to impassable cells, the black pen between areas of one city and the thick
// red pen otherwise; a later opaque tile cuts the thick line.
TEST(PaintMap, GridLinesFollowTheDominions) {
    Painted t{DrawMap({
                  "C.V..f",
                  "....ff",
                  "C.^..f",
              }),
              {}};
    CGameMap& m = *t.map;
    auto at = [&](int col, int row) { return At(m, col, row); };
    Assign(m, at(0, 0), {at(1, 0), at(2, 0)});  // city 1 takes a cell and its village
    Assign(m, at(2, 0), {at(3, 0)});            // the village takes one
    Assign(m, at(0, 2), {at(0, 1), at(1, 2)});  // city 2
    const QImage img = PaintToImage(t.Doc(), 0, 0, 33 * m.columns, 33 * m.rows, 1);
    const Rgb land = RgbOf(t.tiles.TerrainColour(kLand));
    auto east = [&](int col, int row, int dx = 32) { return PixelAt(img, TileLeft(col) + dx, TileTop(row) + 16); };
    auto south = [&](int col, int row, int dy = 32) { return PixelAt(img, TileLeft(col) + 16, TileTop(row) + dy); };

    EXPECT_EQ(east(0, 0), land);   // city and its own cell
    EXPECT_EQ(east(1, 0), kBlack); // city's cell and its village
    EXPECT_EQ(east(2, 0), land);   // village and its own cell
    EXPECT_EQ(east(3, 0), kRed);   // owned and unowned
    EXPECT_EQ(east(4, 0), kRed);   // two unowned cells
    EXPECT_EQ(east(5, 0), land);   // the border ring
    EXPECT_EQ(east(1, 2), land);   // next to a mountain
    EXPECT_EQ(south(0, 0), kRed);  // areas of two cities
    EXPECT_EQ(south(1, 0), kRed);
    EXPECT_EQ(south(0, 1), land);
    EXPECT_EQ(south(2, 1), land);  // above the mountain
    EXPECT_EQ(PixelAt(img, 16, 32), land);  // ring
    EXPECT_EQ(PixelAt(img, TileLeft(0) + 16, 0), RgbOf(t.tiles.TileIcon(kNoLand).pixel(16, 0)));

    // The thick line is three pixels wide; where the next cell (east, or
    // south in the same column) has an opaque tile, that tile covers its
    // third pixel.
    EXPECT_EQ(east(3, 0, 31), kRed);
    EXPECT_EQ(east(3, 0, 33), kRed);   // next cell is plain Land: no tile
    EXPECT_EQ(east(4, 0, 31), kRed);
    EXPECT_EQ(east(4, 0, 33), RgbOf(t.tiles.TileIcon(kForest).pixel(0, 16)));
    EXPECT_EQ(east(4, 1, 31), kRed);   // drawn over the cell's own forest
    EXPECT_EQ(south(1, 0, 31), kRed);
    EXPECT_EQ(south(1, 0, 33), kRed);
    EXPECT_EQ(south(4, 0, 31), kRed);
    EXPECT_EQ(south(4, 0, 33), RgbOf(t.tiles.TileIcon(kForest).pixel(16, 0)));
    // The thin lines are one pixel.
    EXPECT_NE(east(1, 0, 33), kBlack);
    EXPECT_NE(east(1, 0, 31), kBlack);
}

TEST(PaintMap, PassesBetweenDominions) {
    Painted t{DrawMap({"C...", "....", "C..."}), {}};
    CGameMap& m = *t.map;
    auto at = [&](int col, int row) { return At(m, col, row); };
    m.CellAt(at(1, 1).x, at(1, 1).y).code = kPassNWSEOpen;
    m.CellAt(at(1, 0).x, at(1, 0).y).code = kPassNESW;
    Assign(m, at(0, 0), {at(0, 1), at(1, 1)});
    Assign(m, at(0, 2), {at(2, 1)});
    const QImage img = PaintToImage(t.Doc(), 0, 0, 33 * m.columns, 33 * m.rows, 1);
    const Rgb land = RgbOf(t.tiles.TerrainColour(kLand));
    auto east = [&](int col, int row) { return PixelAt(img, TileLeft(col) + 32, TileTop(row) + 16); };
    EXPECT_EQ(east(0, 1), land);  // open pass inside one dominion
    EXPECT_EQ(east(1, 1), kRed);  // open pass next to another city's cell
    EXPECT_EQ(east(0, 0), land);  // a closed pass is impassable
}

// The marks of each editing mode around a selected city.
TEST(PaintMap, ModesShowTheirMarks) {
    Painted t{DrawMap({
                  "C.V..",
                  "..V..",
                  ".....",
              }),
              {}};
    CGameMap& m = *t.map;
    auto at = [&](int col, int row) { return At(m, col, row); };
    Assign(m, at(0, 0), {at(1, 0), at(2, 0), at(2, 1)});
    Assign(m, at(2, 0), {at(3, 0)});
    ASSERT_EQ(m.SelectObject(at(0, 0).x, at(0, 0).y), 1);

    struct Case {
        int mode;
        bool marks, lines;
    };
    for (Case c : {Case{1, false, false}, Case{2, false, true}, Case{3, true, true}, Case{4, true, true}}) {
        const QImage img = PaintToImage(t.Doc(), 0, 0, 33 * m.columns, 33 * m.rows, c.mode);
        auto px = [&](int col, int row, int dx, int dy) { return PixelAt(img, TileLeft(col) + dx, TileTop(row) + dy); };
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(px(0, 0, 0, 10) == kRed && px(0, 0, 31, 10) == kRed && px(0, 0, 10, 31) == kRed, c.marks);
        EXPECT_EQ(px(1, 0, 0, 10) == kDarkRed && px(1, 0, 31, 20) == kDarkRed, c.marks);
        EXPECT_NE(px(2, 0, 0, 10), kDarkRed);  // its village: no frame
        EXPECT_NE(px(2, 0, 0, 10), kRed);
        EXPECT_NE(px(3, 0, 0, 10), kDarkRed);  // owned through the village: no frame, no cross
        EXPECT_NE(px(3, 0, 5, 5), kBlack);
        EXPECT_EQ(px(4, 0, 5, 5) == kBlack && px(4, 0, 28, 5) == kBlack && px(4, 2, 0, 0) == kBlack, c.marks);
        EXPECT_NE(px(4, 0, 16, 5), kBlack);
        // Lines from each village's centre to the city's centre (49, 49).
        EXPECT_EQ(BlackAlong(img, 49, 49, 115, 49) > 55, c.lines);
        EXPECT_EQ(BlackAlong(img, 49, 49, 115, 82) > 55, c.lines);
        if (!c.lines) {
            EXPECT_LT(BlackAlong(img, 49, 49, 115, 82), 5);
        }
    }

    // A selected village: one line, to its city.
    ASSERT_EQ(m.SelectObject(at(2, 1).x, at(2, 1).y), 1);
    const QImage img = PaintToImage(t.Doc(), 0, 0, 33 * m.columns, 33 * m.rows, 2);
    EXPECT_GT(BlackAlong(img, 49, 49, 115, 82), 55);
    EXPECT_LT(BlackAlong(img, 49, 49, 115, 49), 5);
}

// A city whose area is the wrong size has a red circle in its tile.
TEST(PaintMap, CircleMarksAWrongAreaSize) {
    CTileSet tiles;
    CGameMap m = MakeMap({.columns = 12, .rows = 8, .maxCities = 4, .maxVillages = 12});
    ASSERT_EQ(m.SetCellCode(-5, 2, kCity), 1);  // column 1, row 1
    ASSERT_EQ(m.SelectObject(-5, 2), 1);
    int given = 0;
    for (int x = -4; x <= 4; ++x)
        for (int y = 2; y >= -3; --y)
            if (given < 20) {
                ASSERT_EQ(m.AssignCell(x, y), 1);
                ++given;
            }
    RenderDocument doc{&m, &tiles, 0, 0, {}};
    auto leftRed = [&]() {
        const QImage img = PaintToImage(doc, 33, 33, 33, 33, 1);
        int red = 0;
        for (int y = 12; y < 20; ++y) red += PixelAt(img, 0, y) == kRed || PixelAt(img, 1, y) == kRed;
        return red;
    };
    EXPECT_EQ(leftRed(), 0);  // 21 cells: the right size
    ASSERT_EQ(m.AssignCell(4, -3), 1);
    EXPECT_GT(leftRed(), 3);
}

// One printed page: the whole map scaled to the side that limits first.
TEST(PaintMap, PrintScalesTheWholeMapToThePage) {
    CTileSet tiles;
    CGameMap map = MakeMap();
    RenderDocument doc{&map, &tiles, 0, 0, {}};
    struct Case {
        int pageWidth, pageHeight, usedWidth, usedHeight;
    };
    for (Case c : {Case{990, 1000, 990, 660}, Case{3000, 660, 990, 660}}) {
        QImage page(c.pageWidth, c.pageHeight, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter p(&page);
            ASSERT_EQ(PrintMap(doc, &p, c.pageWidth, c.pageHeight, 1), 1);
        }
        // The No Land ring runs along all four edges of the picture, and
        // nothing is drawn beyond it.
        EXPECT_NE(PixelAt(page, c.usedWidth - 3, c.usedHeight / 2), Rgb(255, 255, 255));
        EXPECT_NE(PixelAt(page, c.usedWidth / 2, c.usedHeight - 3), Rgb(255, 255, 255));
        if (c.usedWidth < c.pageWidth) {
            EXPECT_EQ(PixelAt(page, c.usedWidth + 2, 5), Rgb(255, 255, 255));
        }
        if (c.usedHeight < c.pageHeight) {
            EXPECT_EQ(PixelAt(page, 5, c.usedHeight + 2), Rgb(255, 255, 255));
        }
        EXPECT_EQ(PixelAt(page, c.usedWidth / 2, 6), PixelAt(page, c.usedWidth / 2 + 33, 6));  // ring, period 33/2
    }
    EXPECT_EQ(PrintMap(doc, nullptr, 100, 100, 1), 0);
}

// At any scale the page shows the map without gaps: no background between
// tiles, and the border ring's outline (a line a pixel wide at full size)
// unbroken along the picture.
TEST(PaintMap, PrintedPagesHaveNoSeams) {
    CTileSet tiles;
    CGameMap map = MakeMap();
    RenderDocument doc{&map, &tiles, 0, 0, {}};
    for (int pageWidth : {733, 1291, 2600, 4950}) {
        const int usedWidth = pageWidth, usedHeight = pageWidth * 40 / 60;
        QImage page(pageWidth, usedHeight + 50, QImage::Format_RGB32);
        page.fill(QColor(255, 0, 255));
        {
            QPainter p(&page);
            ASSERT_EQ(PrintMap(doc, &p, page.width(), page.height(), 1), 1);
        }
        int seams = 0;
        for (int y = 0; y < usedHeight - 1; ++y)
            for (int x = 0; x < usedWidth - 1; ++x) seams += PixelAt(page, x, y) == Rgb(255, 0, 255);
        EXPECT_EQ(seams, 0) << pageWidth;
    }
}

namespace {
// A device that counts what reaches it, as a printer's engine would get it.
class CountingEngine : public QPaintEngine {
public:
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { ++pictures; }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
        ++pictures;
    }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++shapes; }
    void drawPath(const QPainterPath&) override { ++shapes; }
    void drawLines(const QLineF*, int) override { ++shapes; }
    void drawRects(const QRectF*, int) override { ++shapes; }
    int pictures = 0;
    int shapes = 0;
};

class CountingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return 9000;
        case PdmHeight: return 12000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 1200;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 1;
        }
    }
    mutable CountingEngine engine;
};
}  // namespace

// A printer gets the map as one picture, whatever the map's size, and the
// dominion borders as lines over it.
TEST(PaintMap, APrintedPageIsOnePicture) {
    CTileSet tiles;
    for (int n : {60, 200}) {
        CGameMap map = MakeMap({.columns = n, .rows = n * 2 / 3, .bottom = -(n / 3)});
        map.SetCellCode(0, 0, kCity);
        map.SetCellCode(3, 0, kCity);
        map.SelectObject(0, 0);
        map.AssignCell(1, 0);
        map.SelectObject(3, 0);
        map.AssignCell(2, 0);
        RenderDocument doc{&map, &tiles, 0, 0, {}};
        CountingDevice device;
        {
            QPainter p(&device);
            ASSERT_EQ(PrintMap(doc, &p, 9000, 12000, 1), 1);
        }
        EXPECT_EQ(device.engine.pictures, 1) << n;
        EXPECT_GT(device.engine.shapes, 0) << n;
    }
}
