// The painter of the full-size map: 33 pixels per cell, a 32 x 32 tile and
// the grid lines of the cell's east and south sides, which double as
// dominion borders; the marks of the editing mode on top.
#pragma once

#include "render/RenderDocument.h"

class QPainter;

enum { kCellPixels = 33 };

// The editor's editing modes; the painter draws the marks of each.
enum EditMode : int {
    kModePaintTerrain = 1,  // no selection marks, no lines
    kModeMountains = 2,     // lines from the selection only
    kModeLinkOwner = 3,
    kModeSelectOwner = 4,
};

// Paints the map rectangle of width x height map pixels whose top-left is
// map pixel (left, top) so that it lands on the painter's (0, 0). Only the
// cells that touch the rectangle are visited. 0 (nothing drawn) without a
// painter, a map or a tileset; else 1.
int PaintMap(const RenderDocument& doc, QPainter* dc, int left, int top, int width, int height, int mode);

// Paints the whole map scaled to fit `page` (device coordinates of the
// painter) with its proportions kept, at the page's top-left: one printed
// page. 0 as PaintMap.
int PrintMap(const RenderDocument& doc, QPainter* dc, int pageWidth, int pageHeight, int mode);
