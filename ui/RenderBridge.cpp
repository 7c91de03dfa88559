/*
 * Builds a fresh RenderDocument from the editor's document whenever the map, a printed page or the
 * mini-map is drawn, and passes it to the painters. Nothing is kept between calls, so each drawing
 * reads the document's current map and options. The city lines take the map itself, and the
 * picture lookup reads the tileset's image list directly.
 */
#include "ui/RenderBridge.h"

#include <QPixmap>

#include "render/MapPainter.h"
#include "render/MiniMap.h"
#include "render/RenderDocument.h"
#include "render/TileSet.h"
#include "ui/QVN2EditDoc.h"

RenderDocument DescribeDocument(CQVN2EditDoc* document) {
    RenderDocument doc;
    doc.map = document->GetMap();
    doc.tileSet = document->GetTileSet();
    doc.politicalView = document->IsPoliticalView() ? 1 : 0;
    doc.showLines = document->GetLines();
    return doc;
}


int PaintDocumentMap(CQVN2EditDoc* document, QPainter* painter, int left, int top, int width,
                     int height, int mode) {
    return PaintMap(DescribeDocument(document), painter, left, top, width, height, mode);
}

int PrintDocumentMap(CQVN2EditDoc* document, QPainter* painter, int pageWidth, int pageHeight,
                     int mode) {
    return PrintMap(DescribeDocument(document), painter, pageWidth, pageHeight, mode);
}

void DrawDocumentMiniMap(CQVN2EditDoc* document, QPainter* painter, int scale) {
    if (document->GetMap())
        DrawMiniMap(painter, DescribeDocument(document), scale);
}

void DrawDocumentMiniCells(CQVN2EditDoc* document, QPainter* painter, int scale, int x0, int x1,
                           int y0, int y1) {
    if (document->GetMap())
        DrawMiniCells(painter, DescribeDocument(document), scale, x0, x1, y0, y1);
}

void DrawDocumentMiniLines(CQVN2EditDoc* document, QPainter* painter, int scale, int offset) {
    // The map is dereferenced in the call, so this test has to come first.
    if (document->GetMap())
        DrawMiniLines(painter, *document->GetMap(), scale, offset);
}

QPixmap DocumentImage(CQVN2EditDoc* document, int index) {
    const std::vector<QImage>& images = document->GetTileSet()->ImageList();
    // Both ends are tested before the list is read: with 5 images, 0 to 4 give a picture, while -1
    // and 5 give a null pixmap.
    if (index < 0 || index >= static_cast<int>(images.size()))
        return QPixmap();
    return QPixmap::fromImage(images[index]);
}

