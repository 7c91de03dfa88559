// The cells a straight stroke crosses between two cells, so that a fast
// drag of the brush leaves no gaps: every step moves to a side or corner
// neighbour.
#pragma once

#include <QPoint>

#include <cstdlib>
#include <vector>

// From `from` (left out) to `to` (included).
inline std::vector<QPoint> CellLine(QPoint from, QPoint to) {
    std::vector<QPoint> cells;
    const int dx = std::abs(to.x() - from.x()), dy = -std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
    int error = dx + dy;
    QPoint p = from;
    while (p != to) {
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.rx() += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.ry() += sy;
        }
        cells.push_back(p);
    }
    return cells;
}
