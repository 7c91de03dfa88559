/*
 * Turns a map into a PNG file: it sizes an image, draws the map or mini-map into it, adds the
 * frame and caption, then hands the pixels to WritePng. ExportMapPicture builds a CExportJob and
 * runs it on the spot, while a caller that wants progress or a stop passes Run an ExportControl.
 * The job draws from its own copies, so the constructor has to finish before the source may
 * change. Failures come back as texts in ExportResult, and ExportMapPicture is what shows them.
 */
#include "render/Export.h"

#include "model/GameMap.h"
#include "files/SafeFile.h"
#include "model/Messages.h"
#include "render/MapPainter.h"
#include "render/MiniMap.h"
#include "render/PngWriter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <limits>
#include <cstdio>

namespace {

std::atomic<bool> exportRunning{false};

const int kVersionMajor = 2;
const int kVersionMinor = 97;

// The job's own copy of the map: the painter may recount cached area sizes,
// and the views may do the same on the other thread at the same time.
std::unique_ptr<CGameMap> CopyMap(const CGameMap& m) { return std::make_unique<CGameMap>(m); }

// The arguments go in a fixed order, so a format may stop early but not skip or reorder; printf
// ignores the leftover ones, as in the mini-map caption. A result past 511 bytes is cut at its
// end.
std::string Format(const char* format, const CGameMap& map) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, map.name.c_str(), int(map.columns), int(map.rows),
                  int(map.maxCities), int(map.maxVillages), kVersionMajor, kVersionMinor);
    return buffer;
}

// 33 nested one-pixel frames in the land colour, darkening inward to the
// 17th and lightening again towards the picture.
void DrawFrames(QPainter& p, int width, int height, QColor land) {
    int r = land.red(), g = land.green(), b = land.blue();
    // The shade changes after a frame is drawn, so 16 darkenings precede the 17th frame. From 200
    // the steps give 190, then 180, since integer division rounds down. Lightening leaves values
    // under 18 unchanged (17 * 19 / 18 is 17), so black stays black.
    for (int i = 0; i < kExportFrame; ++i) {
        const QColor c(r, g, b);
        const int w = width - 2 * i, h = height - 2 * i;
        if (w <= 0 || h <= 0) break;
        p.fillRect(i, i, w, 1, c);
        p.fillRect(i, height - 1 - i, w, 1, c);
        p.fillRect(i, i, 1, h, c);
        p.fillRect(width - 1 - i, i, 1, h, c);
        if (i < 16) {
            r = r * 19 / 20;
            g = g * 19 / 20;
            b = b * 19 / 20;
        } else {
            r = std::min(255, r * 19 / 18);
            g = std::min(255, g * 19 / 18);
            b = std::min(255, b * 19 / 18);
        }
    }
}

}  // namespace

CaptionFont::CaptionFont() {
    const QImage grey = QImage(":/qvn2/font.png").convertToFormat(QImage::Format_Grayscale8);
    // On a missing or misshapen font the cells, advances and glyphs stay zero or null, and Draw
    // then paints nothing and returns x unchanged. The width must reach 224 because the last row
    // holds one advance per character.
    if (grey.isNull() || grey.height() < 15 || grey.width() < 224 || grey.width() % 16 != 0) return;
    cellWidth = grey.width() / 16;
    cellHeight = (grey.height() - 1) / 14;
    glyphs = QImage(cellWidth * 16, cellHeight * 14, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < glyphs.height(); ++y)
        for (int x = 0; x < glyphs.width(); ++x) {
            const int a = grey.constScanLine(y)[x];
            // Premultiplied white has its colour channels equal to its alpha, hence the coverage
            // four times.
            glyphs.setPixel(x, y, qRgba(a, a, a, a));  // white, premultiplied
        }
    for (int i = 0; i < 224; ++i) advance[i] = std::min<int>(grey.constScanLine(grey.height() - 1)[i], cellWidth);
}

int CaptionFont::Draw(QPainter& p, int x, int y, const std::string& text) const {
    // Unsigned, so that bytes above 127 give indexes from 96 up instead of negative ones. 'A' is
    // 65, index 33, which is column 1 of row 2.
    for (unsigned char c : text) {
        if (c < 32) c = '?';
        const int i = c - 32;
        if (!glyphs.isNull())
            p.drawImage(QPoint(x, y), glyphs, QRect((i % 16) * cellWidth, (i / 16) * cellHeight, cellWidth, cellHeight));
        x += advance[i];
    }
    return x;
}

void ExportImageSize(const CGameMap& map, const ExportOptions& options, int* width, int* height) {
    // A size that does not fit is -1: no picture can be made for it.
    const qint64 unit = options.mini ? options.scale : int(kCellPixels);
    const qint64 extra = options.border ? 2 * kExportFrame : 0;
    // Computed in 64 bits so that the limit is tested before narrowing. 100 columns with a border
    // give 100 * 33 + 66 = 3366 pixels, or 666 for a mini-map at scale 6.
    auto side = [&](qint64 cells) {
        const qint64 v = cells * unit + extra;
        return unit < 1 || v > std::numeric_limits<int>::max() ? -1 : int(v);
    };
    if (width) *width = side(map.columns);
    if (height) *height = side(map.rows);
}

std::vector<std::string> ExportCaption(const CGameMap& map, int mini) {
    if (!mini)
        return {Format("Map: %s (%d,%d), cities: %d, villages: %d. Created by Quivarne Map Editor v%d.%d", map)};
    char signature[64];
    std::snprintf(signature, sizeof signature, "Created by Quivarne Map Editor v%d.%d", kVersionMajor, kVersionMinor);
    return {Format("Map: %s (%d,%d), cities: %d, villages: %d.", map), signature};
}

