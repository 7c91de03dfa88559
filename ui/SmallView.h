// The mini-map pane: the whole map fitted to the pane (squares of `scale`
// pixels per cell, or several cells per pixel for large maps), in the
// physical or the political view, with the visor (the part the map view
// shows) and optional city-village lines. A click or a drag centres the map
// view there.
#pragma once

#include <QImage>
#include <QWidget>

#include "ui/DocView.h"
#include "ui/MiniMapFit.h"

class CQVN2EditDoc;

class CSmallView : public QWidget, public IDocView {
    Q_OBJECT
public:
    static constexpr int kOffset = 10;

    explicit CSmallView(CQVN2EditDoc* document, QWidget* parent = nullptr);
    ~CSmallView() override;

    void OnInitialUpdate() override;
    void OnUpdate(IDocView* sender, int hint) override;

    int Scale() const { return layout.scale; }
    const MiniMapLayout& Layout() const { return layout; }
    // The visor's frame in pane pixels (empty without a map).
    QRect VisorFrame() const;
    const QImage& Picture() const { return picture; }
    // Scale for a client area of cw x ch pixels: at least 2.
    static int ScaleFor(int cw, int ch, int columns, int rows);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CQVN2EditDoc* document;
    QImage picture;
    MiniMapLayout layout;
    void CentreAt(const QPoint& p);
};
