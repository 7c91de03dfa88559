/*
 * Shows a document's map in a scrolling viewport and turns mouse, key and wheel input into edits,
 * scrolling and zooming. The view origin lives in the document as a column and row: scrolling and
 * zooming write it there and announce it through UpdateAllViews, and OnUpdate moves the scroll
 * bars to match. Zoom is the pair cell (pixels a cell) and perPixel (cells a pixel), which the
 * pixel and cell conversions rest on. Edits go through the document or the map and end as named
 * steps; a paint stroke holds one step open from button-down until EndStroke.
 */
#include "ui/QVN2EditView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "model/GameMap.h"
#include "ui/CellLine.h"
#include "ui/CellInfo.h"
#include "ui/QVN2EditDoc.h"
#include "ui/RenderBridge.h"
#include "ui/ZoomLevels.h"
#include "ui/dialogs/FieldPropertiesDlg.h"
#include "ui/dialogs/ObjectPropertiesDlg.h"
#include "ui/framework/Prompter.h"

// Shorthand for distances at the full tile size; OnScrollBy passes the current zoomed cell size
// instead.
int RoundScrollDistance(int distance) { return RoundScrollDistance(distance, CQVN2EditView::kCell); }

// Rounds a scroll distance to whole cells. With a cell of 32, a distance of 17 leaves 17, more
// than half, and becomes 32, while 16 becomes 0. C++ gives the remainder the sign of the distance,
// so a negative one takes the second branch and is cut towards zero: -40 leaves -8 and becomes
// -32. The cell must not be zero.
int RoundScrollDistance(int distance, int cell) {
    const int r = distance % cell;  // sign of the distance
    return r > cell / 2 ? distance + cell - r : distance - r;
}

// The view registers itself with the document here and the destructor takes it off again, so the
// document must outlive the view. The view keeps a plain pointer and does not own it.
CQVN2EditView::CQVN2EditView(CQVN2EditDoc* doc, QWidget* parent)
    : QAbstractScrollArea(parent), document(doc) {
    setFocusPolicy(Qt::StrongFocus);
    // The status bar names the cell under the pointer.
    setMouseTracking(true);
    // Mouse events arrive at the viewport, so it needs tracking of its own; without it, moves with
    // no button held would not reach mouseMoveEvent.
    viewport()->setMouseTracking(true);
    // Painting goes through the off-screen picture; the system must not
    // erase the map first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    horizontalScrollBar()->setSingleStep(kCell);
    verticalScrollBar()->setSingleStep(kCell);
    document->AddView(this);
}

CQVN2EditView::~CQVN2EditView() { document->RemoveView(this); }

// The gate for edits by mouse. Since it also proves that a map exists, code behind it uses the map
// pointer without another check.
bool CQVN2EditView::Editable() const { return document->GetMap() && !document->IsBusy(); }

void CQVN2EditView::RefreshStatusBar() { emit statusChanged(); }

