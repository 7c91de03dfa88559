// qvn2tiles: draws the editor's artwork into res/.
//
//   qvn2tiles RESDIR
//
// writes RESDIR/tiles/noland.png (the No Land tile, shared by every tileset),
// RESDIR/tiles/{winter,summer,desert}.png (sheets of the tiles of codes 1..56,
// eight to a row, code c at column (c - 1) % 8, row (c - 1) / 8),
// RESDIR/tiles/folders.png (closed and open folder, side by side) and
// RESDIR/textures/{winter,summer,desert}.png (the land textures).
//
// Everything is procedural and deterministic. Tiles are 32 x 32, at most 256
// colours with a one-bit mask; the textures are 16 (Winter) or 256 colours.
// All patterns that meet at a tile side are periodic with the tile size, so
// that two tiles of one terrain side by side join; the land textures are
// periodic with their own size, so that they repeat over the map without a
// seam.
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <functional>
#include <vector>

namespace {

// Paints tiles and textures pixel by pixel in floating-point colour, then reduces them to indexed
// PNGs. For each season main saves the land texture, reads it back, lets TileForCode choose a
// painter for each code, collects the tiles on a sheet with Blit and hands that to SaveIndexed.
// Painters combine three things: noise built on Hash, an EdgeField that says how far a point lies
// inside the terrain, and a Canvas that holds colours and a mask. Randomness comes from
// coordinates and fixed seeds, not from a running generator, so the order in which tiles are
// painted does not change them. Preview and Zoom work on pictures that already exist.
constexpr int kTile = 32;
constexpr double kPi = 3.14159265358979323846;

// The values index the name, size and colour tables in main, so their order has to match those
// tables.
enum Season { kWinter = 0, kSummer = 1, kDesertSet = 2 };

// Channels are on the 0..255 scale but may leave it while colours are worked out; Canvas::ToImage
// rounds and clamps them.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb C(int r, int g, int b) { return Rgb{double(r), double(g), double(b)}; }
// Clamps t, so callers can stretch noise with terms such as n * 1.6 - 0.3 without running past
// either colour.
Rgb Mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
// Does not clamp: 250 * 1.1 gives 275 and becomes 255 when the canvas is turned into an image.
Rgb Mul(Rgb a, double f) { return Rgb{a.r * f, a.g * f, a.b * f}; }
// Picks along a ramp of colours, t in 0..1.
Rgb Ramp(std::initializer_list<Rgb> stops, double t) {
    std::vector<Rgb> s(stops);
    // Needs at least two stops. With three, t = 0.75 becomes 1.5: segment 1, halfway between the
    // second and third colour.
    t = std::clamp(t, 0.0, 1.0) * double(s.size() - 1);
    // At t = 1 the product equals the last index; the cap keeps i on the last segment, where Mix
    // then returns the last stop.
    int i = std::min(int(t), int(s.size()) - 2);
    return Mix(s[i], s[i + 1], t - i);
}

// ---- Noise ---------------------------------------------------------------

uint32_t Hash(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, and negative coordinates convert to large values,
    // so equal arguments give equal hashes on any platform.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Uses 24 bits over 2^24, so the result reaches 0 but never 1; int(Rand01(...) * 3) is therefore
// 0, 1 or 2.
double Rand01(int x, int y, int seed) { return (Hash(x, y, seed) & 0xffffff) / double(0x1000000); }
// Runs from 0 to 1 with zero slope at both ends (0.25 gives 0.156), so the interpolated noise
// shows no creases along the lattice lines.
double Smooth(double t) { return t * t * (3 - 2 * t); }
// The % of a negative number is negative or zero in C++; the second step brings it into 0..n-1, so
// Wrap(-1, 32) is 31.
int Wrap(int v, int n) { return ((v % n) + n) % n; }

// Value noise in 0..1 with `cells` lattice cells over `period` pixels in both
// directions, hence periodic with `period`.
double PNoise(double x, double y, int cells, double period, int seed) {
    // Pixels become lattice units: with 4 cells over 32 pixels, x = 20 lies at 2.5, halfway
    // between lattice points 2 and 3.
    double fx = x / period * cells, fy = y / period * cells;
    // floor rather than a cast, so that points left of or above 0 get the lattice point below them
    // and a fraction in 0..1.
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    double tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    // Wrapping the lattice index makes the noise periodic: point `cells` takes the value of point
    // 0.
    auto v = [&](int a, int b) { return Rand01(Wrap(a, cells), Wrap(b, cells), seed); };
    double a = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * tx;
    double b = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}
// Sums octaves of noise, each with twice the cells and half the weight of the one before. Doubling
// keeps a whole number of cells in the period, so the sum still repeats.
double Fbm(double x, double y, int cells, double period, int octaves, int seed) {
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += PNoise(x, y, cells << o, period, seed + 31 * o) * amp;
        norm += amp;
        amp *= 0.5;
    }
    // Dividing by the total weight, 1.75 for three octaves, keeps the result in 0..1 whatever the
    // octave count, so thresholds can be read as parts of that range.
    return sum / norm;
}
// ---- Tile canvas -----------------------------------------------------------

class Canvas {
public:
    // Starts fully transparent; a pixel becomes opaque when Set paints it.
    Canvas(int w = kTile, int h = kTile) : w_(w), h_(h), px_(w * h), set_(w * h, 0) {}
    int W() const { return w_; }
    int H() const { return h_; }
    bool In(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    // Points outside the canvas are dropped, so painters may draw trees, stones and shadows that
    // hang over a side without clipping them first.
    void Set(int x, int y, Rgb c) {
        if (!In(x, y)) return;
        px_[y * w_ + x] = c;
        set_[y * w_ + x] = 1;
    }
    void Clear(int x, int y) {
        if (In(x, y)) set_[y * w_ + x] = 0;
    }
    bool Opaque(int x, int y) const { return In(x, y) && set_[y * w_ + x]; }
    Rgb Get(int x, int y) const { return px_[y * w_ + x]; }
    void Shade(int x, int y, double f) {
        if (Opaque(x, y)) px_[y * w_ + x] = Mul(px_[y * w_ + x], f);
    }
    // Fills a shape given by its inside test at pixel centres, with a one-pixel
    // outline around it (outside the shape) when `outline` is given.
    void Shape(const std::function<bool(double, double)>& inside,
               const std::function<Rgb(int, int)>& fill, const Rgb* outline) {
        // The whole shape is worked out before anything is painted, so the outline follows the
        // shape itself and not pixels painted earlier.
        std::vector<char> in(w_ * h_);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) in[y * w_ + x] = inside(x + 0.5, y + 0.5);
        auto at = [&](int x, int y) { return In(x, y) && in[y * w_ + x]; };
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                // The outline takes pixels that touch the shape along a side, not just diagonally,
                // so corners stay open. It replaces whatever was there, which lets later shapes
                // stand out in front of earlier ones.
                if (at(x, y))
                    Set(x, y, fill(x, y));
                else if (outline && (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)))
                    Set(x, y, *outline);
            }
    }
    void Rect(int x0, int y0, int x1, int y1, Rgb c) {  // inclusive
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) Set(x, y, c);
    }
    QImage ToImage() const {
        QImage img(w_, h_, QImage::Format_ARGB32);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const Rgb& c = px_[y * w_ + x];
                auto q = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
                // Unpainted pixels come out with alpha 0, which SaveIndexed recognises as holes in
                // the tile.
                img.setPixel(x, y, set_[y * w_ + x] ? qRgba(q(c.r), q(c.g), q(c.b), 255) : qRgba(0, 0, 0, 0));
            }
        return img;
    }

private:
    // Both arrays hold w_ * h_ entries row by row, with pixel (x, y) at y * w_ + x; set_ is the
    // one-bit mask that belongs to px_.
    int w_, h_;
    std::vector<Rgb> px_;
    std::vector<char> set_;
};

// ---- Edge fields -------------------------------------------------------------
//
// A frayed side is described by a field F: positive inside the terrain, 0 on
// its outline, negative beyond. Each side has its own ragged outline that
// depends only on the position along the side and is periodic with the tile,
// so that two tiles frayed along the same side line up with each other.

enum Side { kN = 1, kE = 2, kS = 4, kW = 8, kPatch = 16 };

// Sides of the edge-tile offsets 0..9: none, NE, NW, SE, SW, N, E, W, S, patch.
const int kOffsetSides[10] = {0, kN | kE, kN | kW, kS | kE, kS | kW, kN, kE, kW, kS, kPatch};

// A minimum that rounds the corner where two sides meet. With r = 7 and both values 2 it gives 7 -
// 7.07 = -0.07, so that point falls outside where a plain minimum would keep it. If either value
// reaches r it equals the plain minimum, so there is no step.
double RoundMin(double a, double b, double r) {
    if (a < r && b < r) return r - std::hypot(r - a, r - b);
    return std::min(a, b);
}

