// How the mini-map fits a map into its pane: whole squares of 2 pixels and
// more per cell where they fit, one pixel per cell next, and several cells
// per pixel for maps larger than the pane, so that any map shows whole.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

struct RenderDocument;

struct MiniMapLayout {
    int columns = 0;
    int rows = 0;
    int scale = 2;          // pixels per cell (1 and more)
    int cellsPerPixel = 1;  // cells per pixel (1 and more); one of the two is 1
    QSize picture;          // the picture's size in pixels

    // The picture pixel of a cell's top-left corner, and the cell under a
    // picture pixel (clamped to the grid).
    int PixelX(int column) const;
    int PixelY(int row) const;
    int ColumnAt(int px) const;
    int RowAt(int py) const;
    // The frame of a block of cells, at least kMinVisor pixels each way and
    // inside the picture, so that the visor never vanishes.
    QRect Frame(const QRect& cells) const;
    static constexpr int kMinVisor = 4;
};

// The layout for a pane of the given client size.
MiniMapLayout FitMiniMap(int clientWidth, int clientHeight, int columns, int rows);

// The whole picture for a layout: the render layer's mini-map at the
// layout's scale, or at one pixel per cell reduced by cellsPerPixel.
QImage BuildMiniMapPicture(const RenderDocument& doc, const MiniMapLayout& layout);
