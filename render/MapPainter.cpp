#include "render/MapPainter.h"

#include "model/GameMap.h"
#include "render/TileSet.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Division rounding toward minus infinity, so that a rectangle that starts
// left of or above the map still gets whole texture copies and cells.
int FloorDiv(qint64 a, int b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); }

enum class Line { kLand, kBlack, kBorder };

// Which pen the side between two cells gets.
Line SideLine(const CGameMap& map, int x1, int y1, int x2, int y2) {
    if (map.SameDominion(x1, y1, x2, y2)) return Line::kLand;
    if (!map.IsPassable(x1, y1) || !map.IsPassable(x2, y2)) return Line::kLand;
    if (map.SameOwnerCity(x1, y1, x2, y2)) return Line::kBlack;
    return Line::kBorder;
}

// The cross on an unclaimed cell: both diagonals of the 33 x 33 square,
// end points excluded, so one more column than the tile.
QImage MakeCross() {
    QImage img(kCellPixels + 1, kCellPixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int i = 0; i < kCellPixels; ++i) {
        img.setPixel(i, i, qRgb(0, 0, 0));
        img.setPixel(kCellPixels - i, i, qRgb(0, 0, 0));
    }
    return img;
}

// The circle around an object whose area has the wrong size, inscribed in
// its tile.
QImage MakeCircle() {
    QImage img(CTileSet::kTileSize, CTileSet::kTileSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0.5, 0.5, 31, 31));
    return img;
}

void Frame(QPainter* dc, int l, int t, const QColor& c) {
    const int s = CTileSet::kTileSize;
    dc->fillRect(l, t, s, 1, c);
    dc->fillRect(l, t + s - 1, s, 1, c);
    dc->fillRect(l, t, 1, s, c);
    dc->fillRect(l + s - 1, t, 1, s, c);
}

}  // namespace

int PaintMap(const RenderDocument& doc, QPainter* dc, int a, int b, int w, int h, int mode) {
    if (!dc || !doc.map || !doc.tileSet) return 0;
    CGameMap& map = *doc.map;
    const CTileSet& tiles = *doc.tileSet;

    // 1. The cells that touch the rectangle.
    const int c0 = std::max(0, FloorDiv(a, kCellPixels));
    // 64-bit sums: a rectangle near the ends of the int range must not wrap.
    const int c1 = std::min(FloorDiv(qint64(a) + w + 32, kCellPixels), int(map.columns));
    const int r0 = std::max(0, FloorDiv(b, kCellPixels));
    const int r1 = std::min(FloorDiv(qint64(b) + h + 32, kCellPixels), int(map.rows));

    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);

    // 2. The land texture, anchored at map pixel (0, 0) so that it stays put
    // under the cells while the view scrolls.
    const QImage& texture = tiles.LandTexture();
    if (!texture.isNull() && w > 0 && h > 0) {
        const int tw = texture.width(), th = texture.height();
        const int i1 = FloorDiv(qint64(a) + w + tw - 1, tw), j1 = FloorDiv(qint64(b) + h + th - 1, th);
        for (int i = FloorDiv(a, tw); i < i1; ++i)
            for (int j = FloorDiv(b, th); j < j1; ++j)
                dc->drawImage(QPoint(i * tw - a, j * th - b), texture);
    }

    const QColor land = tiles.TerrainColour(kLand);
    const QColor black(0, 0, 0), red(255, 0, 0), dominion(127, 0, 0);
    const QImage cross = MakeCross();
    const QImage circle = MakeCircle();
    const bool marks = mode != kModePaintTerrain && mode != kModeMountains;
    const bool selection = map.SelectionIsObject() != 0;
    const int sx = map.selectedX, sy = map.selectedY;

    // 3. Cells, column by column from the west, each from the north. A later
    // tile covers the part of an earlier cell's thick border that reaches
    // into it.
    for (int c = c0; c < c1; ++c) {
        for (int r = r0; r < r1; ++r) {
            const int x = map.left + c, y = map.top - r;
            const int L = kCellPixels * c - a, T = kCellPixels * r - b;
            if (!(map.IsLand(x, y) && !map.IsObject(x, y)))
                dc->drawImage(QPoint(L, T), tiles.TileIcon(map.cells[c][r].code));

            switch (SideLine(map, x, y, x + 1, y)) {
            case Line::kLand: dc->fillRect(L + 32, T, 1, 33, land); break;
            case Line::kBlack: dc->fillRect(L + 32, T, 1, 33, black); break;
            case Line::kBorder: dc->fillRect(L + 31, T, 3, 33, red); break;
            }
            switch (SideLine(map, x, y, x, y - 1)) {
            case Line::kLand: dc->fillRect(L, T + 32, 33, 1, land); break;
            case Line::kBlack: dc->fillRect(L, T + 32, 33, 1, black); break;
            case Line::kBorder: dc->fillRect(L, T + 31, 33, 3, red); break;
            }

            if (map.IsObject(x, y)) {
                int have = 0, need = 0;
                map.GetObjectArea(x, y, &have, &need);
                if (have != need) dc->drawImage(QPoint(L, T), circle);
            }

            if (!marks) continue;
            if (selection && x == sx && y == sy) {
                Frame(dc, L, T, red);
            } else if (map.SameDominion(x, y, sx, sy)) {
                if (!map.IsObject(x, y)) Frame(dc, L, T, dominion);
            } else if (map.IsUnowned(x, y) && map.IsGround(x, y) && map.IsPassable(x, y)) {
                dc->drawImage(QPoint(L, T), cross);
            }
        }
    }

    // 4. Lines from the selected object to its city or its villages.
    if (mode != kModePaintTerrain && selection) {
        dc->setPen(QPen(black, 0));
        auto centre = [&](int x, int y) {
            return QPoint(kCellPixels * (x - map.left) - a + 16, kCellPixels * (map.top - y) - b + 16);
        };
        if (map.IsCity(sx, sy)) {
            for (int j = 1; j <= map.maxVillages; ++j) {
                int vx = 0, vy = 0;
                if (map.GetVillagePos(j, &vx, &vy) && map.SameDominion(vx, vy, sx, sy))
                    dc->drawLine(centre(vx, vy), centre(sx, sy));
            }
        } else {
            int city = 0, village = 0, cx = 0, cy = 0;
            map.GetOwners(sx, sy, &city, &village);
            if (city != 0 && map.GetCityPos(city, &cx, &cy)) dc->drawLine(centre(cx, cy), centre(sx, sy));
        }
    }
    dc->restore();
    return 1;
}