// Lengths are in pixels. `seed` is a base to which EdgeField adds the side's value, so the four
// sides of one terrain get different outlines.
struct Fray {
    double depth;  // mean distance of the outline from the side
    double amp;    // how far the outline wanders
    double round;  // radius of convex corners
    double jitter; // per-pixel raggedness
    int seed;
};

// y grows downwards, so north is y = 0. The default stands for kE: x = 30 is 2 pixels from the
// east side.
double SideDistance(int side, double x, double y) {
    switch (side) {
    case kN: return y;
    case kS: return kTile - y;
    case kW: return x;
    default: return kTile - x;
    }
}
double SideAlong(int side, double x, double y) { return (side == kN || side == kS) ? x : y; }

double EdgeField(int sides, double x, double y, const Fray& f) {
    // 100 is far above the thresholds the painters test, so a tile without frayed sides is solid
    // up to all four sides.
    if (sides == 0) return 100;
    if (sides == kPatch) {
        // The terrain shrinks to a ragged patch in the middle of the cell.
        double dx = x - 16, dy = y - 16;
        // The angle is mapped to 0..32, one full noise period, so the outline closes smoothly
        // where atan2 jumps from pi to -pi. The radius stays between 8.5 and 13.5 pixels.
        double ang = std::atan2(dy, dx);
        double r = 11 + 2.5 * (PNoise((ang + kPi) / (2 * kPi) * 32, 0, 5, 32, f.seed + 9) * 2 - 1);
        double jit = (Rand01(int(std::floor(x)), int(std::floor(y)), f.seed + 5) - 0.5) * f.jitter;
        return r - std::hypot(dx, dy) - jit;
    }
    // Starts high so that the first frayed side passes through RoundMin unchanged; a second one is
    // then joined to it with a rounded corner.
    double field = 100;
    for (int side : {kN, kE, kS, kW}) {
        if (!(sides & side)) continue;
        double t = SideAlong(side, x, y);
        // The noise is stretched to -1..1, so with depth 8 and amp 3.5 the outline lies 4.5 to
        // 11.5 pixels from the side.
        double outline = f.depth + f.amp * (PNoise(t, 0, 4, 32, f.seed + side) * 2 - 1);
        // One value per pixel, between minus and plus half of `jitter`. Sampling points within one
        // pixel share it, and the wrapped coordinates repeat it from tile to tile.
        double jit = (Rand01(Wrap(int(std::floor(x)), kTile), Wrap(int(std::floor(y)), kTile), f.seed + side) - 0.5) *
                     f.jitter;
        field = RoundMin(field, SideDistance(side, x, y) - outline - jit, f.round);
    }
    return field;
}

// ---- Season palettes -------------------------------------------------------------

struct Palette {
    // ground of each terrain class
    Rgb desertA, desertB, desertC;  // base, shadow, highlight
    Rgb swampMud, swampMud2, pool, poolDark, reed, reedTip;
    Rgb floor, floorDark;
    Rgb water, waterDeep, waterLight, shallow, shore, shoreDark, foam;
    // mountains: shadow .. lit
    Rgb rock0, rock1, rock2, rock3, cap, foot;
    Rgb path, pathMark;
    // settlements
    Rgb wall, wallDark, roof, roofDark, roofSnow;
};

// Some entries change their role with the season: in Winter desertC is the snow on the bare
// ground, and `foam` is darker than `water` because SeaWater draws the cracks with it. Outside
// Winter roofSnow equals `roof`.
Palette MakePalette(Season s) {
    Palette p;
    if (s == kWinter) {
        p.desertA = C(206, 198, 166); p.desertB = C(176, 160, 120); p.desertC = C(236, 238, 244);
        p.swampMud = C(188, 190, 200); p.swampMud2 = C(160, 160, 168); p.pool = C(176, 206, 230);
        p.poolDark = C(118, 150, 186); p.reed = C(160, 128, 80); p.reedTip = C(110, 80, 50);
        p.floor = C(212, 224, 238); p.floorDark = C(150, 170, 196);
        p.water = C(150, 196, 232); p.waterDeep = C(118, 168, 214); p.waterLight = C(214, 234, 250);
        p.shallow = C(186, 216, 240); p.shore = C(246, 249, 253); p.shoreDark = C(170, 186, 210);
        p.foam = C(140, 170, 205);
        p.rock0 = C(96, 110, 142); p.rock1 = C(146, 164, 196); p.rock2 = C(208, 218, 236);
        p.rock3 = C(250, 252, 255); p.cap = C(255, 255, 255); p.foot = C(196, 212, 232);
        p.path = C(226, 230, 238); p.pathMark = C(150, 140, 130);
        p.wall = C(150, 150, 160); p.wallDark = C(70, 70, 84); p.roof = C(150, 70, 56);
        p.roofDark = C(90, 40, 36); p.roofSnow = C(250, 252, 255);
    } else if (s == kSummer) {
        p.desertA = C(236, 212, 138); p.desertB = C(206, 178, 104); p.desertC = C(250, 234, 172);
        p.swampMud = C(98, 124, 70); p.swampMud2 = C(80, 104, 58); p.pool = C(72, 118, 150);
        p.poolDark = C(44, 78, 108); p.reed = C(128, 160, 64); p.reedTip = C(112, 78, 40);
        p.floor = C(58, 108, 44); p.floorDark = C(34, 70, 30);
        p.water = C(40, 104, 196); p.waterDeep = C(30, 82, 170); p.waterLight = C(100, 160, 230);
        p.shallow = C(72, 144, 214); p.shore = C(230, 212, 150); p.shoreDark = C(186, 164, 104);
        p.foam = C(236, 246, 255);
        p.rock0 = C(72, 68, 66); p.rock1 = C(112, 106, 98); p.rock2 = C(156, 150, 138);
        p.rock3 = C(196, 190, 176); p.cap = C(248, 248, 252); p.foot = C(104, 146, 74);
        p.path = C(176, 146, 96); p.pathMark = C(120, 96, 60);
        p.wall = C(204, 188, 152); p.wallDark = C(84, 70, 54); p.roof = C(184, 64, 44);
        p.roofDark = C(112, 36, 28); p.roofSnow = C(184, 64, 44);
    } else {
        p.desertA = C(226, 160, 132); p.desertB = C(192, 120, 96); p.desertC = C(242, 196, 170);
        p.swampMud = C(164, 144, 104); p.swampMud2 = C(140, 120, 84); p.pool = C(66, 140, 140);
        p.poolDark = C(40, 100, 106); p.reed = C(156, 138, 62); p.reedTip = C(100, 76, 40);
        p.floor = C(180, 134, 76); p.floorDark = C(120, 84, 44);
        p.water = C(30, 124, 162); p.waterDeep = C(22, 98, 142); p.waterLight = C(86, 176, 204);
        p.shallow = C(60, 158, 184); p.shore = C(218, 190, 126); p.shoreDark = C(176, 146, 90);
        p.foam = C(232, 244, 240);
        p.rock0 = C(104, 62, 34); p.rock1 = C(156, 102, 54); p.rock2 = C(204, 150, 84);
        p.rock3 = C(236, 196, 130); p.cap = C(244, 214, 160); p.foot = C(214, 180, 120);
        p.path = C(226, 200, 140); p.pathMark = C(150, 110, 64);
        p.wall = C(218, 184, 124); p.wallDark = C(104, 72, 40); p.roof = C(196, 150, 96);
        p.roofDark = C(120, 84, 46); p.roofSnow = C(196, 150, 96);
    }
    return p;
}

// ---- Land textures ---------------------------------------------------------------

