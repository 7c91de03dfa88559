// Painting costs: a visible window of the full-size map must cost the same
// on a huge map as on a small one (only the cells under the window are
// visited), and the mini-map of a huge map must rebuild quickly.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>

#include "model/GameMap.h"
#include "model/MapParams.h"
#include "render/MapPainter.h"
#include "render/MiniMap.h"
#include "render/RenderDocument.h"
#include "render/TileSet.h"

namespace {

// A map with a bit of everything: forest and sea stripes, mountains, cities
// with a few owned cells, so that every pen, tile and mark is drawn.
std::unique_ptr<CGameMap> PatternMap(int columns, int rows) {
    auto m = NewMap({.columns = columns, .rows = rows, .maxCities = 1000, .maxVillages = 3000});
    for (int x = m->left + 1; x < m->right; ++x)
        for (int y = m->bottom + 1; y < m->top; ++y) {
            const int k = (x * 7 + y * 13) & 31;
            MapCell& c = m->CellAt(x, y);
            if (k < 4) c.code = kForest;
            else if (k < 6) c.code = kSea;
            else if (k < 7) c.code = kMountain;
            else if (k < 8) c.code = kDesert + 9;
        }
    for (int i = 0; i < 200; ++i) {
        const int x = m->left + 3 + (i * 37) % (columns - 6), y = m->bottom + 3 + (i * 53) % (rows - 6);
        if (m->SetCellCode(x, y, kCity) != 1) continue;
        m->SelectObject(x, y);
        m->AssignCell(x + 1, y);
        m->AssignCell(x, y + 1);
    }
    m->ColourCities();
    return m;
}

struct Fixture {
    std::unique_ptr<CGameMap> map;
    CTileSet tiles;
    RenderDocument doc;
    explicit Fixture(int n) : map(PatternMap(n == 0 ? 60 : n, n == 0 ? 40 : n)), doc{map.get(), &tiles, 0, 0} {}
};

// A 1980 x 1320 window (60 x 40 cells) at the middle of the map; argument 0
// is the default 60 x 40 map, whose whole picture that is.
void BM_PaintWindow(benchmark::State& state) {
    Fixture f(int(state.range(0)));
    const int w = 1980, h = 1320;
    const int a = std::max(0, (f.map->columns * 33 - w) / 2), b = std::max(0, (f.map->rows * 33 - h) / 2);
    f.map->SelectObject(f.map->cities[1].x, f.map->cities[1].y);
    QImage target(w, h, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        PaintMap(f.doc, &p, a, b, w, h, int(state.range(1)));
    }
    state.SetLabel(std::to_string(f.map->columns) + " x " + std::to_string(f.map->rows) + " map, mode " +
                   std::to_string(state.range(1)));
}
BENCHMARK(BM_PaintWindow)->Args({0, 1})->Args({1000, 1})->Args({0, 4})->Args({1000, 4})->Unit(benchmark::kMillisecond);

// The whole mini-map of a 1000 x 1000 map, as the pane rebuilds it.
void BM_MiniMapRebuild(benchmark::State& state) {
    Fixture f(1000);
    f.doc.politicalView = int(state.range(1));
    const int scale = int(state.range(0));
    QImage target(f.map->columns * scale, f.map->rows * scale, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        DrawMiniMap(&p, f.doc, scale);
    }
    state.SetLabel(std::string(state.range(1) ? "political" : "physical") + ", scale " + std::to_string(scale));
}
BENCHMARK(BM_MiniMapRebuild)->Args({2, 0})->Args({2, 1})->Args({3, 0})->Args({8, 0})->Unit(benchmark::kMillisecond);

// The redraw after one edit: the 7 x 7 cells around it.
void BM_MiniMapEdit(benchmark::State& state) {
    Fixture f(1000);
    QImage target(f.map->columns * 2, f.map->rows * 2, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        DrawMiniCells(&p, f.doc, 2, -3, 3, -3, 3);
    }
}
BENCHMARK(BM_MiniMapEdit)->Unit(benchmark::kMicrosecond);

}  // namespace