QPoint CQVN2EditView::ScrollPosition() const {
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Turns a viewport point into map coordinates, where x grows to the right from map->left and y
// falls going down from map->top. With a cell of 32 and a scroll of 64, pixel 10 gives 74 / 32, so
// column 2. With four cells a pixel and no scroll, pixel 10 gives column 40. The result may lie
// outside the map; callers must check it.
void CQVN2EditView::CellAt(const QPoint& point, int* x, int* y) const {
    const CGameMap* map = document->GetMap();
    const QPoint scroll = ScrollPosition();
    // Floor division: a point left of or above the map is outside it.
    const int c = static_cast<int>(std::floor(double(scroll.x() + point.x()) * perPixel / cell));
    const int r = static_cast<int>(std::floor(double(scroll.y() + point.y()) * perPixel / cell));
    *x = map ? map->left + c : c;
    *y = map ? map->top - r : -r;
}

// Goes the other way from CellAt, to the middle of a cell in viewport pixels. It reads the map
// without a null check, so the caller must have made one.
QPoint CQVN2EditView::CellCentre(int x, int y) const {
    const CGameMap* map = document->GetMap();
    const QPoint scroll = ScrollPosition();
    return QPoint(Px(x - map->left) + cell / 2 - scroll.x(), Px(map->top - y) + cell / 2 - scroll.y());
}

// ---- Scrolling ----------------------------------------------------------------

void CQVN2EditView::SetScrollSizes(int cw, int ch) {
    // Expects cw and ch already limited to the size of the map, as the callers in this class do.
    const CGameMap* map = document->GetMap();
    if (!map)
        return;
    // The remainder lets the last column and row scroll fully into view
    // while every position stays a multiple of the cell size.
    const int totalX = PxCeil(map->columns) + cw % cell;
    const int totalY = PxCeil(map->rows) + ch % cell;
    const QSize client = viewport()->size();
    // Changing a range can push the value back, which calls scrollContentsBy. The flag makes that
    // a plain repaint instead of a user scroll to be snapped.
    settingScroll = true;
    // With ten columns of 32 pixels in a viewport 100 wide, the remainder is 4 and the range ends
    // at 324 - 100 = 224, exactly seven cells. A map that fits gets a range of zero.
    horizontalScrollBar()->setRange(0, std::max(0, totalX - client.width()));
    verticalScrollBar()->setRange(0, std::max(0, totalY - client.height()));
    // A page is the number of whole cells in view, and at least one cell so that paging still
    // moves in a very small window.
    horizontalScrollBar()->setPageStep(std::max(cell, cell * (cw / cell)));
    verticalScrollBar()->setPageStep(std::max(cell, cell * (ch / cell)));
    horizontalScrollBar()->setSingleStep(cell);
    verticalScrollBar()->setSingleStep(cell);
    settingScroll = false;
    // The new ranges may have moved the bars, so the position that later user scrolls are measured
    // from is read again.
    acceptedScroll = ScrollPosition();
}

// Scrolls on behalf of the program, without snapping and without telling the document; callers
// that need the document's origin changed set it themselves. The bars limit the values to their
// range, so the accepted position is read back rather than copied from the arguments.
void CQVN2EditView::ScrollToPosition(int sx, int sy) {
    settingScroll = true;
    horizontalScrollBar()->setValue(sx);
    verticalScrollBar()->setValue(sy);
    settingScroll = false;
    acceptedScroll = ScrollPosition();
}

// Called by Qt whenever a bar's value changes. The base class is not called: the viewport is
// repainted at the new position rather than having its pixels shifted.
void CQVN2EditView::scrollContentsBy(int, int) {
    if (settingScroll) {
        viewport()->update();
        return;
    }
    // The scroll bars moved by the user: snap to whole cells as measured from
    // the last accepted position.
    const QPoint now = ScrollPosition();
    const QPoint was = acceptedScroll;
    // The bars go back to the accepted position first because OnScrollBy adds the rounded distance
    // to the current one. From 64, a drag to 84 with a cell of 32 is a distance of 20, rounds to
    // 32 and ends at 96. Without the step back the distance would count twice.
    settingScroll = true;
    horizontalScrollBar()->setValue(was.x());
    verticalScrollBar()->setValue(was.y());
    settingScroll = false;
    OnScrollBy(now.x() - was.x(), now.y() - was.y());
}

// Moves by whole cells and returns whether the position really changed, which it does not at the
// end of the range.
bool CQVN2EditView::OnScrollBy(int dx, int dy) {
    const QPoint before = ScrollPosition();
    ScrollToPosition(before.x() + RoundScrollDistance(dx, cell),
                     before.y() + RoundScrollDistance(dy, cell));
    const QPoint after = ScrollPosition();
    if (!document->GetMap())
        return after != before;
    // The origin is taken from the position reached, not the one asked for, so the document never
    // gets an origin beyond the scroll range.
    document->viewOriginCol = Cells(after.x());
    document->viewOriginRow = Cells(after.y());
    document->UpdateAllViews(this, kHintRedraw);
    return after != before;
}

// ---- Updates ------------------------------------------------------------------

void CQVN2EditView::OnInitialUpdate() {
    CGameMap* map = document->GetMap();
    if (!map)
        return;
    const QSize client = viewport()->size();
    const int cw = std::min(client.width(), PxCeil(map->columns));
    const int ch = std::min(client.height(), PxCeil(map->rows));
    // The columns and rows in view, never more than the map has. The document gets the same
    // numbers below, and the scroll limits in GoToCorner and SetZoom use them.
    visibleColumns = std::min(int(map->columns), Cells(cw));
    visibleRows = std::min(int(map->rows), Cells(ch));
    SetScrollSizes(cw, ch);
    document->viewOriginCol = 0;
    document->viewOriginRow = 0;
    document->viewCols = visibleColumns;
    document->viewRows = visibleRows;
    if (map->hasName && !map->name.empty())
        document->SetTitle(QString::fromStdString(map->name));
    RefreshStatusBar();
    // The bars may still stand where an earlier map left them, while the document's origin has
    // just been set to zero.
    if (ScrollPosition() != QPoint(0, 0))
        ScrollToPosition(0, 0);
    FitBitmap(cw, ch);
    viewport()->update();
}

// Hints that ask for a fresh start go back to the top left corner through OnInitialUpdate. For the
// others the scroll ranges are recomputed and the view follows the origin stored in the document.
void CQVN2EditView::OnUpdate(IDocView*, int hint) {
    if (HintReinitialises(hint)) {
        OnInitialUpdate();
        return;
    }
    CGameMap* map = document->GetMap();
    if (!map)
        return;
    const QSize client = viewport()->size();
    SetScrollSizes(std::min(client.width(), PxCeil(map->columns)),
                   std::min(client.height(), PxCeil(map->rows)));
    // ScrollToPosition is used rather than OnScrollBy, so following the origin does not announce
    // it again and set off another round of updates.
    const QPoint wanted(Px(document->viewOriginCol), Px(document->viewOriginRow));
    if (ScrollPosition() != wanted)
        ScrollToPosition(wanted.x(), wanted.y());
    viewport()->update();
}

void CQVN2EditView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    CGameMap* map = document->GetMap();
    QSize client = viewport()->size();
    int cw = client.width();
    int ch = client.height();
    if (map) {
        cw = std::min(cw, PxCeil(map->columns));
        ch = std::min(ch, PxCeil(map->rows));
        visibleColumns = std::min(int(map->columns), Cells(cw));
        visibleRows = std::min(int(map->rows), Cells(ch));
    } else {
        // With no map there is nothing to limit the count, so it is what the bare viewport would
        // hold.
        visibleColumns = Cells(cw);
        visibleRows = Cells(ch);
    }
    document->viewCols = visibleColumns;
    document->viewRows = visibleRows;
    SetScrollSizes(cw, ch);
    // A larger viewport shortens the scroll range and can pull the view back. With ten columns of
    // 32 pixels, a view 100 wide may stand at column 7; widened to 320 its range is zero, so it
    // stands at column 0 and the document must be told. An origin already at zero cannot be pulled
    // back further.
    if (map && (document->viewOriginCol != 0 || document->viewOriginRow != 0)) {
        const QPoint scroll = ScrollPosition();
        if (Cells(scroll.x()) != document->viewOriginCol ||
            Cells(scroll.y()) != document->viewOriginRow) {
            document->viewOriginCol = Cells(scroll.x());
            document->viewOriginRow = Cells(scroll.y());
            document->UpdateAllViews(this, kHintRedraw);
        }
    }
    FitBitmap(cw, ch);
}