Rgb LandTexel(Season s, int x, int y, int period) {
    // Three sources at different scales: n for broad shades and for bending the ridges and
    // ripples, m for smaller patches, and r for single pixels.
    double n = Fbm(x, y, 4, period, 4, 101);
    double m = Fbm(x, y, 12, period, 2, 202);
    double r = Rand01(x, y, 303);
    if (s == kWinter) {
        // Wind-packed snow: soft drifts and a few ridges of sastrugi.
        double ridge = std::sin(2 * kPi * (3.0 * x + 1.0 * y) / period + 7 * n);
        // The ridge's sine makes 3 whole waves across and 1 down per period, so it meets itself at
        // the texture's sides. The ramp argument is stretched beyond 0..1 so that both end colours
        // cover some area.
        Rgb c = Ramp({C(214, 228, 244), C(226, 236, 248), C(238, 244, 252)}, n * 1.3 - 0.1);
        if (ridge > 0.93) c = C(250, 252, 255);
        else if (ridge < -0.96 && m > 0.45) c = C(196, 212, 232);
        // About 3 pixels in 1000, roughly 116 on a 197 x 197 texture. Tested last so that it shows
        // on ridges too.
        if (r > 0.997) c = C(140, 146, 160);  // a stone or twig poking through
        return c;
    }
    if (s == kSummer) {
        Rgb c = Ramp({C(100, 170, 64), C(120, 190, 76), C(138, 204, 90)}, n * 1.4 - 0.2);
        if (m > 0.62) c = Mix(c, C(92, 156, 56), 0.6);
        // About 14 pixels in 100 turn darker and 8 in 100 lighter; the two ranges of r do not
        // overlap, so no pixel gets both.
        if (r > 0.86) c = Mix(c, C(78, 140, 48), 0.7);        // darker blades
        else if (r < 0.08) c = Mix(c, C(160, 216, 110), 0.6); // sunlit blades
        // A separate seed keeps these rare specks independent of the blades: about 60 yellow and
        // 48 near-white ones on 200 x 200 pixels.
        double f = Rand01(x, y, 404);
        if (f > 0.9985) c = C(250, 236, 110);
        else if (f < 0.0012) c = C(252, 252, 246);
        return c;
    }
    // Sand with ripples that the wind combed diagonally.
    double ripple = std::sin(2 * kPi * (2.0 * x + 5.0 * y) / period + 5 * n);
    // The ripples make 2 whole waves across and 5 down, again so that the texture joins itself.
    Rgb c = Ramp({C(234, 214, 158), C(242, 226, 172), C(248, 236, 186)}, n * 1.3 - 0.1);
    if (ripple > 0.82) c = C(252, 244, 204);
    else if (ripple < -0.9) c = C(222, 196, 138);
    if (r > 0.996) c = C(176, 146, 104);  // pebbles
    return c;
}

// The size is also the noise period; passing a different period would leave a seam where the
// texture repeats.
QImage MakeTexture(Season s, int size) {
    Canvas cv(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) cv.Set(x, y, LandTexel(s, x, y, size));
    return cv.ToImage();
}

// ---- Terrain ground painters (period 32) -----------------------------------------

Rgb DesertGround(const Palette& p, Season s, int x, int y) {
    double n = Fbm(x, y, 2, kTile, 3, 11);
    if (s == kWinter) {
        // Frozen steppe: bare ground with snow lying in the hollows.
        double snow = Fbm(x, y, 4, kTile, 2, 12);
        Rgb c = Mix(p.desertA, p.desertB, n * 1.2 - 0.2);
        // The snow test comes first, so dark grains appear on bare ground alone.
        if (snow > 0.6) c = p.desertC;
        else if (Rand01(Wrap(x, kTile), Wrap(y, kTile), 13) > 0.88) c = p.desertB;
        return c;
    }
    double ripple = std::sin(2 * kPi * (1.0 * x + 2.0 * y) / kTile + 4 * n);
    // The ripple one pixel further down; the difference is the slope. The plain wave changes by at
    // most about 0.39 a pixel, below both thresholds, so highlights and shadows appear where the
    // noise steepens it and the ripples look broken up.
    double next = std::sin(2 * kPi * (1.0 * x + 2.0 * (y + 1)) / kTile + 4 * Fbm(x, y + 1, 2, kTile, 3, 11));
    Rgb c = p.desertA;
    if (next - ripple > 0.55) c = p.desertC;        // face towards the light
    else if (ripple - next > 0.45) c = p.desertB;   // lee side
    return c;
}

Rgb SeaWater(const Palette& p, Season s, int x, int y) {
    double n = Fbm(x, y, 2, kTile, 3, 21);
    if (s == kWinter) {
        Rgb c = Mix(p.waterDeep, p.water, n * 1.6 - 0.3);
        // Near zero along the line where the noise crosses 0.5, so a small threshold draws thin,
        // winding cracks instead of spots.
        double crack = std::fabs(Fbm(x, y, 2, kTile, 2, 22) - 0.5);
        if (crack < 0.018) c = p.foam;  // cracks in the ice
        // Tested after the cracks, so the snow covers them.
        if (Fbm(x, y, 2, kTile, 3, 23) > 0.7) c = p.waterLight;  // snow blown over the ice
        return c;
    }
    Rgb c = Mix(p.waterDeep, p.water, n * 1.8 - 0.4);
    // Short wave crests on a staggered grid.
    int gx = Wrap(x, kTile), gy = Wrap(y, kTile);
    // Rows are 8 pixels high and odd ones are shifted by 4. In row 1, gx = 2 wraps to 30 and
    // belongs to column 3, whose crest lies across the tile's side.
    int row = gy / 8, col = Wrap(gx - (row % 2) * 4, kTile) / 8;
    int cx = col * 8 + (row % 2) * 4 + 2 + int(Rand01(col, row, 24) * 3);
    int cy = row * 8 + 3 + int(Rand01(col, row, 25) * 3);
    // Brings the distance into -16..15, so a crest at the side is seen from both ends: gx = 1 with
    // cx = 31 gives 2, not -30.
    int dx = Wrap(gx - cx + 16, kTile) - 16, dy = gy - cy;
    // A crest is three pixels wide with its two ends one row lower. It stays within its own 8 x 8
    // cell, which is why looking up a single cell is enough.
    if ((dy == 0 && dx >= -1 && dx <= 1) || (dy == 1 && (dx == -2 || dx == 2))) c = p.waterLight;
    return c;
}

struct Pool {
    bool water;
    bool rim;
};
// Ground and reeds both ask this function, so they agree on where the water is. Between 0.54 and
// 0.58 the noise gives a dark rim around each pool.
Pool SwampPool(int x, int y) {
    double n = Fbm(x, y, 3, kTile, 2, 31);
    return Pool{n > 0.58, n > 0.54 && n <= 0.58};
}

// ---- Tree, reed and mountain drawing -------------------------------------------

struct Anchor {
    // `id` is the place in the wrapped grid. Copies of an anchor in neighbouring tiles share it,
    // so an object that crosses a side has the same size and shape in both halves.
    double x, y;
    int id;
};

// Jittered 4 x 4 grid of anchors, periodic with the tile, including the
// copies from the neighbouring tiles whose objects reach into this one.
std::vector<Anchor> Anchors(int seed, int per = 4, double jitter = 2.5) {
    std::vector<Anchor> out;
    double step = double(kTile) / per;
    // Running from -1 to per adds a ring of neighbours around the tile: 36 anchors for a 4 x 4
    // grid.
    for (int j = -1; j <= per; ++j)
        for (int i = -1; i <= per; ++i) {
            // Jitter and row shift come from the wrapped indices, the position from the plain
            // ones, so a neighbour's copy is displaced by exactly one tile.
            int wi = Wrap(i, per), wj = Wrap(j, per);
            double ox = (wj % 2) * step * 0.5;
            // With per = 4 the step is 8, so the first anchor of an even row lies at 4, plus or
            // minus `jitter`.
            double x = i * step + step * 0.5 + ox + (Rand01(wi, wj, seed) - 0.5) * 2 * jitter;
            double y = j * step + step * 0.5 + (Rand01(wi, wj, seed + 1) - 0.5) * 2 * jitter;
            out.push_back(Anchor{x, y, wj * per + wi});
        }
    // Sorted from top to bottom so that objects further down are drawn later and cover the ones
    // behind them.
    std::sort(out.begin(), out.end(), [](const Anchor& a, const Anchor& b) { return a.y < b.y; });
    return out;
}

void DrawConifer(Canvas& cv, const Palette& p, Season s, double ax, double ay, int id, double size) {
    Rgb dark = s == kWinter ? C(30, 70, 62) : C(22, 64, 40);
    Rgb mid = s == kWinter ? C(46, 96, 82) : C(34, 90, 52);
    Rgb lit = s == kWinter ? C(240, 246, 252) : C(60, 124, 66);
    int bx = int(std::floor(ax)), by = int(std::floor(ay));
    // 10 to 12 pixels at full size, 6 or 7 for a young tree of size 0.65.
    int height = int((10 + int(Rand01(id, 3, 41) * 3)) * size);
    for (int dy = 0; dy < height; ++dy) {
        int y = by - 1 - dy;
        int tier = dy % 4;
        // The first term narrows the tree towards its top, the second widens the lower rows of
        // each four-row tier. At height 12 the half width goes from 3 at dy = 3 back to 4 at dy =
        // 4, which gives the stepped branches.
        double w = (height - dy) * 0.42 + (3 - tier) * 0.35;
        int hw = std::max(0, int(w));
        for (int dx = -hw; dx <= hw; ++dx) {
            Rgb c = dx < 0 ? mid : dark;
            if (tier == 3 && dx <= 0) c = lit;  // snow or sunlight on each tier's top
            // Comes last so that the dark edge also replaces the lit colour at the ends of a tier.
            if (std::abs(dx) == hw && hw > 0) c = Mul(dark, 0.8);
            cv.Set(bx + dx, y, c);
        }
    }
    cv.Set(bx, by, p.roofDark);  // trunk
}

