// What the area calculator holds for a map: the bytes of its grid map and
// nodes, per cell of the grid and per passable cell, against one node per
// cell. A calculator is built for every dominion command and every check.
//
//   bench_measure_calc [--keep DIR] [FILE...]
//
// Without FILE, a map of 4096 x 4096 is made: open sea with one block of
// 51 000 land cells in the middle and 1000 cities spread over it (their
// villages and areas left to the commands), the mostly-sea map on which a
// node per cell costs the most. --keep DIR saves it there as sea-4096.qv2,
// so that the commands' peak memory can be taken with /usr/bin/time -v.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compute/AreaCalculator.h"
#include "files/MapFile.h"
#include "model/GameMap.h"
#include "model/MapParams.h"
#include "model/Messages.h"

namespace {

class QuietSink : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { last = text; }
    std::string last;
};

std::unique_ptr<CGameMap> MakeSeaMap() {
    const int size = 4096, cities = 1000;
    auto map = NewMap({.columns = size, .rows = size, .maxCities = cities, .maxVillages = 3 * cities});
    map->name = "Sea";
    map->hasName = true;
    for (int x = map->left + 1; x < map->right; ++x)
        for (int y = map->bottom + 1; y < map->top; ++y) map->CellAt(x, y).code = kSea;
    const int width = 255, height = 200;  // 51 000 land cells: every cell a city's or a village's
    const int x0 = -width / 2, y0 = -height / 2;
    for (int x = x0; x < x0 + width; ++x)
        for (int y = y0; y < y0 + height; ++y) map->CellAt(x, y).code = kLand;
    // 40 x 25 cities, 6 or 8 cells apart, off the block's edge.
    for (int i = 0; i < cities; ++i) {
        const int x = x0 + 4 + (i % 40) * 6, y = y0 + 4 + (i / 40) * 8;
        map->SetCellCode(x, y, kCity);
    }
    return map;
}

void Report(const char* name, CGameMap& map) {
    CAreaCalculator calc(&map);
    const size_t cells = calc.nodes.size();
    const size_t passable = static_cast<size_t>(map.CountPassable());
    const size_t bytes = calc.nodes.Bytes();
    const size_t perCellNodes = cells * sizeof(AreaNode);
    std::printf("| %s | %zu | %zu | %zu | %.1f | %.1f | %.1f | %.1f |\n", name, cells, passable,
                calc.nodes.StoredCount(), bytes / 1e6, static_cast<double>(bytes) / cells,
                passable ? static_cast<double>(bytes) / passable : 0.0, perCellNodes / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    std::string keep;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: %s [--keep DIR] [FILE...]\n", argv[0]);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    QuietSink sink;
    SetMessageSink(&sink);
    std::printf("| map | cells | passable | nodes | grid map and nodes (MB) | bytes per cell | bytes per passable cell "
                "| a node per cell (MB) |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    if (files.empty()) {
        auto map = MakeSeaMap();
        if (!keep.empty()) {
            const std::string path = keep + "/sea-4096.qv2";
            if (!SaveToFile(*map, path, 0)) {
                std::fprintf(stderr, "saving %s failed: %s", path.c_str(), sink.last.c_str());
                return 1;
            }
        }
        Report("sea-4096 (made)", *map);
    }
    for (const std::string& file : files) {
        auto map = LoadFromFile(file);
        if (!map) {
            std::fprintf(stderr, "%s: %s", file.c_str(), sink.last.c_str());
            return 1;
        }
        const char* name = std::strrchr(file.c_str(), '/');
        Report(name ? name + 1 : file.c_str(), *map);
    }
    return 0;
}
