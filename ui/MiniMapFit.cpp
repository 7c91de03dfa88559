/*
 * Chooses how many pixels a cell, or how many cells a pixel, the mini-map gets, converts between
 * cells and picture pixels by that choice, and draws the picture to match. The layout is computed
 * first and then handed to the drawing, so positions, visor frame and picture share one geometry.
 */
#include "ui/MiniMapFit.h"

#include <QPainter>

#include <algorithm>

#include "model/GameMap.h"
#include "render/MiniMap.h"
#include "render/RenderDocument.h"

namespace {
// The margin MiniMapScale leaves around the picture.
constexpr int kMargin = 15;
}  // namespace

int MiniMapLayout::PixelX(int column) const { return column * scale / cellsPerPixel; }
int MiniMapLayout::PixelY(int row) const { return row * scale / cellsPerPixel; }

// Inverse of PixelX. With several cells to a pixel it gives the first column of the block: at 3
// cells per pixel, pixel 5 is column 15.
int MiniMapLayout::ColumnAt(int px) const {
    return std::clamp(px * cellsPerPixel / scale, 0, std::max(0, columns - 1));
}

int MiniMapLayout::RowAt(int py) const {
    return std::clamp(py * cellsPerPixel / scale, 0, std::max(0, rows - 1));
}

QRect MiniMapLayout::Frame(const QRect& cells) const {
    int x0 = PixelX(cells.left());
    int y0 = PixelY(cells.top());
    // The far edge rounds up: the last pixel shows the last cells.
    const int k = cellsPerPixel;
    // QRect's right edge is inclusive, hence the + 1. At 3 cells per pixel in a picture 167 wide,
    // columns 495 to 499 give pixels 165 to 167, are widened to 4 and then shifted back to start
    // at 163.
    int x1 = std::max(((cells.right() + 1) * scale + k - 1) / k, x0 + kMinVisor);
    int y1 = std::max(((cells.bottom() + 1) * scale + k - 1) / k, y0 + kMinVisor);
    // Kept inside the picture: shifted back rather than cut.
    const int w = std::min(x1 - x0, picture.width());
    const int h = std::min(y1 - y0, picture.height());
    x0 = std::clamp(x0, 0, std::max(0, picture.width() - w));
    y0 = std::clamp(y0, 0, std::max(0, picture.height() - h));
    return QRect(x0, y0, w, h);
}

MiniMapLayout FitMiniMap(int clientWidth, int clientHeight, int columns, int rows) {
    MiniMapLayout layout;
    layout.columns = std::max(columns, 1);
    layout.rows = std::max(rows, 1);
    const int w = std::max(clientWidth - kMargin, 1);
    const int h = std::max(clientHeight - kMargin, 1);
    if (2 * layout.columns <= w && 2 * layout.rows <= h) {
        layout.scale = MiniMapScale(clientWidth, clientHeight, columns, rows);
    } else if (layout.columns <= w && layout.rows <= h) {
        layout.scale = 1;
    } else {
        layout.scale = 1;
        // Rounded up so that the whole map fits: 500 by 300 cells in an area of 200 by 100 give
        // max(3, 3) = 3 and a picture of 167 by 100.
        layout.cellsPerPixel = std::max((layout.columns + w - 1) / w, (layout.rows + h - 1) / h);
    }
    const int k = layout.cellsPerPixel;
    layout.picture = QSize((layout.columns * layout.scale + k - 1) / k,
                           (layout.rows * layout.scale + k - 1) / k);
    return layout;
}

QImage BuildMiniMapPicture(const RenderDocument& doc, const MiniMapLayout& layout) {
    if (!doc.map)
        return QImage();
    const int s = layout.cellsPerPixel > 1 ? 1 : layout.scale;
    QImage full(doc.map->columns * s, doc.map->rows * s, QImage::Format_RGB32);
    if (full.isNull())
        return full;
    {
        // The painter must be finished before the image is returned or scaled, hence the inner
        // block.
        QPainter painter(&full);
        DrawMiniMap(&painter, doc, s);
    }
    if (layout.cellsPerPixel == 1)
        return full;
    // Each pixel the mean of its block of cells: coasts and dominions keep
    // their shapes where a sample would break them up.
    return full.scaled(layout.picture, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