void DrawBroadleaf(Canvas& cv, Season s, double ax, double ay, int id, double size) {
    Rgb base, hi, lo;
    if (s == kDesertSet) {
        static const Rgb kAutumn[4][3] = {
            {C(222, 124, 40), C(246, 170, 70), C(150, 70, 24)},
            {C(192, 64, 34), C(230, 104, 60), C(118, 34, 22)},
            {C(226, 188, 60), C(250, 226, 110), C(160, 118, 30)},
            {C(160, 96, 44), C(206, 140, 70), C(100, 56, 26)},
        };
        int k = int(Rand01(id, 7, 42) * 4) & 3;
        base = kAutumn[k][0]; hi = kAutumn[k][1]; lo = kAutumn[k][2];
    } else {
        base = C(36, 100, 44); hi = C(72, 142, 60); lo = C(18, 58, 28);
    }
    // Crown radius, 3.6 to 4.8 pixels at full size. The centre is set r + 1.5 above the foot,
    // which leaves room for the trunk.
    double r = (3.6 + Rand01(id, 9, 43) * 1.2) * size;
    double cx = ax, cy = ay - r - 1.5;
    Rgb outline = Mul(lo, 0.75);
    for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y)
        for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Roughens the crown by up to 0.45 pixels. The wrapped coordinates give both halves of
            // a tree that crosses a tile's side the same edge.
            double bump = (Rand01(Wrap(x, kTile), Wrap(y, kTile), 44 + id) - 0.5) * 0.9;
            double d = std::hypot(dx, dy) + bump;
            if (d > r + 0.7) continue;
            if (d > r - 0.3) { cv.Set(x, y, outline); continue; }
            // Positive towards the upper left, about 1 at the crown's edge there, and negative
            // towards the lower right.
            double light = (-dx - dy) / (r * 1.4);
            cv.Set(x, y, light > 0.35 ? hi : light < -0.3 ? lo : base);
        }
    int bx = int(std::floor(ax));
    cv.Set(bx, int(std::floor(ay)), C(70, 46, 30));
    cv.Set(bx, int(std::floor(ay)) - 1, C(70, 46, 30));
}

// An ellipse moved to the right of the foot. It darkens painted pixels alone, since painting a
// hole would add ground beyond the frayed outline.
void DrawTreeShadow(Canvas& cv, const Palette& p, double ax, double ay, double size) {
    for (int y = int(ay) - 2; y <= int(ay) + 2; ++y)
        for (int x = int(ax) - 3; x <= int(ax) + 6; ++x) {
            double dx = (x + 0.5 - ax - 1.5 * size) / (4.2 * size), dy = (y + 0.5 - ay) / (1.6 * size);
            if (dx * dx + dy * dy <= 1 && cv.Opaque(x, y)) cv.Set(x, y, p.floorDark);
        }
}

// Three stems two pixels apart, 3 or 4 pixels high; the outer two lean outwards at the top, where
// the tip sits.
void DrawReeds(Canvas& cv, const Palette& p, double ax, double ay, int id) {
    int bx = int(std::floor(ax)), by = int(std::floor(ay));
    for (int k = -1; k <= 1; ++k) {
        int h = 3 + int(Rand01(id, k + 5, 51) * 2);
        int x = bx + k * 2;
        for (int d = 0; d < h; ++d) cv.Set(x + (d == h - 1 ? k : 0), by - d, p.reed);
        cv.Set(x + k, by - h, p.reedTip);
    }
}

// ---- Edge-tile terrains ---------------------------------------------------------

void GroundTile(Canvas& cv, int sides, const Fray& f, const std::function<Rgb(int, int)>& ground,
                Rgb rimColour) {
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Read at the pixel's centre, so opposite sides are treated alike: the first and last
            // pixel both lie 0.5 from their side.
            double F = EdgeField(sides, x + 0.5, y + 0.5, f);
            if (F < 0) {
                // Loose specks beyond the outline make the fraying look worn.
                if (F > -2.2 && Rand01(x, y, f.seed + 77) > 0.8) cv.Set(x, y, ground(x, y));
                // Left unpainted, so that the land texture shows through beyond the outline.
                continue;
            }
            cv.Set(x, y, F < 1.0 ? Mix(ground(x, y), rimColour, 0.5) : ground(x, y));
        }
}

// `offset` is 0..9 and selects the frayed sides through kOffsetSides.
Canvas DesertTile(const Palette& p, Season s, int offset) {
    Canvas cv;
    Fray f{8, 3.5, 7, 2.0, 1000};
    GroundTile(cv, kOffsetSides[offset], f, [&](int x, int y) { return DesertGround(p, s, x, y); }, p.desertB);
    if (s != kWinter) {
        // A few stones catch the light.
        for (const Anchor& a : Anchors(61, 3, 4)) {
            // Drops about 60 in 100 anchors, so that the stones do not give away the grid.
            if (Rand01(a.id, 1, 62) < 0.6) continue;
            // Keeps stones at least 3 pixels inside the outline. On a side that is not frayed,
            // anchors beyond the tile pass, and Set clips what they draw.
            if (EdgeField(kOffsetSides[offset], a.x, a.y, f) < 3) continue;
            int x = int(a.x), y = int(a.y);
            cv.Set(x, y, p.desertB);
            cv.Set(x + 1, y, p.desertB);
            cv.Set(x, y - 1, p.desertC);
        }
    } else {
        for (const Anchor& a : Anchors(63, 4, 3)) {
            if (EdgeField(kOffsetSides[offset], a.x, a.y, f) < 2) continue;
            int x = int(a.x), y = int(a.y);  // dry grass tufts
            cv.Set(x, y, p.reed);
            cv.Set(x - 1, y - 1, p.reed);
            cv.Set(x + 1, y - 1, p.reedTip);
        }
    }
    return cv;
}

// The season acts through the palette alone, hence the unused parameter.
Canvas SwampTile(const Palette& p, Season s, int offset) {
    (void)s;
    Canvas cv;
    Fray f{8, 3.5, 7, 2.0, 2000};
    int sides = kOffsetSides[offset];
    GroundTile(cv, sides, f, [&](int x, int y) {
        Pool pool = SwampPool(x, y);
        // Noise shades the water between its two colours. Mix clamps the argument, which runs from
        // -0.4 to 1.1.
        if (pool.water) return Mix(p.pool, p.poolDark, Fbm(x, y, 4, kTile, 1, 32) * 1.5 - 0.4);
        if (pool.rim) return p.poolDark;
        return Rand01(Wrap(x, kTile), Wrap(y, kTile), 33) > 0.7 ? p.swampMud2 : p.swampMud;
    }, p.swampMud2);
    for (const Anchor& a : Anchors(64, 4, 3)) {
        if (EdgeField(sides, a.x, a.y, f) < 2) continue;
        // Tests the foot of the reeds, so they grow on mud and on the rim but not in open water.
        if (SwampPool(int(a.x), int(a.y)).water) continue;
        DrawReeds(cv, p, a.x, a.y, a.id);
    }
    return cv;
}

Canvas ForestTile(const Palette& p, Season s, int offset) {
    Canvas cv;
    Fray f{7, 3.0, 7, 2.0, 3000};
    int sides = kOffsetSides[offset];
    GroundTile(cv, sides, f, [&](int x, int y) {
        return Fbm(x, y, 4, kTile, 2, 35) > 0.55 ? Mix(p.floor, p.floorDark, 0.35) : p.floor;
    }, p.floorDark);
    struct Tree {
        Anchor a;
        double size;
    };
    // A tree stands inside the outline and its crown stays within the
    // fraying, so that no tree is cut off at a side where another terrain
    // begins; where a full tree does not fit, a young one may.
    auto F = [&](double x, double y) { return EdgeField(sides, x, y, f); };
    // Tests the foot, the top of the crown and its widest points left and right. With a north
    // outline at exactly 7 and no jitter, a full tree needs its foot at y = 18.5 or lower, a young
    // one at 14.3.
    auto fits = [&](const Anchor& a, double size) {
        return F(a.x, a.y) >= 1.5 * size && F(a.x, a.y - 12 * size) >= -0.5 && F(a.x - 5 * size, a.y - 4 * size) >= -0.5 &&
               F(a.x + 5 * size, a.y - 4 * size) >= -0.5;
    };
    std::vector<Tree> trees;
    for (const Anchor& a : Anchors(65, 4, 2.2)) {
        if (fits(a, 1.0))
            trees.push_back({a, 1.0});
        else if (fits(a, 0.65))
            trees.push_back({a, 0.65});
    }
    // All shadows go down before the first tree; drawn together with its tree, a shadow would
    // darken the crown of one behind it.
    for (const Tree& t : trees) DrawTreeShadow(cv, p, t.a.x, t.a.y, t.size);
    for (const Tree& t : trees) {
        // Conifers alone in Winter, about a third of the trees in Summer, none in the Desert set.
        bool conifer = s == kWinter || (s == kSummer && Rand01(t.a.id, 2, 66) < 0.35);
        if (conifer)
            DrawConifer(cv, p, s, t.a.x, t.a.y, t.a.id, t.size);
        else
            DrawBroadleaf(cv, s, t.a.x, t.a.y, t.a.id, t.size);
    }
    return cv;
}

