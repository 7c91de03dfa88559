// The document's side of the painters: hands the render layer what it needs
// from the document (map, tileset, view options) without the render layer
// knowing the document.
#pragma once

#include "render/RenderDocument.h"

class CQVN2EditDoc;
class QPainter;

// What the painters read, filled from the document: its map, its tileset
// and the mini-map options.
RenderDocument DescribeDocument(CQVN2EditDoc* document);

// Paints the map pixels (left, top, width, height) so that (left, top)
// lands on the painter's (0, 0); marks as for editing mode `mode`.
int PaintDocumentMap(CQVN2EditDoc* document, QPainter* painter, int left, int top, int width,
                     int height, int mode);
// The whole map scaled to fit a page of pageWidth x pageHeight device
// pixels, its proportions kept.
int PrintDocumentMap(CQVN2EditDoc* document, QPainter* painter, int pageWidth, int pageHeight,
                     int mode);
// The mini-map picture of the whole grid at `scale` pixels per cell.
void DrawDocumentMiniMap(CQVN2EditDoc* document, QPainter* painter, int scale);
// The cells x0..x1, y0..y1 of the mini-map picture.
void DrawDocumentMiniCells(CQVN2EditDoc* document, QPainter* painter, int scale, int x0, int x1,
                           int y0, int y1);
// Lines from every city to its villages, shifted by offset pixels.
void DrawDocumentMiniLines(CQVN2EditDoc* document, QPainter* painter, int scale, int offset);
// Picture `index` of the tileset's shared image list: 0 closed folder,
// 1 open folder, 2 + code the 32 x 32 tile of a cell code.
class QPixmap;
QPixmap DocumentImage(CQVN2EditDoc* document, int index);

