#include "ui/RenderBridge.h"

#include <QPixmap>

#include <memory>

#include "model/Messages.h"
#include "render/Export.h"
#include "render/MapPainter.h"
#include "render/MiniMap.h"
#include "render/RenderDocument.h"
#include "render/TileSet.h"
#include "ui/QVN2EditDoc.h"

namespace {
RenderDocument Describe(CQVN2EditDoc* document) {
    RenderDocument doc;
    doc.map = document->GetMap();
    doc.tileSet = document->GetTileSet();
    doc.politicalView = document->IsPoliticalView() ? 1 : 0;
    doc.showLines = document->GetLines();
    return doc;
}
}  // namespace

int PaintDocumentMap(CQVN2EditDoc* document, QPainter* painter, int left, int top, int width,
                     int height, int mode) {
    return PaintMap(Describe(document), painter, left, top, width, height, mode);
}

void DrawDocumentMiniMap(CQVN2EditDoc* document, QPainter* painter, int scale) {
    if (document->GetMap())
        DrawMiniMap(painter, Describe(document), scale);
}

void DrawDocumentMiniCells(CQVN2EditDoc* document, QPainter* painter, int scale, int x0, int x1,
                           int y0, int y1) {
    if (document->GetMap())
        DrawMiniCells(painter, Describe(document), scale, x0, x1, y0, y1);
}

void DrawDocumentMiniLines(CQVN2EditDoc* document, QPainter* painter, int scale, int offset) {
    if (document->GetMap())
        DrawMiniLines(painter, *document->GetMap(), scale, offset);
}

QPixmap DocumentImage(CQVN2EditDoc* document, int index) {
    const std::vector<QImage>& images = document->GetTileSet()->ImageList();
    if (index < 0 || index >= static_cast<int>(images.size()))
        return QPixmap();
    return QPixmap::fromImage(images[index]);
}

ExportTask MakeExportTask(CQVN2EditDoc* document, const ExportSettings& settings) {
    if (!document->GetMap())
        return {};
    ExportOptions options;
    options.fileName = settings.fileName.toStdString();
    options.mini = settings.mini ? 1 : 0;
    options.scale = settings.scale;
    options.border = settings.border ? 1 : 0;
    // The job copies the map and the tileset here, on the interface thread;
    // the worker then shares nothing with the views.
    auto job = std::make_shared<CExportJob>(Describe(document), options);
    return [job] {
        const ExportResult result = job->Run();
        for (const std::string& text : result.messages)
            ShowMessage(text);
        return result.ok;
    };
}