Canvas SeaTile(const Palette& p, Season s, int offset) {
    Canvas cv;
    // Shallower and smoother than the land terrains' fraying, so the sea fills more of its cell.
    Fray f{4.5, 2.0, 6, 1.2, 4000};
    int sides = kOffsetSides[offset];
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            double F = EdgeField(sides, x + 0.5, y + 0.5, f);
            if (F < 0) continue;
            Rgb c;
            // Bands from the outline inwards: dark shore, shore, foam, then shallows that fade
            // into open water. At F = 5.3 the fade is (5.3 - 3.6) / 3.4 = 0.5, half shallow and
            // half sea. The tests rely on running in rising order.
            if (F < 0.9) c = p.shoreDark;
            else if (F < 2.6) c = p.shore;
            else if (F < 3.6) c = s == kWinter ? p.foam : Mix(p.foam, p.shallow, 0.2);
            else if (F < 7.0) c = Mix(p.shallow, SeaWater(p, s, x, y), (F - 3.6) / 3.4);
            else c = SeaWater(p, s, x, y);
            cv.Set(x, y, c);
        }
    return cv;
}

// ---- Mountains -------------------------------------------------------------------
//
// A massif is a field of peaks on a staggered layout that repeats with the
// tile, over a ground of scree; each piece keeps the peaks whose foot lies
// inside its outline, so that pieces put together form one range.

struct MountainColours {
    // MountainPalette fills these by position, so a change of order here has to be made there too.
    Rgb outline, shadow, mid, lit, capLit, capShadow, foot, footDark;
};

MountainColours MountainPalette(Season s) {
    if (s == kWinter)
        return {C(66, 80, 116), C(140, 158, 192), C(206, 216, 236), C(250, 252, 255),
                C(255, 255, 255), C(176, 192, 220), C(200, 212, 232), C(156, 170, 196)};
    if (s == kSummer)
        return {C(52, 48, 46), C(98, 92, 86), C(142, 136, 126), C(182, 176, 164),
                C(252, 252, 255), C(196, 204, 222), C(120, 128, 100), C(92, 98, 76)};
    return {C(92, 54, 28), C(150, 96, 50), C(204, 148, 82), C(238, 192, 122),
            C(248, 222, 164), C(206, 162, 104), C(198, 152, 98), C(166, 120, 72)};
}

// `id` seeds the peak's ragged edges and is the same for its copies in neighbouring tiles.
struct Peak {
    double x, y;  // middle of the foot
    double halfWidth, height;
    int id;
};

std::vector<Peak> MassifPeaks() {
    std::vector<Peak> out;
    const int per = 3, rows = 4;
    const double dx = double(kTile) / per, dy = double(kTile) / rows;
    // Goes further below the tile than above it, because peaks rise from their foot: one with its
    // foot at y = 45 and a height of nearly 13.5 still shows its tip in the lowest row.
    for (int j = -1; j <= rows + 2; ++j)
        for (int i = -1; i <= per; ++i) {
            int wi = Wrap(i, per), wj = Wrap(j, rows);
            Peak pk;
            pk.id = wj * per + wi;
            pk.x = i * dx + (wj % 2) * dx * 0.5 + (Rand01(wi, wj, 71) - 0.5) * 3;
            pk.y = j * dy + 5 + (Rand01(wi, wj, 72) - 0.5) * 2;
            pk.halfWidth = 6.5 + Rand01(wi, wj, 73) * 2;
            pk.height = 9.5 + Rand01(wi, wj, 74) * 4;
            out.push_back(pk);
        }
    // Back to front, so that nearer peaks cover the ones behind.
    std::sort(out.begin(), out.end(), [](const Peak& a, const Peak& b) { return a.y < b.y; });
    return out;
}

void DrawPeak(Canvas& cv, const MountainColours& m, Season s, const Peak& pk) {
    double apexY = pk.y - pk.height;
    // The share of the height, measured from the top, that takes the cap colours: half in Winter,
    // less than a fifth in the Desert set.
    double cap = s == kDesertSet ? 0.18 : s == kSummer ? 0.38 : 0.5;
    for (int y = int(std::floor(apexY)); y <= int(std::floor(pk.y)); ++y) {
        // 0 at the summit and 1 at the foot. Width, raggedness and the ridge's wandering are
        // scaled by it, so they all shrink to a point at the top.
        double t = (y + 0.5 - apexY) / pk.height;
        if (t < 0) continue;
        double ridge = pk.x + (PNoise(y, pk.id * 7, 3, kTile, 75) - 0.5) * 2.0 * t;
        for (int x = int(pk.x - pk.halfWidth - 2); x <= int(pk.x + pk.halfWidth + 2); ++x) {
            double jag = (Rand01(Wrap(x, kTile), Wrap(y, kTile), 76 + pk.id) - 0.5) * 1.2;
            double half = pk.halfWidth * t + jag * t;
            double ddx = x + 0.5 - pk.x;
            if (std::fabs(ddx) > half + 0.5) continue;
            bool edge = std::fabs(ddx) > half - 0.6;
            // The ridge parts the peak into a lit left side and a shaded right one.
            bool litSide = x + 0.5 < ridge;
            double capLine = cap + (PNoise(x, pk.id * 5, 4, kTile, 77) - 0.5) * 0.25;
            Rgb c;
            // The lit side has no outline except close to the foot, so it stays bright against the
            // peaks behind it. The cap is tested next and therefore covers rock on both sides.
            if (edge && !(litSide && y < pk.y - 1)) c = m.outline;
            else if (t < capLine) c = litSide ? m.capLit : m.capShadow;
            else if (litSide) c = Rand01(Wrap(x, kTile), Wrap(y, kTile), 78) > 0.8 ? m.mid : m.lit;
            else c = t > 0.8 && Rand01(Wrap(x, kTile), y, 79) > 0.6 ? m.outline : m.shadow;
            cv.Set(x, y, c);
        }
    }
}

// Renders a mountain piece: the scree inside `field`, then the peaks whose
// foot lies inside it (and away from an opened pass's track).
Canvas Mountain(Season s, const std::function<double(double, double)>& field,
                const std::vector<Peak>& peaks,
                const std::function<double(double, double)>& pathDist) {
    const Palette p = MakePalette(s);
    const MountainColours m = MountainPalette(s);
    Canvas cv;
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            double F = field(x + 0.5, y + 0.5);
            if (F < 0) continue;
            Rgb c = Rand01(Wrap(x, kTile), Wrap(y, kTile), 70) > 0.75 ? m.footDark : m.foot;
            if (F < 1.0) c = m.outline;
            cv.Set(x, y, c);
        }
    // Taken by value, since height and width are cut down here while the caller's list stays as it
    // was.
    for (Peak pk : peaks) {
        if (field(pk.x, pk.y - 1) < 2.5) continue;
        // Leaves room for the track; NoPath's 100 passes this test for each peak.
        if (pathDist(pk.x, pk.y - 2) < 6.5) continue;
        // Near the outline peaks shrink to foothills instead of being cut
        // off at the side of the cell.
        while (pk.height >= 5 && field(pk.x, pk.y - pk.height) < 0.5) pk.height -= 1;
        // Narrows the foot half a pixel at a time until both ends lie within half a pixel of the
        // outline, or until it is too narrow to keep.
        while (pk.halfWidth >= 3 &&
               (field(pk.x - pk.halfWidth, pk.y - 1) < -0.5 || field(pk.x + pk.halfWidth, pk.y - 1) < -0.5))
            pk.halfWidth -= 0.5;
        // What is left would be too small to read as a mountain, so scree alone remains there.
        if (pk.height < 5 || pk.halfWidth < 3) continue;
        DrawPeak(cv, m, s, pk);
    }
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // Painted last and without asking `field`, so the track lies over scree and peaks and
            // runs on into the two free corners.
            double pd = pathDist(x + 0.5, y + 0.5);
            if (pd >= 3.2) continue;
            Rgb c = pd < 2.4 ? p.path : m.outline;
            if (std::fabs(pd) < 0.75 && (x + y) % 4 < 2) c = p.pathMark;  // the track
            cv.Set(x, y, c);
        }
    return cv;
}

