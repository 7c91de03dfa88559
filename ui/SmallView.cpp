#include "ui/SmallView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "model/GameMap.h"
#include "ui/QVN2EditDoc.h"
#include "render/MiniMap.h"
#include "ui/RenderBridge.h"

CSmallView::CSmallView(CQVN2EditDoc* doc, QWidget* parent) : QWidget(parent), document(doc) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(20, 20);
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
    scale = ScaleFor(width(), height(), map->columns, map->rows);
    picture = QImage(map->columns * scale, map->rows * scale, QImage::Format_RGB32);
    if (!picture.isNull()) {
        QPainter painter(&picture);
        DrawDocumentMiniMap(document, &painter, scale);
    }
    update();
}

void CSmallView::OnUpdate(IDocView*, int hint) {
    CGameMap* map = document->GetMap();
    if (!map)
        return;
    // In the political view an edit can recolour cities anywhere.
    if (HintReinitialises(hint) || hint == kHintMapChanged || document->IsPoliticalView() ||
        picture.isNull() ||
        picture.width() != map->columns * scale || picture.height() != map->rows * scale) {
        OnInitialUpdate();
        return;
    }
    // Every other change touches only the cells around the last edit.
    {
        QPainter painter(&picture);
        DrawDocumentMiniCells(document, &painter, scale, map->lastEditX - 3, map->lastEditX + 3,
                              map->lastEditY - 3, map->lastEditY + 3);
    }
    update();
}

void CSmallView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    CGameMap* map = document->GetMap();
    if (!map || picture.isNull())
        return;
    painter.drawImage(kOffset, kOffset, picture);
    if (document->GetLines())
        DrawDocumentMiniLines(document, &painter, scale, kOffset);
    if (document->GetVisor()) {
        const QRect cells = QRect(0, 0, map->columns, map->rows)
                                .intersected(QRect(document->viewOriginCol, document->viewOriginRow,
                                                   document->viewCols, document->viewRows));
        if (!cells.isEmpty()) {
            const QRect frame(kOffset + cells.x() * scale, kOffset + cells.y() * scale,
                              cells.width() * scale, cells.height() * scale);
            // A one-pixel frame inside the rectangle.
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::NoBrush);
            const QColor red(255, 0, 0);
            painter.fillRect(frame.x(), frame.y(), frame.width(), 1, red);
            painter.fillRect(frame.x(), frame.y() + frame.height() - 1, frame.width(), 1, red);
            painter.fillRect(frame.x(), frame.y(), 1, frame.height(), red);
            painter.fillRect(frame.x() + frame.width() - 1, frame.y(), 1, frame.height(), red);
        }
    }
}

void CSmallView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // A point left of or above the picture must not round to column 0.
    if (p.x() < kOffset || p.y() < kOffset)
        return;
    document->CenterViewOn((p.x() - kOffset) / scale, (p.y() - kOffset) / scale);
}

void CSmallView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    OnInitialUpdate();
}