void CQVN2EditView::FitBitmap(int cw, int ch) {
    // The off-screen picture only grows.
    if (!bitmap.isNull() && (bitmap.width() < cw || bitmap.height() < ch))
        bitmap = QImage();
    // An empty viewport or map creates no picture: a QImage of zero size is null and would raise
    // the error message below for no reason.
    if (bitmap.isNull() && cw > 0 && ch > 0) {
        bitmap = QImage(std::max(cw, bitmap.width()), std::max(ch, bitmap.height()),
                        QImage::Format_RGB32);
        if (bitmap.isNull())
            MessageBox(QStringLiteral("Can't create memory bitmap"), QStringLiteral("Error"),
                       MsgIcon::Stop);
    }
    // These keep the size asked for, which can be smaller than the picture kept from before.
    bitmapWidth = cw;
    bitmapHeight = ch;
}

// ---- Painting -----------------------------------------------------------------

void CQVN2EditView::paintEvent(QPaintEvent* event) {
    // The viewport is marked opaque, so Qt does not fill it beforehand: whatever is exposed has to
    // be painted here, background included.
    QPainter screen(viewport());
    CGameMap* map = document->GetMap();
    const QRect area = event->rect();
    if (!map) {
        screen.fillRect(area, palette().color(QPalette::Window));
        return;
    }
    const QPoint scroll = ScrollPosition();
    // Only what lies outside the map is cleared; the map itself is copied
    // whole from the off-screen picture, so it never flickers.
    const QRect mapRect(-scroll.x(), -scroll.y(), PxCeil(map->columns), PxCeil(map->rows));
    const QRegion outside = QRegion(area).subtracted(QRegion(mapRect));
    for (const QRect& r : outside)
        screen.fillRect(r, palette().color(QPalette::Window));

    const QRect target = area.intersected(mapRect);
    if (target.isEmpty())
        return;
    // The off-screen picture is used only at full tile size. On both paths the selection frame
    // goes over the map and the drag image over the frame.
    if (cell != kCell || perPixel != 1) {
        PaintZoomed(&screen, target);
        PaintSelection(&screen);
        PaintDragImage(&screen);
        return;
    }
    if (bitmap.isNull())
        return;
    // The copy is limited to what the picture holds, so a picture smaller than the exposed area is
    // not read past its edge.
    const int w = std::min(target.width(), bitmap.width());
    const int h = std::min(target.height(), bitmap.height());
    {
        // The inner block ends this painter before the picture is copied to the screen. The map
        // position passed is the target plus the scroll, so the exposed part lands at the
        // picture's own top left corner, and that is where the copy reads from.
        QPainter memory(&bitmap);
        PaintDocumentMap(document, &memory, target.x() + scroll.x(), target.y() + scroll.y(), w, h,
                         document->GetEditMode());
    }
    screen.drawImage(target.topLeft(), bitmap, QRect(0, 0, w, h));
    PaintSelection(&screen);
    PaintDragImage(&screen);
}

// An index below zero means no image; 0 and 1 are the refused and allowed pictures made by
// BuildDragImages. The hot spot is the pointer's offset inside its cell: with a cell of 32 and no
// scroll, a pointer at 74 has a hot spot of 10 and the image starts at 64.
void CQVN2EditView::PaintDragImage(QPainter* screen) {
    if (!dragging || dragImage < 0)
        return;
    // The drag image covers exactly the cell under the pointer.
    const QPoint topLeft = dragPoint - QPoint(hotSpotX, hotSpotY);
    // At full size the pixmap is drawn as it is. At other sizes it is stretched to one pixel less
    // than the cell, but never below one pixel.
    if (cell == kCell)
        screen->drawPixmap(topLeft, dragImages[dragImage]);
    else
        screen->drawPixmap(QRect(topLeft, QSize(std::max(1, cell - 1), std::max(1, cell - 1))),
                           dragImages[dragImage]);
}