// Larger than both distances that Mountain tests, so neither peaks nor scree give way to a track.
double NoPath(double, double) { return 100; }

// Shared by sides, corners and passes, so the outlines of neighbouring massif tiles continue one
// another.
const Fray kMassifFray{3.0, 1.5, 9, 0.8, 5000};

// `outside` names the frayed sides; 0 gives the inside of a massif, covered up to all four sides.
Canvas MassifTile(const Palette&, Season s, int outside) {
    return Mountain(s, [&](double x, double y) { return EdgeField(outside, x, y, kMassifFray); }, MassifPeaks(),
                    NoPath);
}

// A pass: the corners of two massifs overlap in one cell. `first` and
// `second` are the outside sides of the two corner pieces; an opened pass
// has a track between the two free corners.
Canvas PassTile(const Palette&, Season s, int first, int second, bool open, bool antiDiagonal) {
    auto field = [&](double x, double y) {
        // The larger field wins, which joins the two corner pieces: a point belongs to the pass
        // when it is inside either.
        return std::max(EdgeField(first, x, y, kMassifFray), EdgeField(second, x, y, kMassifFray));
    };
    auto path = [&](double x, double y) {
        if (!open) return 100.0;
        // Distance from the diagonal. The anti-diagonal x + y = 32 runs from the north-east to the
        // south-west corner; point (16, 10) lies 6 / 1.41 = 4.2 pixels from it.
        return antiDiagonal ? std::fabs(x + y - kTile) / std::sqrt(2.0) : std::fabs(x - y) / std::sqrt(2.0);
    };
    return Mountain(s, field, MassifPeaks(), path);
}

Canvas SingleMountain(const Palette&, Season s) {
    // An ellipse around (16, 26), 14 pixels wide and 5 high to each side, scaled to 5 at its
    // centre so that Mountain's outline threshold still fits.
    auto field = [](double x, double y) {
        double dx = (x - 16) / 14.0, dy = (y - 26) / 5.0;
        return (1 - std::hypot(dx, dy)) * 5;
    };
    std::vector<Peak> peaks{{16, 29, 12.5, 24, 1}, {8, 30, 5.5, 9, 2}, {24.5, 30.5, 6, 10, 3}};
    // Mountain gets no peaks and paints the scree alone. Its foothill rule would shrink the main
    // peak from 24 to 7, because the field covers just the base; DrawPeak then adds them at full
    // height.
    Canvas cv = Mountain(s, field, {}, NoPath);
    for (const Peak& pk : peaks) DrawPeak(cv, MountainPalette(s), s, pk);
    return cv;
}

// ---- Settlements -------------------------------------------------------------------

std::function<bool(double, double)> InRect(double x0, double y0, double x1, double y1) {
    // The far sides are excluded, so rectangles that share a border do not overlap. Captured by
    // value, because the function outlives this call.
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
// Triangle roof with apex (ax, ay) over the base from (x0, by) to (x1, by).
std::function<bool(double, double)> InRoof(double x0, double x1, double by, double ax, double ay) {
    return [=](double x, double y) {
        if (y < ay || y >= by) return false;
        // 0 at the apex and 1 at the base; the two sides move from ax to x0 and x1 in step with
        // it. An empty roof with by equal to ay returns before this division.
        double t = (y - ay) / (by - ay);
        return x >= ax - (ax - x0) * t && x < ax + (x1 - ax) * t;
    };
}

// (x0, y0) is the top left of the roof, with the wall below it. At y0 = 8, hRoof = 5 and hWall = 5
// a gabled roof fills rows 8..12 and the wall rows 13..17.
void House(Canvas& cv, const Palette& p, Season s, int x0, int y0, int w, int hWall, int hRoof) {
    Rgb outline = p.wallDark;
    cv.Shape(InRect(x0, y0 + hRoof, x0 + w, y0 + hRoof + hWall),
             [&](int x, int) { return x < x0 + w / 2 ? Mul(p.wall, 1.05) : Mul(p.wall, 0.82); }, &outline);
    Rgb roofOutline = p.roofDark;
    if (s == kDesertSet) {
        // Flat roof with a parapet.
        cv.Shape(InRect(x0 - 1, y0 + hRoof - 2, x0 + w + 1, y0 + hRoof), [&](int, int y) {
            return y == y0 + hRoof - 2 ? Mul(p.roof, 1.15) : p.roof;
        }, &roofOutline);
    } else {
        double ax = x0 + w / 2.0;
        cv.Shape(InRoof(x0 - 1, x0 + w + 1, y0 + hRoof, ax, y0), [&](int x, int y) {
            if (s == kWinter) return (y - y0) < hRoof - 1 || x < ax ? p.roofSnow : C(214, 224, 238);
            return x < ax ? Mul(p.roof, 1.1) : Mul(p.roof, 0.85);
        }, &roofOutline);
    }
    // Door and window.
    int dx = x0 + w / 2 - 1, dy = y0 + hRoof + hWall - 3;
    // Two pixels wide and three high, ending on the wall's lowest row.
    cv.Rect(dx, dy, dx + 1, dy + 2, p.wallDark);
    // Narrower houses have no room for a window beside the door. In Winter it is yellow, as if
    // lit.
    if (w >= 6) cv.Set(x0 + 1, y0 + hRoof + 1, s == kWinter ? C(250, 220, 120) : p.wallDark);
}

Canvas CityTile(const Palette& p, Season s) {
    Canvas cv;
    Rgb outline = p.wallDark;
    auto wallFill = [&](int x, int y) {
        Rgb c = x < 16 ? p.wall : Mul(p.wall, 0.88);
        // Even rows get a darker pixel every fourth column, moved by two from one such row to the
        // next: columns 0, 4, 8 in row 0 and 2, 6, 10 in row 2.
        if ((x + (y / 2) * 2) % 4 == 0 && y % 2 == 0) c = Mul(c, 0.9);  // masonry
        return c;
    };
    // Back wall with its battlements.
    cv.Shape([](double x, double y) {
        if (x < 5 || x >= 27) return false;
        if (y >= 10 && y < 14) return true;
        // Battlements: two columns of wall, then a gap of one.
        return y >= 8 && y < 10 && (int(x) % 3) != 2;
    }, wallFill, &outline);
    // Houses inside the walls and the keep.
    House(cv, p, s, 6, 8, 6, 5, 4);
    House(cv, p, s, 20, 8, 6, 5, 4);
    cv.Shape(InRect(13, 5, 19, 21), wallFill, &outline);
    cv.Shape([](double x, double y) { return y >= 3 && y < 5 && x >= 13 && x < 19 && int(x) % 2 == 1; },
             wallFill, &outline);
    cv.Rect(15, 8, 16, 10, p.wallDark);  // keep window
    if (s == kWinter) cv.Rect(13, 5, 18, 5, p.roofSnow);
    // Flag on the keep.
    cv.Rect(16, 0, 16, 3, p.wallDark);
    cv.Rect(17, 0, 20, 1, C(220, 30, 30));
    cv.Set(17, 2, C(220, 30, 30));
    // Front wall, corner towers and the gate.
    cv.Shape([](double x, double y) {
        if (x < 3 || x >= 29) return false;
        if (y >= 21 && y < 28) return true;
        return y >= 19 && y < 21 && (int(x) % 3) != 2;
    }, wallFill, &outline);
    for (int tx : {1, 25}) {
        cv.Shape(InRect(tx, 17, tx + 6, 29), wallFill, &outline);
        if (s == kDesertSet) {
            cv.Shape([=](double x, double y) {
                // The upper half of an ellipse resting on the tower's top row, which makes a dome
                // in place of the pointed roof.
                double dx = (x - (tx + 3)) / 3.2, dy = (y - 17) / 3.0;
                return y < 17 && dx * dx + dy * dy <= 1;
            }, [&](int x, int) { return x < tx + 3 ? C(240, 232, 214) : C(206, 196, 176); }, &outline);
        } else {
            Rgb roofOutline = p.roofDark;
            cv.Shape(InRoof(tx - 1, tx + 7, 17, tx + 3, 11), [&](int x, int) {
                if (s == kWinter) return x < tx + 3 ? p.roofSnow : C(206, 218, 236);
                return x < tx + 3 ? Mul(p.roof, 1.1) : Mul(p.roof, 0.85);
            }, &roofOutline);
        }
        cv.Rect(tx + 2, 21, tx + 3, 22, p.wallDark);  // arrow slit
    }
    cv.Shape([](double x, double y) {
        // Straight sides from row 24 down and a half circle above them. The gate has no outline,
        // since its dark fill already stands out from the wall.
        double dx = (x - 16) / 3.0, dy = (y - 24) / 3.0;
        return x >= 13 && x < 19 && y < 28 && (y >= 24 || dx * dx + dy * dy <= 1);
    }, [](int, int) { return C(40, 30, 24); }, nullptr);
    return cv;
}

Canvas VillageTile(const Palette& p, Season s) {
    Canvas cv;
    House(cv, p, s, 4, 8, 8, 5, 5);
    House(cv, p, s, 19, 10, 8, 5, 5);
    // Drawn last because its foot is lowest, at row 26, so it covers the two houses behind it.
    House(cv, p, s, 11, 16, 9, 6, 5);
    // A fence in front.
    for (int x = 3; x <= 28; ++x) {
        // Leaves the fence open in front of the nearest house.
        if (x >= 11 && x <= 21) continue;
        cv.Set(x, 27, p.roofDark);
        if (x % 3 == 0) cv.Set(x, 26, p.roofDark);
    }
    return cv;
}

// ---- No Land and folders ---------------------------------------------------------

Canvas NoLandTile() {
    // Dark flagstones: a periodic Voronoi pattern with mortar between the stones.
    Canvas cv;
    const int per = 4;
    auto feature = [&](int i, int j, double* fx, double* fy) {
        // The random offset uses the wrapped cell, the position the plain one, so the stones
        // continue over the tile's sides.
        int wi = Wrap(i, per), wj = Wrap(j, per);
        *fx = i * 8 + 1.5 + Rand01(wi, wj, 91) * 5;
        *fy = j * 8 + 1.5 + Rand01(wi, wj, 92) * 5;
        return wj * per + wi;
    };
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            // d1 and d2 are the distances to the nearest and second nearest stone centre; both
            // start above any real distance.
            double px = x + 0.5, py = y + 0.5, d1 = 1e9, d2 = 1e9;
            int id = 0;
            double nx = 0, ny = 0;
            // The extra ring of cells lets pixels near a side find centres that lie in the
            // neighbouring tile.
            for (int j = -1; j <= per; ++j)
                for (int i = -1; i <= per; ++i) {
                    double fx, fy;
                    int k = feature(i, j, &fx, &fy);
                    double d = std::hypot(px - fx, py - fy);
                    if (d < d1) {
                        d2 = d1;
                        d1 = d;
                        id = k;
                        nx = px - fx;
                        ny = py - fy;
                    } else if (d < d2) {
                        d2 = d;
                    }
                }
            // One shade for a whole stone, 0.85 to 1.15, taken from its wrapped id so that a stone
            // cut by a side matches its other half.
            double shade = 0.85 + Rand01(id, 0, 93) * 0.3;
            Rgb stone = Mul(C(72, 68, 66), shade);
            stone = Mix(stone, C(54, 50, 52), Rand01(x, y, 94) * 0.5);
            // Midway between two centres the distances are equal, so a small difference marks the
            // joint. Just inside it the stone is lighter on its upper left and darker on its lower
            // right.
            if (d2 - d1 < 1.1) stone = C(26, 24, 26);  // mortar
            else if (d2 - d1 < 2.0 && (nx + ny) < 0) stone = Mul(stone, 1.25);  // worn edge
            else if (d2 - d1 < 2.0) stone = Mul(stone, 0.8);
            cv.Set(x, y, stone);
        }
    return cv;
}

