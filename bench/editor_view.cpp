// Repainting the editor's map view at each zoom: the cost must follow what
// the window shows, not the map's size (a 60 x 40 map against a 1000 x 1000
// one, the view in the middle of the map, a 1200 x 800 viewport).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>

#include "model/GameMap.h"
#include "model/MapParams.h"
#include "ui/QVN2EditDoc.h"
#include "ui/QVN2EditView.h"

namespace {

// The low five bits of a mix of x and y choose the cell, so the pattern is fixed and needs no
// random numbers. For x = 1, y = 1 the sum is 20, and the cell stays as NewMap left it; for x = 0,
// y = 0 it is 0, forest. Negative coordinates also land in 0..31: x = -1, y = 0 gives 25.
std::unique_ptr<CGameMap> PatternMap(int columns, int rows) {
    auto m = NewMap({.columns = columns, .rows = rows, .maxCities = 1000, .maxVillages = 3000});
    for (int x = m->left + 1; x < m->right; ++x)
        for (int y = m->bottom + 1; y < m->top; ++y) {
            const int k = (x * 7 + y * 13) & 31;
            MapCell& c = m->CellAt(x, y);
            if (k < 4) c.code = kForest;
            else if (k < 6) c.code = kSea;
        }
    for (int i = 0; i < 200; ++i) {
        const int x = m->left + 3 + (i * 37) % (columns - 6);
        const int y = m->bottom + 3 + (i * 53) % (rows - 6);
        // The result is ignored, so a refused cell only means fewer than 200 cities.
        m->SetCellCode(x, y, kCity);
    }
    return m;
}

void BM_RepaintView(benchmark::State& state) {
    const int n = int(state.range(0));
    const int size = int(state.range(1));
    CQVN2EditDoc doc;
    // An argument of 0 stands for the small oblong map; other values are the side of a square one.
    doc.ReplaceMap(n == 0 ? PatternMap(60, 40) : PatternMap(n, n));
    CQVN2EditView view(&doc, nullptr);
    view.resize(1200, 800);
    doc.InitialUpdateAllViews();
    view.SetZoom(size, QPoint(0, 0));
    doc.CenterViewOn(doc.GetMap()->columns / 2, doc.GetMap()->rows / 2);
    // Made once outside the loop, so its allocation is not timed.
    QImage target(view.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) view.viewport()->render(&target);
    state.SetLabel((n == 0 ? std::string("60 x 40") : std::to_string(n) + " x " + std::to_string(n)) +
                   " map, zoom " + std::to_string(size) + ", " +
                   std::to_string(view.VisibleColumns()) + " x " +
                   std::to_string(view.VisibleRows()) + " cells shown");
}
BENCHMARK(BM_RepaintView)
    ->ArgsProduct({{0, 1000}, {-2, 2, 6, 16, 22, 33, 66}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
