#include "render/MiniMap.h"

#include "model/GameMap.h"
#include "render/TileSet.h"

#include <QPainter>

#include <algorithm>
#include <vector>

int MiniMapScale(int clientWidth, int clientHeight, int columns, int rows) {
    if (columns <= 0 || rows <= 0) return 2;
    const int scale = std::min((clientWidth - 15) / columns, (clientHeight - 15) / rows);
    return scale < 2 ? 2 : scale;
}

int MiniSquareSize(int scale) { return scale < 8 ? scale : scale - 1; }

namespace {

// The colours of one drawing, looked up once instead of per cell: terrain
// colours by code and the political colour of each city.
class MiniPalette {
public:
    explicit MiniPalette(const RenderDocument& doc)
        : map(*doc.map), political(doc.politicalView != 0), unowned(CTileSet::AreaColour(0).rgb()) {
        for (int code = 0; code <= kMaxCode; ++code) terrain[code] = doc.tileSet->TerrainColour(code).rgb();
        if (political) {
            cityColours.resize(size_t(std::max(0, int(map.maxCities))) + 1, unowned);
            for (int i = 1; i <= map.maxCities; ++i) {
                int index = 0;
                if (map.GetCityColour(i, &index)) cityColours[size_t(i)] = CTileSet::AreaColour(index).rgb();
            }
        }
    }

    // Colour of a cell of the stored grid, and whether it gets a dot.
    QRgb Colour(int x, int y, bool* dot) const {
        *dot = false;
        QRgb colour = qRgb(0, 0, 0);
        int column = 0, row = 0;
        map.CellIndex(x, y, &column, &row);
        if (column < 0 || column >= map.columns || row < 0 || row >= map.rows) return colour;
        const int code = map.cells[size_t(column)][size_t(row)].code;
        if (map.IsGround(x, y)) {
            if (political && map.IsPassable(x, y)) {
                const int city = map.GetOwnerCity(x, y);
                colour = city > 0 && city < int(cityColours.size()) ? cityColours[size_t(city)] : unowned;
            } else {
                colour = terrain[code];  // ground codes are 1..47
            }
        }
        if (map.IsSea(x, y)) {
            colour = qRgb(0, 0, 255);
        } else if (code == kCity) {
            colour = qRgb(255, 0, 0);
            *dot = true;
        } else if (code == kVillage) {
            colour = qRgb(127, 0, 0);
            *dot = true;
        } else if (code == kNoLand) {
            colour = qRgb(0, 0, 0);
        }
        return colour;
    }

private:
    const CGameMap& map;
    bool political;
    QRgb unowned;
    QRgb terrain[kMaxCode + 1];
    std::vector<QRgb> cityColours;
};

}  // namespace

QColor MiniCellColour(const RenderDocument& doc, int x, int y, bool* dot) {
    bool d = false;
    const QRgb c = MiniPalette(doc).Colour(x, y, &d);
    if (dot) *dot = d;
    return QColor(c);
}

void DrawMiniCells(QPainter* dc, const RenderDocument& doc, int scale, int x0, int x1, int y0, int y1) {
    if (!dc || !doc.map || !doc.tileSet || scale < 1) return;
    const CGameMap& map = *doc.map;
    // Only the part of the block inside the stored grid.
    x0 = std::max(x0, int(map.left));
    x1 = std::min(x1, int(map.right));
    y0 = std::max(y0, int(map.bottom));
    y1 = std::min(y1, int(map.top));
    if (x0 > x1 || y0 > y1) return;

    const int e = MiniSquareSize(scale);
    const bool dots = scale >= 3;
    const int f = e / 3;
    const QRgb white = qRgb(255, 255, 255);
    // The squares are written into an image of the block, which is then
    // drawn in one go: a million cells cost one pass over memory instead of
    // a million fills. Where squares leave gaps the image is transparent
    // there, so that the gaps keep what lies beneath. Wide blocks go in
    // strips to bound the memory.
    const bool gaps = e < scale;
    const MiniPalette palette(doc);
    const int rows = y1 - y0 + 1;
    const qint64 strip = std::max<qint64>(1, (qint64(8) << 20) / (qint64(rows) * scale * scale));
    for (int sx0 = x0; sx0 <= x1; sx0 += int(std::min<qint64>(strip, x1 - sx0 + 1))) {
        const int sx1 = int(std::min<qint64>(x1, sx0 + strip - 1));
        const int cols = sx1 - sx0 + 1;
        QImage block(cols * scale, rows * scale, gaps ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (block.isNull()) return;
        if (gaps) block.fill(Qt::transparent);
        uchar* const bits = block.bits();
        const qsizetype stride = block.bytesPerLine();
        auto line = [&](int px, int py) { return reinterpret_cast<QRgb*>(bits + py * stride) + px; };
        for (int x = sx0; x <= sx1; ++x) {
            for (int y = y0; y <= y1; ++y) {
                bool dot = false;
                const QRgb c = palette.Colour(x, y, &dot);
                const int px = (x - sx0) * scale, py = (y1 - y) * scale;
                for (int j = 0; j < e; ++j) std::fill_n(line(px, py + j), e, c);
                if (dot && dots)
                    for (int j = f; j < e - f; ++j) std::fill_n(line(px + f, py + j), e - 2 * f, white);
            }
        }
        dc->drawImage(QPoint(scale * (sx0 - map.left), scale * (map.top - y1)), block);
    }
}

void DrawMiniMap(QPainter* dc, const RenderDocument& doc, int scale) {
    if (!dc || !doc.map || !doc.tileSet) return;
    const CGameMap& map = *doc.map;
    dc->fillRect(0, 0, map.columns * scale, map.rows * scale, QColor(0, 0, 0));
    DrawMiniCells(dc, doc, scale, map.left, map.right, map.bottom, map.top);
}

void DrawMiniLines(QPainter* dc, const CGameMap& map, int scale, int offset) {
    if (!dc) return;
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(QPen(QColor(0, 0, 0), 0));
    auto centre = [&](int x, int y) {
        return QPoint(scale * (x - map.left) + scale / 2 + offset, scale * (map.top - y) + scale / 2 + offset);
    };
    // A village belongs to at most one city: the one its cell names. Asking
    // that city alone draws the same lines as asking every city about every
    // village.
    for (int j = 1; j <= map.maxVillages; ++j) {
        int vx = 0, vy = 0, cx = 0, cy = 0;
        if (!map.GetVillagePos(j, &vx, &vy) || !map.IsInside(vx, vy)) continue;
        const int city = map.CellAt(vx, vy).city;
        if (city < 1 || city > map.maxCities || !map.GetCityPos(city, &cx, &cy)) continue;
        if (map.SameDominion(vx, vy, cx, cy)) dc->drawLine(centre(cx, cy), centre(vx, vy));
    }
    dc->restore();
}
