/*
 * Exercises the images and colours that CTileSet hands out: tile pictures, the image list, terrain
 * and area colours, and the repeating land texture. Each test builds its own CTileSet, so no state
 * passes from one test to the next. Within a test SetTileset picks set 1, 2 or 3, and the pictures
 * and colours read afterwards must belong to the set chosen last. The helpers at the top compare
 * images by content and count see-through pixels along the edge of a 32 x 32 tile, which is how
 * the artwork's joining rules are measured.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderTestSupport.h"

namespace {

// QImage's comparison also looks at the pixel format, so both sides are brought to one format
// first. Two null images count as equal, hence the null check before the comparisons in the first
// test.
bool SameImage(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Only alpha 0 counts; a half transparent pixel would pass as opaque.
bool Transparent(const QImage& img, int x, int y) { return qAlpha(img.pixel(x, y)) == 0; }

// Pixels of the outermost line of one side: 'N', 'E', 'S' or 'W'; `from`
// and `to` select a stretch along it.
int TransparentOnSide(const QImage& img, char side, int from = 0, int to = 32) {
    // `to` is exclusive: 13 to 19 looks at the six pixels 13..18. The corner pixels belong to two
    // sides each.
    int n = 0;
    for (int i = from; i < to; ++i) {
        // One coordinate is fixed by the side and i runs along the other: 'E' with i = 5 reads
        // pixel (31, 5).
        const int x = side == 'E' ? 31 : side == 'W' ? 0 : i;
        const int y = side == 'S' ? 31 : side == 'N' ? 0 : i;
        n += Transparent(img, x, y);
    }
    return n;
}

}  // namespace

TEST(TileSet, StartsInWinterWithTheImageListLaidOut) {
    CTileSet tiles;
    EXPECT_EQ(tiles.GetTileset(), 1);
    // Two folder pictures, the no-land tile at 2, then codes 1..56 at index code + 2, so the last
    // one sits at 58.
    ASSERT_EQ(tiles.ImageList().size(), 59u);
    for (const QImage& img : tiles.ImageList()) {
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(32, 32));
    }
    EXPECT_TRUE(SameImage(tiles.ImageList()[2], tiles.TileIcon(kNoLand)));
    EXPECT_TRUE(SameImage(tiles.ImageList()[5], tiles.TileIcon(kLand)));
    EXPECT_FALSE(SameImage(tiles.ImageList()[0], tiles.ImageList()[1]));  // closed and open folder
    // 57 is one past the last code and -1 lies below the first; both get the no-land picture.
    EXPECT_TRUE(SameImage(tiles.TileIcon(57), tiles.TileIcon(kNoLand)));
    EXPECT_TRUE(SameImage(tiles.TileIcon(-1), tiles.TileIcon(kNoLand)));
}

TEST(TileSet, SwitchReplacesTheTilesInPlace) {
    CTileSet tiles;
    // Held by value, so that the switches below cannot change what is compared against.
    const std::vector<QImage> winter = tiles.ImageList();
    EXPECT_EQ(tiles.SetTileset(2), 1);
    // Choosing the set that is already active counts as success too.
    EXPECT_EQ(tiles.SetTileset(2), 1);
    EXPECT_EQ(tiles.GetTileset(), 2);
    const std::vector<QImage>& summer = tiles.ImageList();
    ASSERT_EQ(summer.size(), 59u);
    // The two folders and the no-land tile look the same in both sets; each code from 1 to 56 has
    // to differ.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameImage(summer[i], winter[i])) << i;
    for (int code = 1; code <= 56; ++code) {
        EXPECT_TRUE(SameImage(summer[code + 2], tiles.TileIcon(code))) << code;
        EXPECT_FALSE(SameImage(summer[code + 2], winter[code + 2])) << code;
    }
    // The numbers just outside 1..3 are refused with 0, and the refusal leaves set 2 active.
    EXPECT_EQ(tiles.SetTileset(0), 0);
    EXPECT_EQ(tiles.SetTileset(4), 0);
    EXPECT_EQ(tiles.GetTileset(), 2);
    EXPECT_EQ(tiles.SetTileset(1), 1);
    // Going back must restore the first pictures exactly, so a switch may leave no trace in the
    // list.
    for (int i = 0; i < 59; ++i) EXPECT_TRUE(SameImage(tiles.ImageList()[i], winter[i])) << i;
}

TEST(TileSet, TerrainAndAreaColours) {
    // The colours expected for one code under sets 1, 2 and 3, in that order.
    struct Case {
        int code;
        Rgb winter, summer, desert;
    };
    const Rgb mountain{55, 50, 30}, open{0, 255, 0}, swamp{192, 192, 255};
    const Rgb wl{216, 236, 248}, sl{128, 212, 88}, dl{255, 248, 192};
    // Codes without a colour of their own, such as 50 and 99, fall back to the land colour of the
    // set. The opened passes 45 and 46 differ from the closed pass 44, which has the mountain
    // colour.
    const Case cases[] = {
        {3, wl, sl, dl},   {0, wl, sl, dl},   {50, wl, sl, dl},  {1, wl, sl, dl},  {99, wl, sl, dl},
        {4, {255, 255, 192}, {255, 255, 192}, {255, 192, 192}},
        {13, {255, 255, 192}, {255, 255, 192}, {255, 192, 192}},
        {14, swamp, swamp, swamp},
        {24, {128, 255, 128}, {64, 255, 64}, {128, 255, 128}},
        {34, mountain, mountain, mountain}, {44, mountain, mountain, mountain},
        {47, mountain, mountain, mountain}, {45, open, open, open}, {46, open, open, open},
    };
    CTileSet tiles;
    for (const Case& c : cases) {
        tiles.SetTileset(1);
        EXPECT_EQ(RgbOf(tiles.TerrainColour(c.code)), c.winter) << c.code;
        tiles.SetTileset(2);
        EXPECT_EQ(RgbOf(tiles.TerrainColour(c.code)), c.summer) << c.code;
        tiles.SetTileset(3);
        EXPECT_EQ(RgbOf(tiles.TerrainColour(c.code)), c.desert) << c.code;
    }
    // Area colours need no object and do not depend on the tileset. Areas 1 and 17 share a colour,
    // being 16 apart, and a negative number still gets one.
    EXPECT_EQ(RgbOf(CTileSet::AreaColour(0)), Rgb(255, 255, 255));
    EXPECT_EQ(RgbOf(CTileSet::AreaColour(17)), Rgb(255, 192, 192));
    EXPECT_EQ(RgbOf(CTileSet::AreaColour(1)), Rgb(255, 192, 192));
    EXPECT_EQ(RgbOf(CTileSet::AreaColour(12)), Rgb(64, 64, 255));
    EXPECT_EQ(RgbOf(CTileSet::AreaColour(-1)), Rgb(64, 255, 255));
}

// The artwork's rules: a one-bit mask; the full tiles opaque; edge and shore
// tiles transparent along exactly the sides their offset names, so that
// neighbours of one terrain join; massif pieces open on their outer sides;
// passes open at the two corners between their massifs.
TEST(TileSet, TilesKeepTheirTransparencyRules) {
    // Sides that border another terrain, per offset 0..8 (offset 9: all).
    const char* sides[10] = {"", "NE", "NW", "SE", "SW", "N", "E", "W", "S", "NESW"};
    // Outside sides of the massif pieces 34..42.
    const char* massif[9] = {"", "NE", "NW", "SE", "SW", "N", "E", "W", "S"};
    CTileSet tiles;
    for (int set = 1; set <= 3; ++set) {
        tiles.SetTileset(set);
        // Code 0 is included here, so the one-bit mask holds for the no-land picture as well as
        // for the terrain.
        for (int code = 0; code <= 56; ++code) {
            const QImage& t = tiles.TileIcon(code);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    const int a = qAlpha(t.pixel(x, y));
                    ASSERT_TRUE(a == 0 || a == 255) << set << " " << code;
                }
        }
        for (int code : {0, 3, 4, 14, 24, 34, 48})
            for (char side : {'N', 'E', 'S', 'W'}) EXPECT_EQ(TransparentOnSide(tiles.TileIcon(code), side), 0) << code;
        // These stand free: more than half of the top line is open, while a point in the lower
        // middle is filled.
        for (int code : {1, 2, 47}) {
            EXPECT_GT(TransparentOnSide(tiles.TileIcon(code), 'N'), 16) << code;
            EXPECT_FALSE(Transparent(tiles.TileIcon(code), 16, 24)) << code;
        }
        // A named side must be open over all 32 pixels. Any other side is tested only in its
        // middle, because its ends may lie on a named side: with "NE", pixel (0, 0) belongs to W
        // but also to the open N line.
        auto checkSides = [&](int code, const std::string& named) {
            const QImage& t = tiles.TileIcon(code);
            for (char side : {'N', 'E', 'S', 'W'}) {
                if (named.find(side) != std::string::npos)
                    EXPECT_EQ(TransparentOnSide(t, side), 32) << "set " << set << " code " << code << " " << side;
                else
                    EXPECT_EQ(TransparentOnSide(t, side, 13, 19), 0) << "set " << set << " code " << code << " " << side;
            }
        };
        // Base 4 with offset 1 is code 5, open to the north and east; the three groups cover
        // 5..13, 15..23 and 25..33.
        for (int base : {4, 14, 24})
            for (int offset = 1; offset <= 9; ++offset) checkSides(base + offset, sides[offset]);
        // This group stops at offset 8, since 48 + 9 would be 57, past the last code.
        for (int offset = 1; offset <= 8; ++offset) checkSides(48 + offset, sides[offset]);
        for (int i = 0; i < 9; ++i) {
            const QImage& t = tiles.TileIcon(34 + i);
            for (char side : {'N', 'E', 'S', 'W'}) {
                const bool outside = std::string(massif[i]).find(side) != std::string::npos;
                // An outer side needs just one open pixel in its middle stretch, unlike the edge
                // tiles above, which must be open along the full line.
                EXPECT_EQ(TransparentOnSide(t, side, 13, 19) > 0, outside) << set << " " << 34 + i << " " << side;
            }
        }
        // Open at the top right and bottom left; code 44 below is the mirrored case.
        for (int code : {43}) {
            const QImage& t = tiles.TileIcon(code);
            EXPECT_TRUE(Transparent(t, 31, 0) && Transparent(t, 0, 31)) << code;
            EXPECT_FALSE(Transparent(t, 0, 0) || Transparent(t, 31, 31)) << code;
        }
        for (int code : {44}) {
            const QImage& t = tiles.TileIcon(code);
            EXPECT_TRUE(Transparent(t, 0, 0) && Transparent(t, 31, 31)) << code;
            EXPECT_FALSE(Transparent(t, 31, 0) || Transparent(t, 0, 31)) << code;
        }
        // An opened pass shows its track, corner to corner, where the closed one is rock.
        EXPECT_NE(tiles.TileIcon(45).pixel(16, 16), tiles.TileIcon(43).pixel(16, 16));
        EXPECT_NE(tiles.TileIcon(46).pixel(16, 16), tiles.TileIcon(44).pixel(16, 16));
    }
}

TEST(TileSet, TexturesHaveTheirSizesPalettesAndNoSeam) {
    struct Case {
        int set, size, maxColours;
    };
    CTileSet tiles;
    for (const Case& c : {Case{1, 197, 16}, Case{2, 200, 256}, Case{3, 197, 256}}) {
        tiles.SetTileset(c.set);
        const QImage& t = tiles.LandTexture();
        ASSERT_EQ(t.size(), QSize(c.size, c.size));
        EXPECT_GT(tiles.LandPalette().size(), 1);
        EXPECT_LE(tiles.LandPalette().size(), c.maxColours);
        // Where the texture repeats, neighbouring pixels differ no more than
        // they do anywhere inside it.
        auto diff = [&](int x1, int y1, int x2, int y2) {
            // The three channel differences are added up, so a pair scores from 0 to 765.
            const QRgb a = t.pixel(x1, y1), b = t.pixel(x2, y2);
            return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        };
        double inside = 0, seam = 0;
        for (int i = 0; i < c.size; ++i) {
            // Last column against first, and last row against first, as they meet when the texture
            // is laid side by side. Both sums cover 2 * size pairs, which makes them comparable.
            seam += diff(c.size - 1, i, 0, i) + diff(i, c.size - 1, i, 0);
            inside += diff(c.size / 2, i, c.size / 2 + 1, i) + diff(i, c.size / 2, i, c.size / 2 + 1);
        }
        // The 1 keeps the strict comparison true when both sums are 0.
        EXPECT_LT(seam, inside * 2 + 1) << c.set;
    }
}

TEST(TileSet, DeepCopySharesNoPixels) {
    CTileSet tiles;
    const CTileSet copy = tiles.DeepCopy();
    // An ordinary QImage copy shares its pixel buffer and would give the same address; constBits
    // reads that address without detaching.
    EXPECT_NE(copy.LandTexture().constBits(), tiles.LandTexture().constBits());
    EXPECT_NE(copy.TileIcon(24).constBits(), tiles.TileIcon(24).constBits());
    EXPECT_TRUE(SameImage(copy.TileIcon(24), tiles.TileIcon(24)));
    EXPECT_EQ(copy.GetTileset(), tiles.GetTileset());
}
