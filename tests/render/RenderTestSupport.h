// Shared helpers of the render tests: a painted map as an image, pixel
// colours as plain triples.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <tuple>

#include "model/GameMap.h"
#include "render/MapPainter.h"
#include "render/RenderDocument.h"
#include "render/TileSet.h"

using Rgb = std::tuple<int, int, int>;

inline Rgb RgbOf(QRgb c) { return {qRed(c), qGreen(c), qBlue(c)}; }
inline Rgb RgbOf(const QColor& c) { return {c.red(), c.green(), c.blue()}; }
inline Rgb PixelAt(const QImage& img, int x, int y) { return RgbOf(img.pixel(x, y)); }

// The map rectangle (a, b, w, h) painted into a w x h image, grey beneath.
inline QImage PaintToImage(const RenderDocument& doc, int a, int b, int w, int h, int mode) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(90, 90, 90));
    QPainter p(&img);
    PaintMap(doc, &p, a, b, w, h, mode);
    return img;
}
