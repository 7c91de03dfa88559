// The large scrolling pane: the map at full size (33 pixels a cell) or
// zoomed (1 to 66 pixels a cell), where
// clicks edit by the tool chosen in the tool tree, the right button shows a
// cell's or object's properties, a drag moves the selected object and the
// arrow keys nudge it.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPixmap>

#include <functional>

#include "ui/DocView.h"

class CQVN2EditDoc;
class QPainter;
class QPrinter;

// A scroll distance rounded to whole cells: positive distances to the
// nearest cell (a remainder of 16 rounds down), negative ones toward zero.
int RoundScrollDistance(int distance);
// The same for cells of `cell` pixels (a remainder above half rounds up).
int RoundScrollDistance(int distance, int cell);

class CQVN2EditView : public QAbstractScrollArea, public IDocView {
    Q_OBJECT
public:
    static constexpr int kCell = 33;

    explicit CQVN2EditView(CQVN2EditDoc* document, QWidget* parent = nullptr);
    ~CQVN2EditView() override;

    void OnInitialUpdate() override;
    void OnUpdate(IDocView* sender, int hint) override;

    // Scrolls by (dx, dy) pixels after rounding each to whole cells; stores
    // the new origin in the document and tells the other views. Answers
    // whether the view moved.
    bool OnScrollBy(int dx, int dy);
    QPoint ScrollPosition() const;

    // The cell under a viewport point (no range test).
    void CellAt(const QPoint& point, int* x, int* y) const;
    // The viewport point at the centre of cell (x, y).
    QPoint CellCentre(int x, int y) const;

    // The whole map on one page, scaled to fit with its proportions.
    void Print(QPrinter* printer);
    void OnFilePrint();
    void OnFilePrintPreview();
    // Gives the printer that printing uses (the application's, made on
    // first use); without one each print makes its own.
    void SetPrinterSource(std::function<QPrinter*()> source) { printerSource = std::move(source); }

    // Zoom: a cell's side in pixels (kCell is the full size). The cell under
    // anchor (a viewport point) stays under it.
    int CellSize() const { return cell; }
    void SetCellSize(int size, const QPoint& anchor);
    // Below one pixel a cell: several cells a pixel (1 otherwise).
    int CellsPerPixel() const { return perPixel; }
    // The zoom as one number: pixels a cell, or minus the cells a pixel.
    int ZoomLevel() const { return perPixel > 1 ? -perPixel : cell; }
    void SetZoom(int level, const QPoint& anchor);
    void ZoomIn();
    void ZoomOut();
    void ZoomActual();
    void ZoomToFit();
    // The map's top-left corner, or (end) its bottom-right one.
    void GoToCorner(bool end);

    bool IsDragging() const { return dragging; }
    bool IsStroking() const { return stroking; }
    int VisibleColumns() const { return visibleColumns; }
    int VisibleRows() const { return visibleRows; }
    QSize BitmapSize() const { return QSize(bitmapWidth, bitmapHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetScrollSizes(int cw, int ch);
    void ScrollToPosition(int sx, int sy);
    void FitBitmap(int cw, int ch);
    void OnRightClick(const QPoint& point);
    bool BuildDragImages();
    void EndDrag();
    void RefreshStatusBar();
    void PaintSelection(QPainter* painter);
    void PaintDragImage(QPainter* painter);
    void PaintZoomed(QPainter* painter, const QRect& target);
    void Relayout();
    QPoint ViewCentre() const;
    bool Editable() const;
    // A terrain brush paints every cell the pointer crosses while the
    // button is down; the stroke is one step.
    bool StartsStroke() const;
    void ContinueStroke(const QPoint& point);
    void EndStroke();

    CQVN2EditDoc* document;
    std::function<QPrinter*()> printerSource;

    int hotSpotX = 0;
    int hotSpotY = 0;
    bool dragging = false;
    int visibleColumns = 0;
    int visibleRows = 0;
    QImage bitmap;  // off-screen picture; only grows
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    QPixmap dragImages[2];  // 0: refused (over the checkerboard), 1: the tile
    int dragImage = -1;     // the image shown, -1 none
    QPoint dragPoint;       // where the pointer is during a drag
    QPoint acceptedScroll;  // scroll position after the last whole-cell scroll
    bool settingScroll = false;
    bool stroking = false;
    QPoint strokeCell;  // the last cell the stroke painted, in map coordinates
    int strokeBrush = 0;
    int cell = kCell;   // the zoom: pixels per cell side
    int perPixel = 1;   // cells per pixel side (then cell is 1)
    // Cells to pixels (rounding down, or up for a whole extent) and back.
    int Px(int cells) const { return perPixel > 1 ? cells / perPixel : cells * cell; }
    int PxCeil(int cells) const {
        return perPixel > 1 ? (cells + perPixel - 1) / perPixel : cells * cell;
    }
    int Cells(int pixels) const { return perPixel > 1 ? pixels * perPixel : pixels / cell; }
    QImage zoomBitmap;  // the visible tiles at full size, before scaling

signals:
    void zoomChanged(int cellSize);
    // An edit or a selection changed what the status bar counts.
    void statusChanged();
    // A click did nothing, and why.
    void refused(const QString& why);
    // The pointer is over map cell (x, y), or it left the map.
    void pointerOverCell(int x, int y);
    void pointerLeft();
};
