/*
 * Checks the mini map's scale arithmetic, cell colours, squares, partial redraw and village lines
 * against values worked out by hand. All but the scale test start from Sample, a drawing of 5 x 3
 * cells that becomes a map of 7 x 5 with its ring. Picture cells count from the map's left and top
 * edges, ring included, while drawing cells start inside the ring, so drawing cell (0, 0) is
 * picture cell (1, 1).
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "render/MiniMap.h"
#include "support/MapText.h"

namespace {

QImage DrawWhole(const RenderDocument& doc, int scale) {
    // The picture includes the ring: the sample at scale 3 gives 21 x 15 pixels.
    QImage img(doc.map->columns * scale, doc.map->rows * scale, QImage::Format_RGB32);
    // Grey is neither the black of the gaps nor the white of the dots, so a pixel that DrawMiniMap
    // leaves out fails the comparison.
    img.fill(QColor(90, 90, 90));
    QPainter p(&img);
    DrawMiniMap(&p, doc, scale);
    return img;
}

std::unique_ptr<CGameMap> Sample() {
    auto m = DrawMap({
        "C..~~",
        ".V.f^",
        "dsM.V",
    });
    const Cell city = At(*m, 0, 0);
    // AssignCell is given no city; the cells go to the selected one, so the selection has to come
    // first.
    m->SelectObject(city.x, city.y);
    m->AssignCell(At(*m, 1, 0).x, At(*m, 1, 0).y);
    m->AssignCell(At(*m, 1, 1).x, At(*m, 1, 1).y);  // its village
    m->ColourCities();
    return m;
}

}  // namespace

TEST(MiniMap, ScaleFitsThePane) {
    // The smaller quotient counts, rounded down: 200 / 60 and 150 / 40 both give 3.
    EXPECT_EQ(MiniMapScale(200, 150, 60, 40), 3);
    // 30 / 60 rounds down to 0, yet the scale does not fall below 2.
    EXPECT_EQ(MiniMapScale(30, 30, 60, 40), 2);
    EXPECT_EQ(MiniMapScale(1000, 1000, 60, 40), 16);
    EXPECT_EQ(MiniSquareSize(2), 2);
    EXPECT_EQ(MiniSquareSize(7), 7);
    EXPECT_EQ(MiniSquareSize(8), 7);
    EXPECT_EQ(MiniSquareSize(12), 11);
}

TEST(MiniMap, CellColoursOfBothViews) {
    auto m = Sample();
    CTileSet tiles;
    RenderDocument physical{m.get(), &tiles, 0, 0, {}};
    RenderDocument political{m.get(), &tiles, 1, 0, {}};
    auto colour = [&](const RenderDocument& d, int col, int row) {
        const Cell c = At(*m, col, row);
        return RgbOf(MiniCellColour(d, c.x, c.y, nullptr));
    };
    EXPECT_EQ(colour(physical, 2, 0), Rgb(216, 236, 248));  // Land, Winter
    EXPECT_EQ(colour(physical, 3, 0), Rgb(0, 0, 255));
    EXPECT_EQ(colour(physical, 0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(colour(physical, 1, 1), Rgb(127, 0, 0));
    EXPECT_EQ(colour(physical, 3, 1), Rgb(128, 255, 128));
    EXPECT_EQ(colour(physical, 2, 2), Rgb(55, 50, 30));
    EXPECT_EQ(colour(physical, 0, 2), Rgb(255, 255, 192));
    EXPECT_EQ(colour(physical, -1, 0), Rgb(0, 0, 0));  // the ring
    EXPECT_EQ(colour(political, 2, 0), Rgb(255, 255, 255));  // unowned land
    EXPECT_EQ(colour(political, 2, 2), Rgb(55, 50, 30));     // a mountain keeps its colour
    EXPECT_EQ(colour(political, 3, 0), Rgb(0, 0, 255));
    int index = -1;
    ASSERT_EQ(m->GetCityColour(1, &index), 1);
    EXPECT_EQ(colour(political, 1, 0), RgbOf(CTileSet::AreaColour(index)));  // owned by city 1
    EXPECT_EQ(colour(political, 0, 0), Rgb(255, 0, 0));  // objects keep their colours
    // The documents hold a pointer to tiles, so the new set shows without building them again.
    tiles.SetTileset(2);
    EXPECT_EQ(colour(physical, 2, 0), Rgb(128, 212, 88));
    bool dot = false;
    MiniCellColour(physical, At(*m, 4, 2).x, At(*m, 4, 2).y, &dot);
    EXPECT_TRUE(dot);
    // dot is still true from the village above, so the call has to write false for plain land, not
    // just leave it alone.
    MiniCellColour(physical, At(*m, 3, 2).x, At(*m, 3, 2).y, &dot);
    EXPECT_FALSE(dot);
}

// Every pixel of the picture at each scale: squares of e pixels, a gap of
// one from 8 on, the white dot of objects from 3 on.
TEST(MiniMap, SquaresAndDotsAtEveryScale) {
    auto m = Sample();
    CTileSet tiles;
    for (int political = 0; political <= 1; ++political) {
        RenderDocument doc{m.get(), &tiles, political, 0, {}};
        for (int scale : {2, 3, 5, 7, 8, 11}) {
            const QImage img = DrawWhole(doc, scale);
            // At scale 8, e is 7 and f is 2, so the dot covers offsets 2 to 4; at 11, e is 10 and
            // f is 3, which gives 3 to 6. At 2, f is 0 and the dot would fill the square, hence
            // the bound of 3 below.
            const int e = scale < 8 ? scale : scale - 1, f = e / 3;
            for (int py = 0; py < img.height(); ++py)
                for (int px = 0; px < img.width(); ++px) {
                    const int c = px / scale, r = py / scale, u = px % scale, v = py % scale;
                    bool dot = false;
                    // Map y grows northwards but picture rows grow downwards, so the row is taken
                    // off top.
                    const Rgb cell = RgbOf(MiniCellColour(doc, m->left + c, m->top - r, &dot));
                    Rgb want{0, 0, 0};
                    if (u < e && v < e) want = cell;
                    if (u < e && v < e && dot && scale >= 3 && u >= f && u < e - f && v >= f && v < e - f)
                        want = Rgb(255, 255, 255);
                    ASSERT_EQ(PixelAt(img, px, py), want) << "scale " << scale << " at " << px << "," << py;
                }
        }
    }
}

// The redraw after an edit touches only the block of cells it is given.
TEST(MiniMap, DrawMiniCellsStaysInItsBlock) {
    auto m = Sample();
    CTileSet tiles;
    RenderDocument doc{m.get(), &tiles, 0, 0, {}};
    const int scale = 4;
    QImage img(m->columns * scale, m->rows * scale, QImage::Format_RGB32);
    img.fill(QColor(90, 90, 90));
    {
        QPainter p(&img);
        const Cell a = At(*m, 1, 0), b = At(*m, 3, 2);
        // The bounds run west, east, south, north; b lies south of a, so its y comes first.
        DrawMiniCells(&p, doc, scale, a.x, b.x, b.y, a.y);
        DrawMiniCells(&p, doc, scale, m->right + 5, m->right + 9, 0, 1);  // wholly outside: nothing
    }
    for (int py = 0; py < img.height(); ++py)
        for (int px = 0; px < img.width(); ++px) {
            const int c = px / scale, r = py / scale;
            // The ring shifts the corners (1, 0) and (3, 2) by one each way: columns 2 to 4, rows
            // 1 to 3.
            const bool inBlock = c >= 2 && c <= 4 && r >= 1 && r <= 3;
            if (!inBlock) {
                ASSERT_EQ(PixelAt(img, px, py), Rgb(90, 90, 90)) << px << "," << py;
            }
        }
    // Proves that the block was painted at all; the loop above would also pass on an untouched
    // picture.
    EXPECT_EQ(PixelAt(img, 2 * scale, 1 * scale), Rgb(216, 236, 248));
}

TEST(MiniMap, LinesJoinCitiesToTheirVillages) {
    auto m = Sample();
    // The village at (1, 1) belongs to the city at (0, 0); the one at (4, 2) to nobody.
    const int scale = 6, offset = 10;
    // The extra 20 pixels leave a margin of offset on each side.
    QImage img(m->columns * scale + 20, m->rows * scale + 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        DrawMiniLines(&p, *m, scale, offset);
    }
    // City centre (1 * 6 + 3 + 10, 1 * 6 + 3 + 10) = (19, 19); village (25, 25).
    EXPECT_EQ(PixelAt(img, 19, 19), Rgb(0, 0, 0));
    EXPECT_EQ(PixelAt(img, 22, 22), Rgb(0, 0, 0));
    EXPECT_EQ(PixelAt(img, 25, 25), Rgb(0, 0, 0));
    // Counting over the whole picture finds stray lines that the three sampled points would miss.
    int black = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) black += PixelAt(img, x, y) == Rgb(0, 0, 0);
    EXPECT_EQ(black, 7);  // one diagonal of seven pixels, nothing for the unowned village
}