Canvas Folder(bool open) {
    Canvas cv;
    Rgb outline = C(134, 96, 26);
    Rgb body = C(240, 200, 92), dark = C(212, 168, 64), paper = C(252, 252, 246);
    cv.Shape(InRect(3, 6, 13, 10), [&](int, int) { return dark; }, &outline);   // tab
    cv.Shape(InRect(3, 9, 29, 27), [&](int, int) { return dark; }, &outline);   // back panel
    if (open) {
        cv.Shape(InRect(7, 7, 26, 20), [&](int, int) { return paper; }, &outline);
        cv.Rect(9, 10, 23, 10, C(180, 180, 190));
        cv.Rect(9, 13, 21, 13, C(180, 180, 190));
        // Front panel tilted forward.
        cv.Shape([](double x, double y) {
            if (y < 15 || y >= 27) return false;
            // 0 at the panel's top and 1 at its bottom, where it has moved 5 pixels to the left:
            // columns 7..30 become 2..25.
            double t = (y - 15) / 12.0;
            return x >= 7 - 5 * t && x < 31 - 5 * t;
        }, [&](int, int y) { return y < 17 ? Mul(body, 1.05) : body; }, &outline);
    } else {
        cv.Shape(InRect(3, 12, 29, 27), [&](int, int y) { return y < 14 ? Mul(body, 1.05) : body; }, &outline);
    }
    return cv;
}

// ---- Colour reduction and output ------------------------------------------------------

// Median cut over the opaque pixels; returns at most n colours.
std::vector<QRgb> MedianCut(const std::vector<QRgb>& pixels, int n) {
    struct Box {
        std::vector<QRgb> px;
    };
    std::vector<Box> boxes{Box{pixels}};
    auto channel = [](QRgb c, int k) { return k == 0 ? qRed(c) : k == 1 ? qGreen(c) : qBlue(c); };
    // Returns the widest spread of the three channels and stores which one it was. For an empty
    // box it returns -1 and leaves `axis` as it was.
    auto range = [&](const Box& b, int* axis) {
        int best = -1;
        for (int k = 0; k < 3; ++k) {
            int lo = 255, hi = 0;
            for (QRgb c : b.px) {
                lo = std::min(lo, channel(c, k));
                hi = std::max(hi, channel(c, k));
            }
            if (hi - lo > best) {
                best = hi - lo;
                *axis = k;
            }
        }
        return best;
    };
    while (int(boxes.size()) < n) {
        int pick = -1, axis = 0;
        double score = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            int a = 0;
            int r = range(boxes[i], &a);
            // Weighs the spread by the square root of the pixel count, so that common colours get
            // more entries without crowding out small but colourful areas.
            double sc = double(r) * std::sqrt(double(boxes[i].px.size()));
            if (r > 0 && sc > score) {
                score = sc;
                pick = i;
                axis = a;
            }
        }
        // No box holds two different colours any more, so the palette ends up smaller than n.
        if (pick < 0) break;
        std::vector<QRgb> px = std::move(boxes[pick].px);
        std::sort(px.begin(), px.end(), [&](QRgb a, QRgb b) { return channel(a, axis) < channel(b, axis); });
        size_t mid = px.size() / 2;
        while (mid > 0 && channel(px[mid - 1], axis) == channel(px[mid], axis)) --mid;
        // Moving the cut off a run of equal values can reach the start: with 5, 5, 5, 9 it goes
        // from 2 to 0. Cutting at the middle after all keeps both halves non-empty, so each round
        // adds a box.
        if (mid == 0) mid = px.size() / 2;
        boxes[pick].px.assign(px.begin(), px.begin() + mid);
        boxes.push_back(Box{std::vector<QRgb>(px.begin() + mid, px.end())});
    }
    std::vector<QRgb> palette;
    for (const Box& b : boxes) {
        // A picture without opaque pixels leaves one empty box, which must not reach the division
        // below.
        if (b.px.empty()) continue;
        long r = 0, g = 0, bl = 0;
        for (QRgb c : b.px) {
            r += qRed(c);
            g += qGreen(c);
            bl += qBlue(c);
        }
        long k = long(b.px.size());
        palette.push_back(qRgb(int(r / k), int(g / k), int(bl / k)));
    }
    return palette;
}

// Writes an image with a one-bit mask as an indexed PNG of at most
// `colours` entries (index 0 is the transparent one when the image has holes).
bool SaveIndexed(const QImage& argb, const QString& path, int colours) {
    std::vector<QRgb> opaque;
    bool holes = false;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            QRgb c = argb.pixel(x, y);
            if (qAlpha(c) < 128)
                holes = true;
            else
                opaque.push_back(qRgb(qRed(c), qGreen(c), qBlue(c)));
        }
    // Holes take one entry of the limit, so 256 colours leave 255 for the opaque pixels.
    std::vector<QRgb> palette = MedianCut(opaque, colours - (holes ? 1 : 0));
    QList<QRgb> table;
    // The transparent entry goes in first, because the pixel loop gives holes index 0 and starts
    // its search for opaque ones at 1.
    if (holes) table.push_back(qRgba(0, 0, 0, 0));
    for (QRgb c : palette) table.push_back(c);
    QImage out(argb.size(), QImage::Format_Indexed8);
    out.setColorTable(table);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) {
            QRgb c = argb.pixel(x, y);
            int index = 0;
            if (qAlpha(c) >= 128) {
                int best = 1 << 30;
                for (int i = holes ? 1 : 0; i < int(table.size()); ++i) {
                    int dr = qRed(c) - qRed(table[i]), dg = qGreen(c) - qGreen(table[i]),
                        db = qBlue(c) - qBlue(table[i]);
                    // Squared distance with green weighted most and blue least. Its largest value,
                    // 9 * 255 * 255 = 585225, stays well below the starting value of `best`.
                    int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (d < best) {
                        best = d;
                        index = i;
                    }
                }
            }
            out.setPixel(x, y, uint(index));
        }
    // For PNG, quality 0 asks Qt for the strongest compression; the format is lossless, so the
    // pixels do not suffer.
    bool ok = out.save(path, "PNG", 0);
    std::printf("%s: %dx%d, %d colours%s\n", qPrintable(path), out.width(), out.height(), int(table.size()),
                ok ? "" : " FAILED");
    return ok;
}