// Draws the exposed part of the map at any size but the full one, in one of three ways: averaged
// when a pixel holds several cells, scaled tiles when cells are large enough, plain coloured
// squares otherwise. The target must lie within the map and not be empty.
void CQVN2EditView::PaintZoomed(QPainter* screen, const QRect& target) {
    CGameMap* map = document->GetMap();
    const QPoint scroll = ScrollPosition();
    if (perPixel > 1) {
        // Several cells a pixel: the visible cells a pixel each, then
        // reduced by averaging, as the mini-map does.
        const int c0 = std::min(map->columns - 1, Cells(target.left() + scroll.x()));
        const int r0 = std::min(map->rows - 1, Cells(target.top() + scroll.y()));
        // QRect::right() is the last pixel inside, so one is added to reach the cells at the far
        // edge of that pixel. The limit to the last column keeps the extra from leaving the map.
        const int c1 = std::min(map->columns - 1, Cells(target.right() + scroll.x() + 1));
        const int r1 = std::min(map->rows - 1, Cells(target.bottom() + scroll.y() + 1));
        QImage cells(c1 - c0 + 1, r1 - r0 + 1, QImage::Format_RGB32);
        if (cells.isNull())
            return;
        cells.fill(Qt::black);
        {
            QPainter p(&cells);
            // The drawing function places cells by their position in the whole map, so the origin
            // is shifted to bring column c0 and row r0 to pixel 0.
            p.translate(-c0, -r0);
            DrawDocumentMiniCells(document, &p, 1, map->left + c0, map->left + c1, map->top - r1,
                                  map->top - r0);
        }
        // The size is rounded up so that a partly filled last pixel is still drawn: ten cells at
        // four a pixel take three pixels.
        const QRect shown(QPoint(Px(c0) - scroll.x(), Px(r0) - scroll.y()),
                          QSize((cells.width() + perPixel - 1) / perPixel,
                                (cells.height() + perPixel - 1) / perPixel));
        screen->save();
        // Rounding up can reach beyond the exposed part of the map, and the clip keeps the excess
        // off the background around it.
        screen->setClipRect(target);
        screen->drawImage(shown, cells.scaled(shown.size(), Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation));
        screen->restore();
        return;
    }
    // The cells under the target, and no others: the cost is what shows.
    const int c0 = (target.left() + scroll.x()) / cell;
    const int r0 = (target.top() + scroll.y()) / cell;
    const int c1 = std::min(map->columns - 1, (target.right() + scroll.x()) / cell);
    const int r1 = std::min(map->rows - 1, (target.bottom() + scroll.y()) / cell);
    if (c1 < c0 || r1 < r0)
        return;
    // This rectangle covers whole cells and so can start before the target and end after it; the
    // clip trims it to the exposed part.
    const QRect cells(QPoint(c0 * cell - scroll.x(), r0 * cell - scroll.y()),
                      QSize((c1 - c0 + 1) * cell, (r1 - r0 + 1) * cell));
    screen->save();
    screen->setClipRect(target);
    if (cell >= zoom::kTilesFrom) {
        // The tiles at full size, then scaled: exact doubling above, a
        // smooth reduction below.
        const QSize full((c1 - c0 + 1) * kCell, (r1 - r0 + 1) * kCell);
        // The scratch picture is replaced when either side is too small, keeping the larger of old
        // and new on each side: 300 by 200 asked for 200 by 300 becomes 300 by 300.
        if (zoomBitmap.width() < full.width() || zoomBitmap.height() < full.height())
            zoomBitmap = QImage(full.expandedTo(zoomBitmap.size()), QImage::Format_RGB32);
        {
            QPainter memory(&zoomBitmap);
            PaintDocumentMap(document, &memory, c0 * kCell, r0 * kCell, full.width(),
                             full.height(), document->GetEditMode());
        }
        // Smoothing is for reductions only; when enlarging, it would blur the edges of the tile
        // pixels.
        screen->setRenderHint(QPainter::SmoothPixmapTransform, cell < kCell);
        // Only the part just painted is read, since the scratch picture may be larger and hold
        // remains of an earlier paint.
        screen->drawImage(cells, zoomBitmap, QRect(QPoint(0, 0), full));
    } else {
        // Squares of the mini-map's colours, on black where they leave gaps.
        screen->fillRect(cells, Qt::black);
        // The squares are placed in pixels of the whole map, so the scroll is taken off here. The
        // black fill comes before this because its rectangle is already in viewport pixels.
        screen->translate(-scroll.x(), -scroll.y());
        DrawDocumentMiniCells(document, screen, cell, map->left + c0, map->left + c1,
                              map->top - r1, map->top - r0);
    }
    screen->restore();
}

