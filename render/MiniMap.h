// The mini-map picture: one square per cell, scale pixels apart, coloured by
// terrain (physical view) or by owning city (political view), and the lines
// from every city to its villages. The pane that shows it is the editor's;
// the picture export draws the same picture.
#pragma once

#include "render/RenderDocument.h"

#include <QColor>

class CGameMap;
class QPainter;

// Pixels per cell for a pane of the given client size: as large as fits
// with a margin, never below 2.
int MiniMapScale(int clientWidth, int clientHeight, int columns, int rows);

// Side of a cell's square: the scale, less a one-pixel gap from 8 on.
int MiniSquareSize(int scale);

// Colour of the cell (x, y) of the stored grid; *dot tells whether it gets
// the white dot of a city or village (at scales of 3 and more).
QColor MiniCellColour(const RenderDocument& doc, int x, int y, bool* dot);

// Draws the cells with x0 <= x <= x1 and y0 <= y <= y1 that lie in the grid.
void DrawMiniCells(QPainter* dc, const RenderDocument& doc, int scale, int x0, int x1, int y0, int y1);

// Black background, then every cell of the grid, border ring included.
void DrawMiniMap(QPainter* dc, const RenderDocument& doc, int scale);

// A thin black line from every city's centre to each of its villages',
// shifted by `offset` pixels in both directions.
void DrawMiniLines(QPainter* dc, const CGameMap& map, int scale, int offset);
