// The picture export: the full map (33 pixels per cell) or the mini-map
// (scale pixels per cell), optionally in a shaded 33-pixel frame with a
// caption, written as a PNG.
//
// A job takes a private copy of the map and the tileset when it is made, on
// the caller's thread; it can then run on any thread without touching the
// document or any picture that the views draw from. Its messages are
// returned, not shown, so that the caller shows them on its own thread.
#pragma once

#include "render/RenderDocument.h"
#include "render/TileSet.h"

#include <QImage>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class CGameMap;
class QPainter;

struct ExportOptions {
    std::string fileName;
    int mini = 0;    // the mini-map instead of the full map
    int scale = 6;   // mini-map pixels per cell, 2..32
    int border = 1;  // the frame and caption
};

struct ExportResult {
    int ok = 0;                         // 1 when the file was written
    std::vector<std::string> messages;  // in the order they are to be shown
    int cancelled = 0;                  // stopped on request: no file, no message
};

enum { kExportFrame = 33 };

// Size of the whole image.
void ExportImageSize(const CGameMap& map, const ExportOptions& options, int* width, int* height);

// The caption font, drawn once by the artwork tool (tools/qvn2tiles):
// Latin-1 characters 32..255 as coverage, 16 to a row, and a last pixel row
// with the advance of each. Drawing from it needs no font of the machine
// and no GUI application, and gives the same picture everywhere.
class CaptionFont {
public:
    CaptionFont();
    int LineHeight() const { return cellHeight; }
    // White text with its top-left at (x, y), bytes taken as Latin-1, over
    // whatever is there. Returns the x after the text.
    int Draw(QPainter& p, int x, int y, const std::string& text) const;

private:
    QImage glyphs;
    int cellWidth = 0, cellHeight = 0;
    int advance[224] = {};
};

// The caption lines: one for the full map, two for the mini-map.
std::vector<std::string> ExportCaption(const CGameMap& map, int mini);

// Shared by a running export and whoever watches it: how far it got, and
// a request to stop (checked between strips of the picture and rows of the
// file).
struct ExportControl {
    std::atomic<int> percent{0};
    std::atomic<bool> cancel{false};
};

class CExportJob {
public:
    CExportJob(const RenderDocument& doc, const ExportOptions& options);
    ~CExportJob();
    CExportJob(const CExportJob&) = delete;
    CExportJob& operator=(const CExportJob&) = delete;

    // Renders and writes the picture; control (may be null) follows it.
    ExportResult Run(ExportControl* control = nullptr);

private:
    std::unique_ptr<CGameMap> map;
    CTileSet tileSet;
    RenderDocument doc;
    ExportOptions options;
    std::string mapPath;  // the file the map came from
};

// The one process-wide "export running" flag.
bool IsExportRunning();
void SetExportRunning(bool running);

// Runs one export on the calling thread and shows its messages through
// ShowMessage(). 1 when the file was written.
int ExportMapPicture(const RenderDocument& doc, const ExportOptions& options);