void CQVN2EditView::PaintSelection(QPainter* painter) {
    const CGameMap* map = document->GetMap();
    if (!map || !map->SelectionIsObject())
        return;
    // Over the picture, after the dominion borders: a yellow frame with a
    // dark edge either side, so that it shows on any tile and any border.
    const QPoint centre = CellCentre(map->selectedX, map->selectedY);
    // Taking half a cell off the centre gives back the cell's top left corner, since CellCentre
    // added the same half.
    const QRect box(centre.x() - cell / 2, centre.y() - cell / 2, cell, cell);
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(0, 0, 0), 1));
    // For a cell from 0 to 31 the yellow lines lie on 0 and 31 and, three pixels wide, cover -1 to
    // 1 and 30 to 32. The outer dark frame falls on -2 and 33 and the inner one on 2 and 29, right
    // beside the yellow. Changing the pen width means changing these offsets too.
    painter->drawRect(box.adjusted(-2, -2, 1, 1));
    painter->drawRect(box.adjusted(2, 2, -3, -3));
    painter->setPen(QPen(QColor(255, 220, 0), 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    painter->restore();
}

// ---- Mouse and keys -------------------------------------------------------------

void CQVN2EditView::mousePressEvent(QMouseEvent* event) {
    // A right click is used up here even when editing is not possible.
    if (event->button() == Qt::RightButton) {
        if (Editable())
            OnRightClick(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Focus is taken before the check for editing, so that the keys work on a map that is busy at
    // the moment.
    setFocus(Qt::MouseFocusReason);
    CGameMap* map = document->GetMap();
    if (!Editable())
        return;
    const QPoint p = event->position().toPoint();
    int x = 0;
    int y = 0;
    CellAt(p, &x, &y);
    const QPoint scroll = ScrollPosition();
    if (map->SelectionIsObject()) {
        hotSpotX = (scroll.x() + p.x()) % cell;
        hotSpotY = (scroll.y() + p.y()) % cell;
    }
    // A drag still marked as running at a new button-down is dropped and the tool reset. The click
    // then goes on as an ordinary one, unless Shift is held.
    if (dragging) {
        // Its button-up went astray: drop nothing.
        EndDrag();
        document->SetToolKind(kToolNone);
        if (event->modifiers() & Qt::ShiftModifier)
            return;
    }
    if (stroking)
        EndStroke();  // its button-up went astray too
    // The step is opened before the first cell is painted, so that this cell belongs to the
    // stroke. If the tool is refused, the step is closed at once and no stroke begins, which keeps
    // BeginStep and EndStep in pairs.
    const bool stroke = StartsStroke();
    if (stroke)
        document->BeginStep();
    if (!document->ApplyToolAt(x, y)) {
        if (stroke)
            document->EndStep(PaintStepName(document->GetBrushCode()));
        // Said in the status bar: a refused click is no reason to stop the
        // user with a window.
        emit refused(document->LastRefusal());
        return;
    }
    if (stroke) {
        stroking = true;
        strokeCell = QPoint(x, y);
        // The brush is remembered so that EndStroke names the step after the one the stroke began
        // with, whatever is chosen by then.
        strokeBrush = document->GetBrushCode();
        if (document->IsPoliticalView())
            map->ColourCities();
    }
    RefreshStatusBar();
    document->UpdateAllViews(nullptr, kHintRedraw);
    viewport()->update();
}

// Only terrain painting runs on while the button is held. Cities and villages are placed one to a
// click, so their brushes open no stroke.
bool CQVN2EditView::StartsStroke() const {
    const int code = document->GetBrushCode();
    return document->GetEditMode() == kModePaintTerrain && code != kCity && code != kVillage;
}

// Paints from the last cell of the stroke to the one under the point. A fast pointer skips cells
// between two move events, and the line between them fills the gap. The caller must have checked
// Editable.
void CQVN2EditView::ContinueStroke(const QPoint& point) {
    CGameMap* map = document->GetMap();
    int x = 0;
    int y = 0;
    CellAt(point, &x, &y);
    const QPoint to(x, y);
    if (to == strokeCell)
        return;
    // The political view recolours and redraws its mini-map whole: once
    // for the move. The physical one redraws around each painted cell.
    const bool political = document->IsPoliticalView();
    for (const QPoint& step : CellLine(strokeCell, to)) {
        // The ring and the cells beyond refuse quietly while the stroke
        // passes over them.
        if (!map->IsInside(step.x(), step.y()))
            continue;
        document->ApplyToolAt(step.x(), step.y());
        if (!political)
            document->UpdateAllViews(this, kHintRedraw);
    }
    if (political) {
        map->ColourCities();
        document->UpdateAllViews(this, kHintRedraw);
    }
    // The cell is kept even when it lies outside the map, so a stroke that leaves and returns goes
    // on from where the pointer really was.
    strokeCell = to;
    RefreshStatusBar();
    viewport()->update();
}

// Closes the step opened by mousePressEvent. The flag makes further calls harmless, so the several
// places that may end a stroke need not know which came first.
void CQVN2EditView::EndStroke() {
    if (!stroking)
        return;
    stroking = false;
    document->EndStep(PaintStepName(strokeBrush));
}

void CQVN2EditView::OnRightClick(const QPoint& point) {
    CGameMap* map = document->GetMap();
    int x = 0;
    int y = 0;
    CellAt(point, &x, &y);
    int city = 0;
    int village = 0;
    map->GetOwners(x, y, &city, &village);
    // An object opens the dialog for its name and returns; the rest of the method handles plain
    // cells, where only a mountain pass can be changed.
    if (map->IsObject(x, y)) {
        const bool isCity = map->IsCity(x, y) != 0;
        int have = 0;
        int need = 0;
        map->GetObjectArea(x, y, &have, &need);
        CObjectPropertiesDlg dialog(this);
        dialog.SetObjectProps(isCity ? QStringLiteral("City") : QStringLiteral("Village"), x, y, city,
                              village, QStringLiteral("%1 (%2)").arg(have).arg(need));
        dialog.SetName(QString::fromStdString(isCity ? map->GetCityName(city)
                                                     : map->GetVillageName(village)));
        if (dialog.DoModal() != kIdOk)
            return;
        const std::string name = dialog.Name().toStdString();
        if (isCity)
            map->SetCityName(city, name);
        else
            map->SetVillageName(village, name);
        document->SetModifiedFlag(true);
        document->CommitStep(isCity ? QStringLiteral("Rename City") : QStringLiteral("Rename Village"));
        return;
    }

    const QString type = CellTypeName(*map, x, y);
    // CodeAt is asked only for cells inside the map; outside it the code is 0.
    const int code = map->IsInside(x, y) ? map->CodeAt(x, y) : 0;
    CFieldPropertiesDlg dialog(this);
    dialog.SetFieldProps(type, x, y, city, village);
    // The pass is recognised by the text of its type, so this string must stay the same as the one
    // CellTypeName returns.
    const bool pass = type == QStringLiteral("Mountain Pass");
    const bool open = IsOpenPass(code);
    if (pass) {
        dialog.SetShowPassable(true);
        dialog.SetPassable(open);
        dialog.SetPassableChangeable(map->CanApplyTool(kToolTogglePass, x, y) != 0);
    }
    // The tool below toggles the pass rather than setting it, so it must run only when the wish
    // differs from the present state; otherwise OK with nothing changed would flip the pass.
    if (dialog.DoModal() != kIdOk || !pass || dialog.Passable() == open)
        return;
    document->SetModifiedFlag(true);
    map->ApplyTool(kToolTogglePass, x, y);
    // The flag holds the state before the toggle, which is why a pass that was open gives "Close
    // Pass".
    document->CommitStep(open ? QStringLiteral("Close Pass") : QStringLiteral("Open Pass"));
    document->UpdateAllViews(nullptr, kHintRedraw);
    viewport()->update();
}

// Prepares the two pictures for dragging the selected object. On false nothing has been changed
// and the caller must not begin a drag.
bool CQVN2EditView::BuildDragImages() {
    CGameMap* map = document->GetMap();
    if (!map->SelectionIsObject())
        return false;
    const int code = map->CodeAt(map->selectedX, map->selectedY);
    const QPixmap tile = DocumentImage(document, code + 2);
    if (tile.isNull())
        return false;
    // Image 0 says "no drop here": the tile over a red-and-black checkerboard.
    QPixmap refused(32, 32);
    refused.fill(Qt::black);
    {
        // Sixteen squares of 8 pixels fill the 32 by 32 picture, red where the sum of the indices
        // is even and black elsewhere. The tile goes on last, so the pattern shows where the tile
        // is transparent.
        QPainter p(&refused);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                if ((i + j) % 2 == 0)
                    p.fillRect(i * 8, j * 8, 8, 8, QColor(255, 0, 0));
        p.drawPixmap(0, 0, tile);
    }
    dragImages[0] = refused;
    dragImages[1] = tile;
    return true;
}

// Clears the drag's picture and state but leaves the document's tool alone, so the callers reset
// that themselves.
void CQVN2EditView::EndDrag() {
    dragging = false;
    dragImage = -1;
    dragImages[0] = QPixmap();
    dragImages[1] = QPixmap();
    viewport()->update();
}

void CQVN2EditView::mouseMoveEvent(QMouseEvent* event) {
    // The cell is reported even while the document is busy, and may lie outside the map.
    if (document->GetMap()) {
        int cx = 0;
        int cy = 0;
        CellAt(event->position().toPoint(), &cx, &cy);
        emit pointerOverCell(cx, cy);
    }
    // A move without the left button means that the release was missed. The stroke ends here, so
    // its step does not stay open.
    if (stroking && (!(event->buttons() & Qt::LeftButton) || !Editable())) {
        EndStroke();
        return;
    }
    if (!(event->buttons() & Qt::LeftButton) || !Editable())
        return;
    if (stroking) {
        ContinueStroke(event->position().toPoint());
        return;
    }
    CGameMap* map = document->GetMap();
    const QPoint p = event->position().toPoint();
    const QPoint scroll = ScrollPosition();
    // While the button is held the pointer can go left of or above the viewport, and % would then
    // give a negative offset. Adding the cell and taking the remainder again keeps it from 0 to
    // cell - 1: for a cell of 32, -5 becomes 27.
    hotSpotX = ((scroll.x() + p.x()) % cell + cell) % cell;
    hotSpotY = ((scroll.y() + p.y()) % cell + cell) % cell;
    int x = 0;
    int y = 0;
    CellAt(p, &x, &y);
    if (!dragging) {
        if (!map->SelectionIsObject())
            return;
        ToolKind kind = document->GetToolKind();
        // In this mode, with no tool chosen, a drag must start on the selected object's own cell.
        // With the move tool already chosen it can start from any cell.
        if (document->GetEditMode() == kModeSelectOwner && kind == kToolNone) {
            if (x != map->selectedX || y != map->selectedY)
                return;
            kind = kToolMoveObject;
        }
        if (kind != kToolMoveObject)
            return;
        if (!BuildDragImages())
            return;
        dragging = true;
        document->SetToolKind(kToolMoveObject);
        dragImage = 1;
        dragPoint = p;
        viewport()->update();
        return;
    }
    // The map is asked afresh on each move of a drag, so the picture shows whether a drop on the
    // cell under the pointer would be taken.
    dragImage = map->CanApplyTool(document->GetToolKind(), x, y) ? 1 : 0;
    dragPoint = p;
    viewport()->update();
}

void CQVN2EditView::mouseReleaseEvent(QMouseEvent* event) {
    // The release may come at a point no move event reported, so the last stretch is painted
    // first. The stroke is ended even if editing is no longer possible, to close its step.
    if (event->button() == Qt::LeftButton && stroking) {
        if (Editable())
            ContinueStroke(event->position().toPoint());
        EndStroke();
        return;
    }
    if (event->button() != Qt::LeftButton || !dragging)
        return;
    EndDrag();
    // The tool is read before it is reset, and both happen ahead of the checks below, so a refused
    // or cancelled drop leaves no drag or move tool behind.
    const ToolKind kind = document->GetToolKind();
    document->SetToolKind(kToolNone);
    CGameMap* map = document->GetMap();
    if (!map || document->IsBusy() || (event->modifiers() & Qt::ShiftModifier))
        return;
    const QPoint p = event->position().toPoint();
    const QPoint scroll = ScrollPosition();
    const int c = Cells(scroll.x() + p.x());
    const int r = Cells(scroll.y() + p.y());
    // Positions left of or above the map are tested in pixels, so the result does not depend on
    // how Cells rounds a negative number.
    if (scroll.x() + p.x() < 0 || scroll.y() + p.y() < 0 || c >= map->columns || r >= map->rows)
        return;
    if (kind != kToolMoveObject)
        return;
    const int x = map->left + c;
    const int y = map->top - r;
    const bool swap = (event->modifiers() & Qt::ControlModifier) != 0;
    // Asked before the move, while the selected cell is still the one the object came from; the
    // step's name needs it afterwards.
    const bool city = map->IsCity(map->selectedX, map->selectedY) != 0;
    const int moved = swap ? map->SwapObject(x, y) : map->MoveObject(x, y);
    if (!moved)
        return;
    document->SetModifiedFlag(true);
    document->CommitStep(QStringLiteral("%1 %2")
                             .arg(swap ? QStringLiteral("Swap") : QStringLiteral("Move"),
                                  city ? QStringLiteral("City") : QStringLiteral("Village")));
    RefreshStatusBar();
    viewport()->update();
    document->UpdateAllViews(this, kHintReinit);
}

// Ends the reports sent by pointerOverCell once the pointer is no longer over the view.
void CQVN2EditView::leaveEvent(QEvent* event) {
    emit pointerLeft();
    QAbstractScrollArea::leaveEvent(event);
}

void CQVN2EditView::keyPressEvent(QKeyEvent* event) {
    CGameMap* map = document->GetMap();
    const int key = event->key();
    if (key == Qt::Key_Escape && map) {
        // Escape is taken whenever there is a map, even if nothing is selected or the document is
        // busy.
        event->accept();
        if (!document->IsBusy() && map->SelectionIsObject()) {
            map->ClearSelection();
            RefreshStatusBar();
            document->UpdateAllViews(nullptr, kHintRedraw);
        }
        return;
    }
    if ((key == Qt::Key_Home || key == Qt::Key_End) && (event->modifiers() & Qt::ControlModifier) &&
        map) {
        event->accept();
        GoToCorner(key == Qt::Key_End);
        return;
    }
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up ||
                       key == Qt::Key_Down;
    const EditMode mode = document->GetEditMode();
    // Arrows move the selected object in these two modes. In other cases the key goes to the base
    // class, which scrolls.
    if (!arrow || !map || (mode != kModeLinkOwner && mode != kModeSelectOwner) ||
        !map->SelectionIsObject()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    // The key has already been accepted, so a busy document swallows the arrow instead of letting
    // it scroll the map.
    if (document->IsBusy())
        return;
    int x = map->selectedX;
    int y = map->selectedY;
    switch (key) {
    case Qt::Key_Left:
        --x;
        break;
    case Qt::Key_Right:
        ++x;
        break;
    // Up adds one because y counts down from map->top towards the bottom row.
    case Qt::Key_Up:
        ++y;
        break;
    default:
        --y;
        break;
    }
    const bool city = map->IsCity(map->selectedX, map->selectedY) != 0;
    if (!map->MoveObject(x, y))
        return;
    document->SetModifiedFlag(true);
    document->CommitStep(city ? QStringLiteral("Move City") : QStringLiteral("Move Village"));
    RefreshStatusBar();
    viewport()->update();
    document->UpdateAllViews(this, kHintRedraw);
}

void CQVN2EditView::GoToCorner(bool end) {
    const CGameMap* map = document->GetMap();
    if (!map)
        return;
    // The first cell, or the last one in view.
    document->viewOriginCol = end ? std::max(0, map->columns - visibleColumns) : 0;
    document->viewOriginRow = end ? std::max(0, map->rows - visibleRows) : 0;
    // Nothing is scrolled directly: the new origin is in the document, and OnUpdate moves the bars
    // to it. With 100 rows and 30 in view, the end is row 70; a map smaller than the view stays at
    // 0.
    document->UpdateAllViews(nullptr, kHintRedraw);
}

// ---- Zoom -------------------------------------------------------------------

void CQVN2EditView::SetCellSize(int size, const QPoint& anchor) { SetZoom(size, anchor); }

// A positive level is the number of pixels a cell takes, and a level of -2 or below is the number
// of cells in a pixel.
void CQVN2EditView::SetZoom(int level, const QPoint& anchor) {
    level = std::clamp(level, zoom::kMin, zoom::kMax);
    // The levels -1 and 0 have no meaning of their own: one cell a pixel is already level 1, and 0
    // would later be a division by zero.
    if (level > -2 && level < 1)
        level = 1;
    if (level == ZoomLevel())
        return;
    CGameMap* map = document->GetMap();
    const QPoint scroll = ScrollPosition();
    // The cell under the anchor stays under it.
    const double col = double(scroll.x() + anchor.x()) * perPixel / cell;
    // Both positions must be worked out before cell and perPixel change, as they describe the old
    // scale.
    const double row = double(scroll.y() + anchor.y()) * perPixel / cell;
    cell = level > 0 ? level : 1;
    perPixel = level > 0 ? 1 : -level;
    if (!map) {
        viewport()->update();
        return;
    }
    // The scroll ranges and visible counts must be those of the new scale before the origin is
    // limited and the bars are moved.
    Relayout();
    const double cellsPerPixel = double(perPixel) / cell;
    // At a cell of 32 with no scroll, an anchor at 320 is over column 10. At 64 the same 320
    // pixels span five columns, so the origin becomes column 5 and the anchor is again over column
    // 10. The origin is rounded to whole cells, so the anchor may shift slightly.
    const int originCol =
        std::clamp(static_cast<int>(std::lround(col - anchor.x() * cellsPerPixel)), 0,
                   std::max(0, map->columns - visibleColumns));
    const int originRow =
        std::clamp(static_cast<int>(std::lround(row - anchor.y() * cellsPerPixel)), 0,
                   std::max(0, map->rows - visibleRows));
    ScrollToPosition(Px(originCol), Px(originRow));
    // Read back from the bars, which may have limited the position asked for.
    document->viewOriginCol = Cells(ScrollPosition().x());
    document->viewOriginRow = Cells(ScrollPosition().y());
    document->UpdateAllViews(this, kHintRedraw);
    viewport()->update();
    emit zoomChanged(ZoomLevel());
}

// Recomputes counts, ranges and the off-screen picture after a change of scale. It does not settle
// the origin; SetZoom does that next.
void CQVN2EditView::Relayout() {
    const CGameMap* map = document->GetMap();
    if (!map)
        return;
    const QSize client = viewport()->size();
    const int cw = std::min(client.width(), PxCeil(map->columns));
    const int ch = std::min(client.height(), PxCeil(map->rows));
    visibleColumns = std::min(int(map->columns), Cells(cw));
    visibleRows = std::min(int(map->rows), Cells(ch));
    document->viewCols = visibleColumns;
    document->viewRows = visibleRows;
    SetScrollSizes(cw, ch);
    // Sized by the full tile rather than the current cell, because paintEvent uses this picture
    // only at full size.
    FitBitmap(std::min(client.width(), map->columns * kCell),
              std::min(client.height(), map->rows * kCell));
}

QPoint CQVN2EditView::ViewCentre() const { return viewport()->rect().center(); }

// The buttonless zooms hold the middle of the view in place, whereas the wheel holds the cell
// under the pointer.
void CQVN2EditView::ZoomIn() { SetZoom(zoom::Step(ZoomLevel(), 1), ViewCentre()); }
void CQVN2EditView::ZoomOut() { SetZoom(zoom::Step(ZoomLevel(), -1), ViewCentre()); }
void CQVN2EditView::ZoomActual() { SetZoom(kCell, ViewCentre()); }

void CQVN2EditView::ZoomToFit() {
    const CGameMap* map = document->GetMap();
    if (!map)
        return;
    // Without scroll bars: the whole map needs none.
    const QSize area = maximumViewportSize();
    SetZoom(zoom::Fit(area.width(), area.height(), map->columns, map->rows), QPoint(0, 0));
    // SetZoom returns early when the level is already right, so the move to the corner and the
    // document's origin are set here in any case.
    ScrollToPosition(0, 0);
    document->viewOriginCol = 0;
    document->viewOriginRow = 0;
    document->UpdateAllViews(this, kHintRedraw);
    viewport()->update();
}

void CQVN2EditView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const int delta = event->angleDelta().y();
    // A wheel turned sideways has no vertical part and must not count as zooming out.
    if (delta == 0)
        return;
    // One event is one step, however large its delta.
    SetZoom(zoom::Step(ZoomLevel(), delta > 0 ? 1 : -1), event->position().toPoint());
}

// ---- Printing -----------------------------------------------------------------

void CQVN2EditView::Print(QPrinter* target) {
    CGameMap* map = document->GetMap();
    if (!map || !target)
        return;
    QPainter painter;
    // Starting to paint fails when the printer cannot be opened, and then nothing is drawn.
    if (!painter.begin(target))
        return;
    // The whole map on the page, its proportions kept.
    const QRect page = painter.viewport();
    // Works from the document and the page size in the printer's own pixels, so the zoom and
    // scroll of the view do not affect the print.
    PrintDocumentMap(document, &painter, page.width(), page.height(), document->GetEditMode());
    painter.end();
}

void CQVN2EditView::OnFilePrint() {
    if (!document->GetMap())
        return;
    QPrinter fallback(QPrinter::HighResolution);
    // The shared printer is used when a source has been set, otherwise a local one that lives
    // until this method returns, which outlasts the modal dialog.
    QPrinter* target = printerSource ? printerSource() : &fallback;
    QPrintDialog dialog(target, this);
    // The whole map goes on a single page, so a range of pages would have no use.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Print(target);
}

void CQVN2EditView::OnFilePrintPreview() {
    if (!document->GetMap())
        return;
    QPrinter fallback(QPrinter::HighResolution);
    QPrinter* target = printerSource ? printerSource() : &fallback;
    QPrintPreviewDialog preview(target, window());
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    // The preview asks for its pages through this signal, possibly more than once, and gets the
    // same drawing as a real print. The dialog is local, so the connection ends with it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { Print(p); });
    preview.resize(window()->size() * 0.9);
    preview.exec();
}
