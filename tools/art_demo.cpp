// qvn2artdemo: paints a small sample map that shows every kind of tile next
// to its neighbours, in each tileset, to look at the artwork in place.
//
//   qvn2artdemo OUTPREFIX
//
// writes OUTPREFIX-winter.png, -summer.png, -desert.png (full size) and
// OUTPREFIX-mini.png (the mini-map at scale 6).
#include <cmath>
#include <cstdio>
#include <string>

#include "model/GameMap.h"
#include "render/Export.h"
#include "render/TileSet.h"

namespace {

void Blob(CGameMap& m, int cx, int cy, double r, int code) {
    for (int x = cx - int(r) - 1; x <= cx + int(r) + 1; ++x)
        for (int y = cy - int(r) - 1; y <= cy + int(r) + 1; ++y)
            if (std::hypot(x - cx, (y - cy) * 1.2) <= r) m.SetCellCode(x, y, code);
}

void Massif(CGameMap& m, int kind, int x, int y) {
    if (m.CanApplyTool(kind, x, y)) m.ApplyTool(kind, x, y);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvn2artdemo OUTPREFIX\n");
        return 2;
    }
    CGameMap m(30, 20, -15, -10, 4, 12, 3, 21, 10);
    m.name = "Artwork";
    Blob(m, -10, 5, 3.5, kSea);     // a bay in the north-west
    Blob(m, -6, -5, 2.6, kForest);
    Blob(m, -1, -6, 1.2, kForest);
    Blob(m, 9, 5, 2.6, kSwamp);
    Blob(m, 9, -5, 3.0, kDesert);
    m.SetCellCode(3, -8, kForest);  // single patches
    m.SetCellCode(-12, -7, kDesert);
    m.SetCellCode(12, 0, kSwamp);
    Massif(m, 5, -3, 6);  // 3 x 3
    Massif(m, 2, -1, 4);  // 2 x 2 on its south-east corner: a pass
    Massif(m, 3, 1, 1);   // 3 x 2 on the south-west corner of that: the other pass
    Massif(m, 4, 2, -3);  // 2 x 3
    Massif(m, 1, 6, 8);
    Massif(m, 1, -13, -2);
    for (int x = m.left + 1; x < m.right; ++x)
        for (int y = m.bottom + 1; y < m.top; ++y)
            if (m.CanApplyTool(6, x, y)) m.ApplyTool(6, x, y);
    m.SetCellCode(-4, 0, kCity);
    m.SetCellCode(-8, -1, kVillage);
    m.SetCellCode(-3, -3, kVillage);
    m.SetCellCode(5, -1, kCity);
    m.SetCellCode(7, 2, kVillage);
    // Dominions: each city takes a few cells and its villages, each village a few.
    auto own = [&](int ox, int oy, int r) {
        m.SelectObject(ox, oy);
        for (int x = ox - r; x <= ox + r; ++x)
            for (int y = oy - r; y <= oy + r; ++y)
                if (!m.IsCity(x, y)) m.AssignCell(x, y);
    };
    own(-4, 0, 1);
    m.SelectObject(-4, 0);
    m.AssignCell(-8, -1);
    m.AssignCell(-3, -3);
    own(-8, -1, 1);
    own(-3, -3, 1);
    own(5, -1, 1);
    m.SelectObject(5, -1);
    m.AssignCell(7, 2);
    own(7, 2, 1);
    m.SelectObject(-4, 0);

    CTileSet tiles;
    const std::string prefix = argv[1];
    const char* names[3] = {"winter", "summer", "desert"};
    int ok = 1;
    for (int set = 1; set <= 3; ++set) {
        tiles.SetTileset(set);
        RenderDocument doc{&m, &tiles, 0, 1, {}};
        ExportOptions full{prefix + "-" + names[set - 1] + ".png", 0, 6, 0};
        ok &= CExportJob(doc, full).Run().ok;
    }
    tiles.SetTileset(2);
    m.ColourCities();
    RenderDocument doc{&m, &tiles, 0, 1, {}};
    ok &= CExportJob(doc, ExportOptions{prefix + "-mini.png", 1, 6, 1}).Run().ok;
    doc.politicalView = 1;
    ok &= CExportJob(doc, ExportOptions{prefix + "-political.png", 1, 6, 1}).Run().ok;
    ok &= CExportJob(doc, ExportOptions{prefix + "-framed.png", 0, 6, 1}).Run().ok;
    return ok ? 0 : 1;
}
