// The pictures of the current tileset (Winter 1, Summer 2, Desert 3) and what
// is derived from them: the tile of each cell code, the image list that the
// tool tree draws from, the land textures and the representative colours.
// The document owns one; the picture export works on a DeepCopy() of it so
// that its worker thread shares no image with the views.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>

#include <vector>

class CTileSet {
public:
    enum Tileset : int { kWinterSet = 1, kSummerSet = 2, kDesertSet = 3 };
    // Image list layout: the two folders, then the tile of code c at c + 2.
    enum { kClosedFolder = 0, kOpenFolder = 1, kFirstTile = 2, kImageCount = 59 };
    enum { kTileSize = 32, kCodeCount = 57 };

    CTileSet();  // Winter, all three textures loaded

    // Switches to tileset n (1..3); entries 3..58 of the image list are
    // replaced in place. 1 on success, 0 for any other n (nothing changes).
    int SetTileset(int n);
    int GetTileset() const { return current; }

    // The tile of a cell code, 32 x 32 with a one-bit mask; a code outside
    // 0..56 gets the No Land tile, as every query treats it as no terrain.
    const QImage& TileIcon(int code) const;
    const std::vector<QImage>& ImageList() const { return imageList; }

    // Texture of the current tileset, ready to draw, and its colour table.
    const QImage& LandTexture() const { return textures[current - 1]; }
    const QList<QRgb>& LandPalette() const { return palettes[current - 1]; }

    QColor TerrainColour(int code) const;
    static QColor AreaColour(int index);

    // A copy whose pictures share no pixel data with this one.
    CTileSet DeepCopy() const;

private:
    void LoadTiles(int n);

    QImage tiles[kCodeCount];
    std::vector<QImage> imageList;
    QImage textures[3];
    QList<QRgb> palettes[3];
    int current = kWinterSet;
};
