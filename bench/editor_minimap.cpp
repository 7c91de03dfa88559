// The editor's mini-map pane on a 1000 x 1000 map: the fitted layout's
// whole picture as the pane rebuilds it (on every resize and reinitialising
// change), for a pane of the default size and a large one.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <memory>

#include "model/GameMap.h"
#include "model/MapParams.h"
#include "render/RenderDocument.h"
#include "render/TileSet.h"
#include "ui/MiniMapFit.h"

namespace {

// Forest and sea stripes, mountains and 200 cities with a few owned cells.
std::unique_ptr<CGameMap> PatternMap(int n) {
    auto m = NewMap({.columns = n, .rows = n, .maxCities = 1000, .maxVillages = 3000});
    for (int x = m->left + 1; x < m->right; ++x)
        for (int y = m->bottom + 1; y < m->top; ++y) {
            const int k = (x * 7 + y * 13) & 31;
            MapCell& c = m->CellAt(x, y);
            if (k < 4) c.code = kForest;
            else if (k < 6) c.code = kSea;
            else if (k < 7) c.code = kMountain;
        }
    for (int i = 0; i < 200; ++i) {
        const int x = m->left + 3 + (i * 37) % (n - 6), y = m->bottom + 3 + (i * 53) % (n - 6);
        if (m->SetCellCode(x, y, kCity) != 1) continue;
        m->SelectObject(x, y);
        m->AssignCell(x + 1, y);
    }
    m->ColourCities();
    return m;
}

// Pane sizes: the default left column (200 x 160) and a pane of 1100 x 1100
// (one pixel per cell).
void BM_FittedMiniMapRebuild(benchmark::State& state) {
    auto map = PatternMap(1000);
    CTileSet tiles;
    RenderDocument doc{map.get(), &tiles, int(state.range(1)), 0};
    const int pane = int(state.range(0));
    const MiniMapLayout layout = FitMiniMap(pane, pane == 200 ? 160 : pane, 1000, 1000);
    for (auto _ : state) benchmark::DoNotOptimize(BuildMiniMapPicture(doc, layout));
    state.SetLabel(std::to_string(layout.cellsPerPixel) + " cells per pixel, " +
                   std::to_string(layout.picture.width()) + " x " +
                   std::to_string(layout.picture.height()) +
                   (state.range(1) ? ", political" : ", physical"));
}
BENCHMARK(BM_FittedMiniMapRebuild)
    ->Args({200, 0})
    ->Args({200, 1})
    ->Args({1100, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
