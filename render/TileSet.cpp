/*
 * Cuts the artwork of one tileset into a tile per cell code and keeps the same pictures a second
 * time in an image list, so the two must change together. The constructor loads the first set and
 * all three textures; SetTileset then reloads tiles only, while the texture getters and terrain
 * colours follow `current`. Tile 0 comes from its own picture and belongs to no set, which is why
 * the reload loops start at 1.
 */
#include "render/TileSet.h"

#include "model/GameMap.h"

namespace {

const char* const kSetNames[3] = {"winter", "summer", "desert"};

// Pictures are kept in the format the painter draws fastest; the mask stays
// one-bit since the artwork's alpha is 0 or 255.
QImage Drawable(const QImage& img) { return img.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The sheet holds eight tiles a row with code 1 at the top left: code 10 gives column 1, row 1, so
// the square at (32, 32). A null sheet gives a null tile.
QImage LoadSheetTile(const QImage& sheet, int code) {
    const int t = CTileSet::kTileSize;
    if (sheet.isNull()) return QImage();
    return Drawable(sheet.copy(((code - 1) % 8) * t, ((code - 1) / 8) * t, t, t));
}

}  // namespace

CTileSet::CTileSet() {
    const QImage folders(":/qvn2/tiles/folders.png");
    imageList.reserve(kImageCount);
    imageList.push_back(Drawable(folders.copy(0, 0, kTileSize, kTileSize)));
    imageList.push_back(Drawable(folders.copy(kTileSize, 0, kTileSize, kTileSize)));
    tiles[0] = Drawable(QImage(":/qvn2/tiles/noland.png"));
    LoadTiles(kWinterSet);
    // Needs tiles[] filled by the lines above; the codes land at list entries 2 to 58, right after
    // the folders.
    for (int code = 0; code < kCodeCount; ++code) imageList.push_back(tiles[code]);
    for (int n = 0; n < 3; ++n) {
        // A texture of up to 256 colours keeps its colour table as its palette.
        const QImage raw(QString(":/qvn2/textures/%1.png").arg(kSetNames[n]));
        // For a texture in another format the palette stays empty.
        if (raw.format() == QImage::Format_Indexed8 || raw.format() == QImage::Format_Mono)
            palettes[n] = raw.colorTable();
        textures[n] = raw.isNull() ? QImage() : raw.convertToFormat(QImage::Format_RGB32);
    }
    current = kWinterSet;
}

void CTileSet::LoadTiles(int n) {
    const QImage sheet(QString(":/qvn2/tiles/%1.png").arg(kSetNames[n - 1]));
    for (int code = 1; code < kCodeCount; ++code) tiles[code] = LoadSheetTile(sheet, code);
}

int CTileSet::SetTileset(int n) {
    if (n < kWinterSet || n > kDesertSet) return 0;
    if (n == current) return 1;
    LoadTiles(n);
    // Replaced in place: whoever holds an index into the list keeps it.
    for (int code = 1; code < kCodeCount; ++code) imageList[kFirstTile + code] = tiles[code];
    current = n;
    return 1;
}

const QImage& CTileSet::TileIcon(int code) const {
    if (code < 0 || code >= kCodeCount) return tiles[0];
    return tiles[code];
}

QColor CTileSet::TerrainColour(int code) const {
    switch (TerrainClass(code)) {
    case ::kDesert:
        return current == kDesertSet ? QColor(255, 192, 192) : QColor(255, 255, 192);
    case ::kSwamp:
        return QColor(192, 192, 255);
    case ::kForest:
        return current == kSummerSet ? QColor(64, 255, 64) : QColor(128, 255, 128);
    case ::kMountain:
        if (IsOpenPass(code)) return QColor(0, 255, 0);
        return QColor(55, 50, 30);
    default:  // No Land, Land and its objects, sea, unknown codes: the land colour
        if (current == kSummerSet) return QColor(128, 212, 88);
        if (current == kDesertSet) return QColor(255, 248, 192);
        return QColor(216, 236, 248);
    }
}

QColor CTileSet::AreaColour(int index) {
    static const int kColours[16][3] = {
        {255, 255, 255}, {255, 192, 192}, {192, 255, 192}, {192, 192, 255},
        {255, 128, 128}, {128, 255, 128}, {128, 128, 255}, {255, 255, 128},
        {255, 128, 255}, {128, 255, 255}, {255, 64, 64},   {64, 255, 64},
        {64, 64, 255},   {255, 255, 64},  {255, 64, 255},  {64, 255, 255},
    };
    // The mask wraps the index round the sixteen colours: 17 gives entry 1, and -1 gives entry 15.
    const int* c = kColours[index & 15];
    return QColor(c[0], c[1], c[2]);
}

CTileSet CTileSet::DeepCopy() const {
    CTileSet copy(*this);
    // Copies of a QImage share pixels until one is changed, so copy() is what detaches each
    // picture here.
    for (QImage& img : copy.tiles) img = img.copy();
    for (QImage& img : copy.imageList) img = img.copy();
    for (QImage& img : copy.textures) img = img.copy();
    return copy;
}
