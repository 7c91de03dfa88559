/*
 * Keeps a ready-drawn picture of the map and the layout it was drawn for, so that painting only
 * copies the picture and lays the lines and the visor over it. Document updates either rebuild
 * both or redraw a few cells in place, then request a repaint. Mouse positions go the other way:
 * the layout turns them into a cell, and the document is asked to centre the view there.
 */
#include "ui/SmallView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "model/GameMap.h"
#include "ui/QVN2EditDoc.h"
#include "render/MiniMap.h"
#include "ui/RenderBridge.h"

CSmallView::CSmallView(CQVN2EditDoc* doc, QWidget* parent) : QWidget(parent), document(doc) {
    // Qt no longer clears the background with this set, so paintEvent has to fill the whole pane
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(20, 20);
    // The destructor undoes this, so the document does not keep a pointer to a destroyed view.
    document->AddView(this);
}

CSmallView::~CSmallView() { document->RemoveView(this); }

int CSmallView::ScaleFor(int cw, int ch, int columns, int rows) {
    return MiniMapScale(cw, ch, columns, rows);
}

void CSmallView::OnInitialUpdate() {
    CGameMap* map = document->GetMap();
    if (!map)
        return;
    // The layout comes first because the picture is drawn to its scale; OnUpdate and the mouse
    // code rely on the two matching.
    layout = FitMiniMap(width(), height(), map->columns, map->rows);
    picture = BuildMiniMapPicture(DescribeDocument(document), layout);
    update();
}

void CSmallView::OnUpdate(IDocView*, int hint) {
    CGameMap* map = document->GetMap();
    if (!map)
        return;
    // In the political view an edit can recolour cities anywhere; below one
    // pixel per cell a cell has no square of its own.
    if (HintReinitialises(hint) || hint == kHintMapChanged || document->IsPoliticalView() ||
        picture.isNull() || layout.cellsPerPixel > 1 || layout.columns != map->columns ||
        layout.rows != map->rows) {
        OnInitialUpdate();
        return;
    }
    // Every other change touches only the cells around the last edit.
    {
        QPainter painter(&picture);
        // An edit at column 10 redraws columns 7 to 13.
        DrawDocumentMiniCells(document, &painter, layout.scale, map->lastEditX - 3,
                              map->lastEditX + 3, map->lastEditY - 3, map->lastEditY + 3);
    }
    update();
}

QRect CSmallView::VisorFrame() const {
    const CGameMap* map = document->GetMap();
    if (!map)
        return QRect();
    // The visor is clipped to the map and is at least one cell each way: on 100 columns, an origin
    // of 95 with 20 visible columns leaves 95 to 99.
    const QRect cells = QRect(0, 0, map->columns, map->rows)
                            .intersected(QRect(document->viewOriginCol, document->viewOriginRow,
                                               std::max(1, int(document->viewCols)),
                                               std::max(1, int(document->viewRows))));
    if (cells.isEmpty())
        return QRect();
    return layout.Frame(cells).translated(kOffset, kOffset);
}

void CSmallView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    CGameMap* map = document->GetMap();
    if (!map || picture.isNull())
        return;
    painter.drawImage(kOffset, kOffset, picture);
    if (document->GetLines()) {
        if (layout.cellsPerPixel == 1) {
            DrawDocumentMiniLines(document, &painter, layout.scale, kOffset);
        } else {
            painter.save();
            // Translating before scaling keeps the offset at full size: at 4 cells a pixel, x = 40
            // lands at 10 + 40 / 4 = 20.
            painter.translate(kOffset, kOffset);
            painter.scale(1.0 / layout.cellsPerPixel, 1.0 / layout.cellsPerPixel);
            DrawDocumentMiniLines(document, &painter, 1, 0);
            painter.restore();
        }
    }
    if (document->GetVisor()) {
        const QRect frame = VisorFrame();
        if (!frame.isEmpty()) {
            // A one-pixel frame inside the rectangle, with a white one around
            // it so that it shows on any land.
            const QColor red(255, 0, 0);
            painter.setPen(QPen(Qt::white, 0));
            painter.setBrush(Qt::NoBrush);
            // A one-pixel pen makes drawRect cover one pixel more than the width. For a frame at x
            // = 10, 5 wide, white falls on 9 and 15 and red on 10 and 14.
            painter.drawRect(frame.adjusted(-1, -1, 0, 0));
            painter.fillRect(frame.x(), frame.y(), frame.width(), 1, red);
            painter.fillRect(frame.x(), frame.y() + frame.height() - 1, frame.width(), 1, red);
            painter.fillRect(frame.x(), frame.y(), 1, frame.height(), red);
            painter.fillRect(frame.x() + frame.width() - 1, frame.y(), 1, frame.height(), red);
        }
    }
}

void CSmallView::CentreAt(const QPoint& p) {
    const CGameMap* map = document->GetMap();
    if (!map)
        return;
    const QPoint inPicture = p - QPoint(kOffset, kOffset);
    document->CenterViewOn(layout.ColumnAt(inPicture.x()), layout.RowAt(inPicture.y()));
}

void CSmallView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // A point left of or above the picture must not round to column 0.
    if (p.x() < kOffset || p.y() < kOffset)
        return;
    CentreAt(p);
}

// Move events carry no single button, so the held buttons are tested instead.
void CSmallView::mouseMoveEvent(QMouseEvent* event) {
    // Dragging moves the view along; past the picture's edges it stays at
    // the nearest cell.
    if (event->buttons() & Qt::LeftButton)
        CentreAt(event->position().toPoint());
}

// The pane's size decides the scale, so a resize needs a new layout and picture.
void CSmallView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnInitialUpdate();
}