CExportJob::CExportJob(const RenderDocument& source, const ExportOptions& opts) : options(opts) {
    if (source.map) map = CopyMap(*source.map);
    if (source.tileSet) tileSet = source.tileSet->DeepCopy();
    // doc points at this object's own members, which is why a job can't be copied. Without a
    // source map the pointer stays null and Run reports the failure.
    doc.map = map.get();
    doc.tileSet = &tileSet;
    doc.politicalView = source.politicalView;
    doc.showLines = source.showLines;
    mapPath = source.mapPath;
}

// Defined here because the unique_ptr needs the complete CGameMap, which the header only declares.
CExportJob::~CExportJob() = default;

ExportResult CExportJob::Run(ExportControl* control) {
    ExportResult result;
    // Publishes the progress and, once a stop is requested, turns the result into a cancelled one
    // without messages. The caller must then return at once.
    auto stopped = [control, &result](int percent) {
        if (!control) return false;
        control->percent.store(percent);
        if (!control->cancel.load()) return false;
        result.ok = 0;
        result.cancelled = 1;
        result.messages.clear();
        return true;
    };
    if (!map) {
        result.messages.push_back("There was errors in export map.");
        return result;
    }
    // Checked before drawing: a picture over the map itself would destroy it.
    if (!mapPath.empty() && SameExistingFile(options.fileName, mapPath)) {
        result.messages.push_back("Can't write the picture over its own map file " + options.fileName + ".");
        return result;
    }
    int width = 0, height = 0;
    ExportImageSize(*map, options, &width, &height);
    // 24-bit, blue-green-red, rows padded to four bytes: what the PNG writer takes.
    QImage section;
    // Past 4 GiB of pixels the machine would page itself to death first.
    const qint64 bytes = qint64(width) * qint64(height) * 3;
    // Both signs are tested because two sides of -1 would multiply to a positive size. A refused
    // size and a failed allocation both leave the image null.
    if (width > 0 && height > 0 && bytes <= (qint64(1) << 32))
        section = QImage(width, height, QImage::Format_BGR888);
    if (section.isNull()) {
        result.messages.push_back("Error creating DIB section in ExportMap.");
        return result;
    }
    section.fill(Qt::black);
    {
        // The painter's scope ends before the pixels are read for the file.
        QPainter p;
        if (!p.begin(&section)) {
            result.messages.push_back("Error selecting DIB section in ExportMap.");
            return result;
        }
        int pictureWidth = width, pictureHeight = height;
        if (options.border) {
            p.translate(kExportFrame, kExportFrame);
            pictureWidth -= 2 * kExportFrame;
            pictureHeight -= 2 * kExportFrame;
        }
        if (options.mini) {
            DrawMiniMap(&p, doc, options.scale);
            if (doc.showLines) DrawMiniLines(&p, *map, options.scale, 0);
        } else if (!control) {
            PaintMap(doc, &p, 0, 0, pictureWidth, pictureHeight, kModePaintTerrain);
        } else {
            // In strips of whole cell rows, each clipped to itself, so that
            // progress can be told and a stop heard. Each strip's window
            // starts a row higher: the row above draws the lines along the
            // strip's top edge.
            const int strip = 16 * kExportFrame;
            // Strips are 528 pixels, 16 whole cell rows, only because kExportFrame equals
            // kCellPixels.
            for (int top = 0; top < pictureHeight; top += strip) {
                if (stopped(int(qint64(top) * 50 / pictureHeight))) return result;
                const int h = std::min(strip, pictureHeight - top);
                const int above = top > 0 ? kExportFrame : 0;
                p.save();
                p.translate(0, top - above);
                // For the second strip the window starts at 495 and is 561 high; the clip hides
                // its first 33 rows, which the first strip has already drawn.
                p.setClipRect(0, above, pictureWidth, h);
                PaintMap(doc, &p, 0, top - above, pictureWidth, h + above, kModePaintTerrain);
                p.restore();
            }
        }
        if (options.border) {
            // The frames and caption are measured from the image's corner, not from the picture
            // inside the frame.
            p.resetTransform();
            DrawFrames(p, width, height, tileSet.TerrainColour(kLand));
            const CaptionFont font;
            const std::vector<std::string> caption = ExportCaption(*map, options.mini);
            font.Draw(p, kExportFrame, 6, caption[0]);
            // The bottom frame starts at height - 33, so this sits 6 pixels into it, like the top
            // line.
            if (caption.size() > 1) font.Draw(p, kExportFrame, height - 27, caption[1]);
        }
    }
    PngRowProgress rows;
    // Writing takes the second half of the scale: 50 at the first row, 100 when done equals
    // height.
    if (control)
        rows = [&](int done) { return !stopped(50 + int(qint64(done) * 50 / height)); };
    result.ok = WritePng(options.fileName, section.constBits(), width, height, &result.messages, rows);
    if (result.cancelled) return result;
    // Also reached after a failed write, so 100 means finished; ok tells whether it succeeded.
    if (control) control->percent.store(100);
    result.messages.push_back(result.ok ? "Complete export map." : "There was errors in export map.");
    return result;
}

bool IsExportRunning() { return exportRunning.load(); }
void SetExportRunning(bool running) { exportRunning.store(running); }

int ExportMapPicture(const RenderDocument& doc, const ExportOptions& options) {
    CExportJob job(doc, options);
    const ExportResult result = job.Run();
    for (const std::string& text : result.messages) ShowMessage(text);
    return result.ok;
}