int PrintMap(const RenderDocument& doc, QPainter* dc, int pageWidth, int pageHeight, int mode) {
    if (!dc || !doc.map || !doc.tileSet) return 0;
    const int w = doc.map->columns * kCellPixels, h = doc.map->rows * kCellPixels;
    if (w <= 0 || h <= 0 || pageWidth <= 0 || pageHeight <= 0) return 0;
    // Isotropic: the side that limits first decides the scale.
    const double scale = std::min(double(pageWidth) / w, double(pageHeight) / h);
    const int targetWidth = std::max(1, int(std::lround(w * scale)));
    const int targetHeight = std::max(1, int(std::lround(h * scale)));
    // The page gets one picture: tiles drawn one by one at a fractional
    // scale leave hairline seams between them, and one-pixel lines break
    // up. The picture is the map at full size, or reduced (by averaging, so
    // that lines fade rather than vanish) to the page's resolution, at most
    // kMaxSide pixels along its longer side.
    constexpr int kMaxSide = 6000;
    double rasterScale = std::min(1.0, scale);
    rasterScale = std::min(rasterScale, double(kMaxSide) / std::max(w, h));
    const int rw = std::max(1, int(std::lround(w * rasterScale)));
    const int rh = std::max(1, int(std::lround(h * rasterScale)));
    QImage raster(rw, rh, QImage::Format_RGB32);
    if (raster.isNull()) return 0;
    raster.fill(Qt::black);
    int result = 1;
    if (rw == w && rh == h) {
        QPainter p(&raster);
        result = PaintMap(doc, &p, 0, 0, w, h, mode);
    } else {
        // Bands of whole cell rows at full size, each reduced to its exact
        // rows of the picture. A band's window starts a row higher: that
        // row draws the lines along the band's top edge.
        const int band = std::max(1, int((qint64(16) << 20) / (qint64(w) * kCellPixels))) * kCellPixels;
        QPainter out(&raster);
        for (int y0 = 0; y0 < h && result; y0 += band) {
            const int y1 = std::min(h, y0 + band);
            const int t0 = int(std::lround(y0 * rasterScale));
            const int t1 = y1 == h ? rh : int(std::lround(y1 * rasterScale));
            if (t1 <= t0) continue;
            const int above = y0 > 0 ? kCellPixels : 0;
            QImage full(w, y1 - y0 + above, QImage::Format_RGB32);
            if (full.isNull()) return 0;
            full.fill(Qt::black);
            {
                QPainter p(&full);
                result = PaintMap(doc, &p, 0, y0 - above, w, y1 - y0 + above, mode);
            }
            out.drawImage(QPoint(0, t0), full.copy(0, above, w, y1 - y0)
                                             .scaled(rw, t1 - t0, Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation));
        }
    }
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, rw != targetWidth);
    dc->drawImage(QRect(0, 0, targetWidth, targetHeight), raster);
    // The dominion borders and the black lines once more, as lines of their
    // width at this scale: a preview that shows the page small draws them a
    // pixel wide where the picture's own would fall between its samples.
    const double sx = double(targetWidth) / w, sy = double(targetHeight) / h;
    const CGameMap& map = *doc.map;
    auto runs = [&](bool vertical) {
        const int lines = vertical ? map.columns - 1 : map.rows - 1;
        const int length = vertical ? map.rows : map.columns;
        for (int i = 0; i < lines; ++i) {
            int start = 0;
            Line kind = Line::kLand;
            for (int j = 0; j <= length; ++j) {
                Line here = Line::kLand;
                if (j < length) {
                    const int c = vertical ? i : j, r = vertical ? j : i;
                    const int x = map.left + c, y = map.top - r;
                    here = vertical ? SideLine(map, x, y, x + 1, y) : SideLine(map, x, y, x, y - 1);
                }
                if (here == kind) continue;
                if (kind != Line::kLand) {
                    const bool border = kind == Line::kBorder;
                    const double at = kCellPixels * i + 32.5;
                    QPen pen(border ? QColor(255, 0, 0) : QColor(0, 0, 0));
                    pen.setWidthF((border ? 3 : 1) * (vertical ? sx : sy));
                    pen.setCapStyle(Qt::FlatCap);
                    dc->setPen(pen);
                    if (vertical)
                        dc->drawLine(QPointF(at * sx, kCellPixels * start * sy),
                                     QPointF(at * sx, kCellPixels * j * sy));
                    else
                        dc->drawLine(QPointF(kCellPixels * start * sx, at * sy),
                                     QPointF(kCellPixels * j * sx, at * sy));
                }
                kind = here;
                start = j;
            }
        }
    };
    runs(true);
    runs(false);
    dc->restore();
    return result;
}