// Copies alpha as well instead of blending, so a tile's holes remain holes in the sheet. The tile
// has to fit inside it.
void Blit(QImage& sheet, const Canvas& cv, int x0, int y0) {
    QImage img = cv.ToImage();
    for (int y = 0; y < cv.H(); ++y)
        for (int x = 0; x < cv.W(); ++x) sheet.setPixel(x0 + x, y0 + y, img.pixel(x, y));
}

// Expects codes 1..56. Each frayed terrain has its codes in the order of kOffsetSides, so
// subtracting its first code gives the offset.
Canvas TileForCode(Season s, const Palette& p, int code, const QImage& texture) {
    if (code == 1) return CityTile(p, s);
    if (code == 2) return VillageTile(p, s);
    // Land is the top left 32 x 32 pixels of the season's texture.
    if (code == 3) {
        Canvas cv;
        for (int y = 0; y < kTile; ++y)
            for (int x = 0; x < kTile; ++x) {
                QRgb c = texture.pixel(x, y);
                cv.Set(x, y, C(qRed(c), qGreen(c), qBlue(c)));
            }
        return cv;
    }
    if (code >= 4 && code <= 13) return DesertTile(p, s, code - 4);
    if (code >= 14 && code <= 23) return SwampTile(p, s, code - 14);
    if (code >= 24 && code <= 33) return ForestTile(p, s, code - 24);
    // Codes 48..56 give offsets 0..8, so the sea has no patch tile. This has to stay above the
    // switch, whose default would turn these codes into a single mountain.
    if (code >= 48) return SeaTile(p, s, code - 48);
    switch (code) {
    // 34..42 follow the order of kOffsetSides from 0 to 8; the codes after them are the passes,
    // first closed and then open, and 47 falls to the default.
    case 34: return MassifTile(p, s, 0);
    case 35: return MassifTile(p, s, kN | kE);
    case 36: return MassifTile(p, s, kN | kW);
    case 37: return MassifTile(p, s, kS | kE);
    case 38: return MassifTile(p, s, kS | kW);
    case 39: return MassifTile(p, s, kN);
    case 40: return MassifTile(p, s, kE);
    case 41: return MassifTile(p, s, kW);
    case 42: return MassifTile(p, s, kS);
    // The south-east corner of the north-western massif overlaps the
    // north-west corner of the south-eastern one; the pass leads from the
    // north-east to the south-west.
    case 43: return PassTile(p, s, kS | kE, kN | kW, false, true);
    case 44: return PassTile(p, s, kS | kW, kN | kE, false, false);
    case 45: return PassTile(p, s, kS | kE, kN | kW, true, true);
    case 46: return PassTile(p, s, kS | kW, kN | kE, true, false);
    default: return SingleMountain(p, s);
    }
}

}  // namespace

// Writes a picture of the three sheets over their land textures, enlarged,
// with a one-pixel gap between tiles, to look at the artwork.
int Preview(const QDir& res, const QString& out, int zoom) {
    const char* names[3] = {"winter", "summer", "desert"};
    const int gap = 1, pitch = kTile + gap;
    // Eight columns and seven rows for each season, one below the other; at zoom 2 the picture is
    // 528 x 1386.
    QImage all(8 * pitch * zoom, 3 * 7 * pitch * zoom, QImage::Format_RGB32);
    all.fill(qRgb(60, 60, 60));
    for (int s = 0; s < 3; ++s) {
        QImage sheet = QImage(res.filePath(QString("tiles/%1.png").arg(names[s]))).convertToFormat(QImage::Format_ARGB32);
        QImage tex = QImage(res.filePath(QString("textures/%1.png").arg(names[s]))).convertToFormat(QImage::Format_RGB32);
        for (int code = 1; code <= 56; ++code) {
            int col = (code - 1) % 8, row = (code - 1) / 8;
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) {
                    QRgb c = sheet.pixel(col * kTile + x, row * kTile + y);
                    // Holes show the texture at the tile's place in the preview, so the ground
                    // runs on from tile to tile instead of starting afresh in each.
                    if (qAlpha(c) < 128) c = tex.pixel((col * pitch + x) % tex.width(), (row * pitch + y) % tex.height());
                    for (int zy = 0; zy < zoom; ++zy)
                        for (int zx = 0; zx < zoom; ++zx)
                            all.setPixel((col * pitch + x) * zoom + zx, ((s * 7 + row) * pitch + y) * zoom + zy, c);
                }
        }
    }
    return all.save(out) ? 0 : 1;
}

// Cuts a part out of a picture and enlarges it, to look at details.
int Zoom(char** argv) {
    QImage in(QString::fromLocal8Bit(argv[2]));
    const int x = std::atoi(argv[4]), y = std::atoi(argv[5]), w = std::atoi(argv[6]), h = std::atoi(argv[7]);
    const int z = std::atoi(argv[8]);
    // atoi returns 0 for text that is not a number, so a mistyped size or zoom ends here too.
    if (in.isNull() || w <= 0 || h <= 0 || z <= 0) return 1;
    // QImage::scaled does not smooth by default, so each pixel becomes a sharp square.
    return in.copy(x, y, w, h).scaled(w * z, h * z).save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}

int main(int argc, char** argv) {
    // argc counts the program name, so the eight arguments of --zoom make 9 and the four of
    // --preview make 5.
    if (argc == 9 && std::string(argv[1]) == "--zoom") return Zoom(argv);
    if (argc == 5 && std::string(argv[1]) == "--preview")
        return Preview(QDir(QString::fromLocal8Bit(argv[2])), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    if (argc != 2) {
        std::fprintf(stderr, "usage: qvn2tiles RESDIR\n       qvn2tiles --preview RESDIR OUT.png ZOOM\n       qvn2tiles --zoom IN.png OUT.png X Y W H ZOOM\n");
        return 2;
    }
    QDir res(QString::fromLocal8Bit(argv[1]));
    if (!res.mkpath("tiles") || !res.mkpath("textures")) {
        std::fprintf(stderr, "cannot create the folders under %s\n", argv[1]);
        return 1;
    }
    // Collects the results without stopping, so one failed file does not keep the others from
    // being written; the exit code still reports it.
    bool ok = true;
    const char* names[3] = {"winter", "summer", "desert"};
    const int textureSize[3] = {197, 200, 197};
    const int textureColours[3] = {16, 256, 256};
    for (int s = 0; s < 3; ++s) {
        Season season = Season(s);
        QImage texture = MakeTexture(season, textureSize[s]);
        // Has to be saved before the sheet is built, because the land tile is read back from this
        // file.
        ok &= SaveIndexed(texture, res.filePath(QString("textures/%1.png").arg(names[s])), textureColours[s]);
        // The land tile is cut from the texture as the colour reduction left it.
        QImage reduced(res.filePath(QString("textures/%1.png").arg(names[s])));
        Palette p = MakePalette(season);
        // 256 x 224 pixels: code 1 goes to the top left, code 9 starts the second row and code 56
        // ends at the bottom right.
        QImage sheet(8 * kTile, 7 * kTile, QImage::Format_ARGB32);
        sheet.fill(qRgba(0, 0, 0, 0));
        for (int code = 1; code <= 56; ++code)
            Blit(sheet, TileForCode(season, p, code, reduced), ((code - 1) % 8) * kTile, ((code - 1) / 8) * kTile);
        ok &= SaveIndexed(sheet, res.filePath(QString("tiles/%1.png").arg(names[s])), 256);
    }
    ok &= SaveIndexed(NoLandTile().ToImage(), res.filePath("tiles/noland.png"), 256);
    QImage folders(2 * kTile, kTile, QImage::Format_ARGB32);
    folders.fill(qRgba(0, 0, 0, 0));
    Blit(folders, Folder(false), 0, 0);
    Blit(folders, Folder(true), kTile, 0);
    ok &= SaveIndexed(folders, res.filePath("tiles/folders.png"), 256);
    return ok ? 0 : 1;
}
