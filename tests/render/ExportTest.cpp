/*
 * Exports a game map to PNG and checks what comes out: size, pixels, frame, caption, messages and
 * the files left on disk. Tests that look at pixels write into the fixture's scratch directory,
 * take the file apart with ReadPng, and compare it with fixed numbers or with an image drawn
 * directly by the painting functions. ReadPng does not undo row filters, so its pixels are right
 * only for unfiltered 8-bit RGB. Message texts pile up in the fixture's sink until a test clears
 * them, so the expected lists depend on the order of the exports. The caption font is tested on
 * plain images, without a file.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>

#include "RenderTestSupport.h"
#include "files/MapFile.h"
#include "render/Export.h"
#include "render/MiniMap.h"
#include "render/PngWriter.h"
#include "support/MapParams.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

// A PNG file taken apart: its chunks in order and the decoded rows.
struct Png {
    bool signature = false;
    std::vector<std::string> chunks;
    uint32_t width = 0, height = 0;
    int bitDepth = -1, colourType = -1, compression = -1, filter = -1, interlace = -1;
    uint32_t gamma = 0;
    std::vector<unsigned char> idat;
    std::vector<unsigned char> raw;  // inflated: a filter byte and 3 x width bytes per row

    // Needs a decoded, non-empty raw and a pixel inside the picture, since nothing is
    // bounds-checked. Each row takes 1 + 3 * width bytes, the first being its filter byte: at
    // width 3, pixel (2, 1) starts at 1 * 10 + 1 + 6 = 17.
    Rgb Pixel(int x, int y) const {
        const size_t at = size_t(y) * (1 + 3 * width) + 1 + 3 * size_t(x);
        return {raw[at], raw[at + 1], raw[at + 2]};
    }
    int RowFilter(int y) const { return raw[size_t(y) * (1 + 3 * width)]; }
};

// PNG stores its integers with the high byte first. The casts come before the shifts because a
// plain byte is promoted to signed int, where a high byte of 128 or more shifted by 24 would reach
// the sign bit.
uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A missing or unreadable file gives no data and so returns a Png with signature still false.
// Checksums are passed over, not verified.
Png ReadPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Png png;
    static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (data.size() < 8 || !std::equal(kSignature, kSignature + 8, data.begin())) return png;
    png.signature = true;
    size_t at = 8;
    // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte checksum, so 12 bytes is
    // the smallest that can remain. The length counts the body alone.
    while (at + 12 <= data.size()) {
        const uint32_t length = Be32(&data[at]);
        const std::string type(reinterpret_cast<const char*>(&data[at + 4]), 4);
        const unsigned char* body = &data[at + 8];
        // A body that runs past the end of the file stops the walk before any of it is read, and
        // that chunk is not listed.
        if (at + 12 + length > data.size()) break;
        // Neighbouring IDAT chunks are listed once, because an encoder may split the image data
        // into any number of them. A repeat of another type is listed each time, so an exact
        // comparison of the list still catches it.
        if (png.chunks.empty() || png.chunks.back() != type || type != "IDAT") png.chunks.push_back(type);
        if (type == "IHDR") {
            png.width = Be32(body);
            png.height = Be32(body + 4);
            png.bitDepth = body[8];
            png.colourType = body[9];
            png.compression = body[10];
            png.filter = body[11];
            png.interlace = body[12];
        } else if (type == "gAMA") {
            png.gamma = Be32(body);
        } else if (type == "IDAT") {
            // The pieces form a single zlib stream, so they are joined here and inflated together
            // after the loop.
            png.idat.insert(png.idat.end(), body, body + length);
        }
        at += 12 + length;
    }
    // The size expected from IHDR assumes three bytes a pixel. A stream that inflates to more
    // makes uncompress fail, and one that gives less leaves size short; either way raw ends up
    // empty, which is why tests check it before calling Pixel.
    png.raw.resize(size_t(png.height) * (1 + 3 * size_t(png.width)));
    uLongf size = png.raw.size();
    if (uncompress(png.raw.data(), &size, png.idat.data(), png.idat.size()) != Z_OK || size != png.raw.size())
        png.raw.clear();
    return png;
}

// Members are built in order, so scratch must stay above dir, which takes its path from it.
struct ExportFixture : ::testing::Test {
    ScratchDir scratch;
    fs::path dir = scratch.Path();
    CGameMap map = MakeMap();
    CTileSet tiles;
    CollectMessages sink;

    void SetUp() override {
        map.name = "Untitled";
        map.hasName = true;
    }
    // The document only points at the fixture's map and tiles, so later changes to either show
    // through a document already handed out.
    RenderDocument Doc() { return RenderDocument{&map, &tiles, 0, 0}; }
    std::string File(const std::string& name) { return (dir / name).string(); }
};

}  // namespace

TEST_F(ExportFixture, ImageSizesOfTheFourKinds) {
    struct Case {
        int mini, scale, border, width, height;
    };
    // A full-size cell is 33 pixels, so 60 x 40 cells give 1980 x 1320; a mini-map cell is scale
    // pixels, so scale 6 gives 360 x 240. The border adds 33 pixels on each side, 66 in all: 1980
    // + 66 = 2046 and 240 + 66 = 306.
    for (Case c : {Case{0, 6, 1, 2046, 1386}, Case{0, 6, 0, 1980, 1320}, Case{1, 6, 1, 426, 306},
                   Case{1, 2, 0, 120, 80}}) {
        const std::string path = File("size.png");
        ASSERT_EQ(ExportMapPicture(Doc(), ExportOptions{path, c.mini, c.scale, c.border}), 1);
        const Png png = ReadPng(path);
        EXPECT_EQ(png.width, uint32_t(c.width));
        EXPECT_EQ(png.height, uint32_t(c.height));
        int w = 0, h = 0;
        ExportImageSize(map, ExportOptions{path, c.mini, c.scale, c.border}, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    EXPECT_EQ(sink.texts, std::vector<std::string>(4, "Complete export map."));
}

// Signature, IHDR, gAMA, image data, IEND and nothing else; 8-bit RGB, no
// interlacing, gamma 0.45455, zlib at its best compression with a 32K
// window, every row unfiltered; and the rows are what the painter drew.
TEST_F(ExportFixture, PngHoldsExactlyThePaintedPixels) {
    map.SetCellCode(-20, 10, kForest);
    map.SetCellCode(5, 5, kCity);
    map.SetCellCode(10, -8, kSea);
    const std::string path = File("full.png");
    ASSERT_EQ(ExportMapPicture(Doc(), ExportOptions{path, 0, 6, 0}), 1);
    const Png png = ReadPng(path);
    ASSERT_TRUE(png.signature);
    EXPECT_EQ(png.chunks, (std::vector<std::string>{"IHDR", "gAMA", "IDAT", "IEND"}));
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, 2);
    EXPECT_EQ(png.compression, 0);
    EXPECT_EQ(png.filter, 0);
    EXPECT_EQ(png.interlace, 0);
    EXPECT_EQ(png.gamma, 45455u);
    ASSERT_GE(png.idat.size(), 2u);
    EXPECT_EQ(png.idat[0], 0x78);        // deflate, 32K window
    EXPECT_EQ(png.idat[1] >> 6, 3);      // maximum compression
    ASSERT_FALSE(png.raw.empty());

    const QImage painted = PaintToImage(Doc(), 0, 0, 1980, 1320, kModePaintTerrain);
    for (int y = 0; y < 1320; ++y) {
        ASSERT_EQ(png.RowFilter(y), 0) << y;
        // ASSERT rather than EXPECT, so that one wrong pixel ends the test instead of up to 2.6
        // million failures being printed.
        for (int x = 0; x < 1980; ++x) ASSERT_EQ(png.Pixel(x, y), PixelAt(painted, x, y)) << x << "," << y;
    }
}

// The writer takes rows from the top, in blue-green-red order, padded to
// four bytes.
TEST_F(ExportFixture, WritePngReadsRowsTopDownInBgrOrder) {
    // 3 x 2 pixels: 9 bytes a row, padded to 12.
    const unsigned char pixels[24] = {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,
        10, 20, 30, 40, 50, 60, 70, 80, 90, 0xEE, 0xEE, 0xEE,
    };
    const std::string path = File("tiny.png");
    std::vector<std::string> messages;
    ASSERT_EQ(WritePng(path, pixels, 3, 2, &messages), 1);
    EXPECT_TRUE(messages.empty());
    const Png png = ReadPng(path);
    ASSERT_FALSE(png.raw.empty());
    // The first three bytes 1, 2, 3 are blue, green, red, hence (3, 2, 1). The 0xEE filler would
    // turn up in the second row if the writer stepped by 9 bytes instead of 12.
    EXPECT_EQ(png.Pixel(0, 0), Rgb(3, 2, 1));
    EXPECT_EQ(png.Pixel(2, 0), Rgb(9, 8, 7));
    EXPECT_EQ(png.Pixel(0, 1), Rgb(30, 20, 10));
    EXPECT_EQ(png.Pixel(2, 1), Rgb(90, 80, 70));
    EXPECT_EQ(WritePng("", pixels, 3, 2, &messages), 0);
    EXPECT_EQ(WritePng(path, nullptr, 3, 2, &messages), 0);
}

TEST_F(ExportFixture, FrameShadesInwardAndBack) {
    struct Case {
        int set;
        Rgb outer, second;
    };
    for (Case c : {Case{1, {216, 236, 248}, {205, 224, 235}}, Case{2, {128, 212, 88}, {121, 201, 83}}}) {
        tiles.SetTileset(c.set);
        const std::string path = File("frame.png");
        ASSERT_EQ(ExportMapPicture(Doc(), ExportOptions{path, 1, 2, 1}), 1);
        const Png png = ReadPng(path);
        ASSERT_FALSE(png.raw.empty());
        // Halfway down, the row crosses only the left and right sides of the frame, clear of its
        // corners. The picture is 186 x 146 here, so mid is 73.
        const int mid = int(png.height) / 2;
        EXPECT_EQ(png.Pixel(0, mid), c.outer);
        EXPECT_EQ(png.Pixel(1, mid), c.second);
        EXPECT_EQ(png.Pixel(int(png.width) - 1, mid), c.outer);
        EXPECT_EQ(png.Pixel(int(png.width) / 2, int(png.height) - 2), c.second);
        // Darker frame by frame up to the 17th, then lighter up to the 33rd.
        for (int i = 1; i <= 32; ++i) {
            // Blue alone stands for brightness. Index i is frame i + 1, so index 16 is the
            // darkest, the 17th, and index 32 is the last one before the picture.
            const int before = std::get<2>(png.Pixel(i - 1, mid)), now = std::get<2>(png.Pixel(i, mid));
            if (i <= 16)
                EXPECT_LT(now, before) << i;
            else
                EXPECT_GT(now, before) << i;
        }
        // The picture starts inside the 33rd frame: the mini-map's black ring.
        EXPECT_EQ(png.Pixel(33, mid), Rgb(0, 0, 0));
        EXPECT_NE(png.Pixel(32, mid), Rgb(0, 0, 0));
    }
}

TEST_F(ExportFixture, CaptionTextsAndWhereTheyGo) {
    EXPECT_EQ(ExportCaption(map, 0),
              (std::vector<std::string>{
                  "Map: Untitled (60,40), cities: 24, villages: 72. Created by Quivarne Map Editor v2.97"}));
    EXPECT_EQ(ExportCaption(map, 1), (std::vector<std::string>{"Map: Untitled (60,40), cities: 24, villages: 72.",
                                                               "Created by Quivarne Map Editor v2.97"}));
    // The Winter frame is never that white: its red stays at 216 or below.
    auto whiteIn = [](const Png& png, int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 33; x < int(png.width) - 33; ++x) {
                const auto [r, g, b] = png.Pixel(x, y);
                n += r >= 245 && g >= 245 && b >= 245;  // white text, smoothed at its edges
            }
        return n;
    };
    const std::string path = File("caption.png");
    ASSERT_EQ(ExportMapPicture(Doc(), ExportOptions{path, 1, 6, 1}), 1);
    Png png = ReadPng(path);
    EXPECT_GT(whiteIn(png, 6, 33), 50);                                     // first line
    EXPECT_GT(whiteIn(png, int(png.height) - 27, int(png.height)), 50);  // second line
    ASSERT_EQ(ExportMapPicture(Doc(), ExportOptions{path, 0, 6, 1}), 1);
    png = ReadPng(path);
    EXPECT_GT(whiteIn(png, 6, 33), 100);
    // The strip that held the second line of the mini-map caption, here rows 1359 to 1385, must be
    // bare frame in the full-size export.
    EXPECT_EQ(whiteIn(png, int(png.height) - 27, int(png.height)), 0);  // one line only
}

TEST_F(ExportFixture, MiniMapExportFollowsTheViewAndTheLines) {
    map.SetCellCode(-10, 5, kCity);
    map.SetCellCode(-5, 5, kVillage);
    // AssignCell gives cells to the selected object, so the city must be selected first. The
    // village's cell is among them, which gives the line something to join.
    map.SelectObject(-10, 5);
    map.AssignCell(-5, 5);
    map.AssignCell(-9, 5);
    map.ColourCities();
    RenderDocument doc = Doc();
    doc.politicalView = 1;
    doc.showLines = 1;
    const std::string path = File("mini.png");
    ASSERT_EQ(ExportMapPicture(doc, ExportOptions{path, 1, 6, 0}), 1);
    const Png png = ReadPng(path);
    ASSERT_EQ(png.width, 360u);
    QImage expected(360, 240, QImage::Format_RGB32);
    {
        // The block ends the painter before the image is read. The lines go on after the mini-map
        // because they lie on top of it.
        QPainter p(&expected);
        DrawMiniMap(&p, doc, 6);
        DrawMiniLines(&p, map, 6, 0);
    }
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 360; ++x) ASSERT_EQ(png.Pixel(x, y), PixelAt(expected, x, y)) << x << "," << y;
    // Unowned land is white in the political view; the line passes over the city's own cell.
    EXPECT_EQ(png.Pixel(6 * 5 + 3, 6 * 5 + 3), Rgb(255, 255, 255));
    // Cell (x, y) of this map is column x + 30, row 19 - y, so the assigned cell (-9, 5) is column
    // 21, row 14, with its middle at pixel (129, 87). The line from the city in column 20 to the
    // village in column 25 runs through it.
    EXPECT_EQ(png.Pixel(6 * 21 + 3, 6 * 14 + 3), Rgb(0, 0, 0));
}

TEST_F(ExportFixture, FailuresLeaveNoPicture) {
    const std::string path = (dir / "no such folder" / "map.png").string();
    EXPECT_EQ(ExportMapPicture(Doc(), ExportOptions{path, 0, 6, 1}), 0);
    EXPECT_EQ(sink.texts, std::vector<std::string>{"There was errors in export map."});
    EXPECT_FALSE(fs::exists(path));
    // A disk that fills up: the writer's own message, then the export's.
    if (fs::exists("/dev/full")) {
        sink.texts.clear();
        // On Linux this device opens normally but fails every write for lack of space, so the
        // error arises in the writer and not on opening.
        EXPECT_EQ(ExportMapPicture(Doc(), ExportOptions{"/dev/full", 1, 2, 0}), 0);
        EXPECT_EQ(sink.texts, (std::vector<std::string>{"Error in writing png file /dev/full\n",
                                                        "There was errors in export map."}));
        sink.texts.clear();
        EXPECT_EQ(ExportMapPicture(Doc(), ExportOptions{"/dev/full", 0, 6, 1}), 0);
        EXPECT_EQ(sink.texts.size(), 2u);
    }
    // No picture of that size can be made.
    sink.texts.clear();
    EXPECT_EQ(ExportMapPicture(Doc(), ExportOptions{File("x.png"), 1, 0, 1}), 0);
    // Sixty columns of 2^28 pixels come to about 16 billion, far beyond a 32-bit int, so the size
    // must be refused before any such product is used as a width.
    EXPECT_EQ(ExportMapPicture(Doc(), ExportOptions{File("x.png"), 1, 1 << 28, 1}), 0);
    EXPECT_EQ(sink.texts, std::vector<std::string>(2, "Error creating DIB section in ExportMap."));
    EXPECT_FALSE(fs::exists(File("x.png")));
    // Without a map there is nothing to export.
    EXPECT_EQ(ExportMapPicture(RenderDocument{nullptr, &tiles, 0, 0}, ExportOptions{File("x.png"), 0, 6, 1}), 0);
}

TEST_F(ExportFixture, NeverWritesOverItsOwnMapAndKeepsTheOldPicture) {
    const std::string mapFile = File("map.qv2");
    ASSERT_EQ(SaveToFile(map, mapFile, 1), 1);
    std::ifstream in(mapFile, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The link target is relative to the link's own directory. Through it the map is reached under
    // another name, so comparing path strings would not be enough to protect it.
    fs::create_symlink("map.qv2", dir / "link.png");
    RenderDocument doc = Doc();
    doc.mapPath = mapFile;
    for (const std::string& target : {mapFile, File("link.png")}) {
        SCOPED_TRACE(target);
        sink.texts.clear();
        EXPECT_EQ(ExportMapPicture(doc, ExportOptions{target, 1, 2, 0}), 0);
        EXPECT_EQ(sink.texts,
                  std::vector<std::string>{"Can't write the picture over its own map file " + target + "."});
        std::ifstream again(mapFile, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), saved);
    }
    // Any other file is replaced whole, and only once the picture is complete.
    sink.texts.clear();
    EXPECT_EQ(ExportMapPicture(doc, ExportOptions{File("map.png"), 1, 2, 0}), 1);
    const auto size = fs::file_size(File("map.png"));
    fs::permissions(File("map.png"), fs::perms::owner_read);
    // The old picture is now read-only, and this export must fail without touching it. It asks for
    // the full-size bordered picture instead of the small mini-map, so that a replaced file would
    // show in its size.
    EXPECT_EQ(ExportMapPicture(doc, ExportOptions{File("map.png"), 0, 6, 1}), 0);
    EXPECT_EQ(fs::file_size(File("map.png")), size);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"Complete export map.", "There was errors in export map."}));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory order is unspecified, hence the sort. The exact list also shows that neither the
    // finished nor the failed export left a temporary file behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.png", "map.png", "map.qv2"}));
}

// On a worker thread: the job's messages handed back instead of shown.
TEST_F(ExportFixture, AJobOnAWorkerThreadPaintsItsOwnCopy) {
    CExportJob job(Doc(), ExportOptions{File("t.png"), 0, 6, 1});
    // The lambda refers to job, so job must outlive the thread. It does even if an assertion
    // returns early: result is destroyed first, and the destructor of a future from std::async
    // waits for the thread.
    std::future<ExportResult> result = std::async(std::launch::async, [&job] { return job.Run(); });
    // The document may change while the job runs: the job paints its own copy.
    map.SetCellCode(0, 0, kSea);
    map.name = "Changed";
    ASSERT_EQ(result.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    const ExportResult r = result.get();
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Complete export map."});
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(ReadPng(File("t.png")).width, 2046u);
}

// The caption font: a space draws nothing; each character's ink lies within
// its advance (plus the one column that smoothing may add); a word is its
// letters side by side.
TEST(CaptionFont, GlyphsSitInTheirCells) {
    const CaptionFont font;
    ASSERT_GT(font.LineHeight(), 8);
    ASSERT_LT(font.LineHeight(), 27);  // fits the frame
    // Draws white on black from column 10, and passes back through end the column where the next
    // character would start.
    auto draw = [&](const std::string& text, int* end = nullptr) {
        QImage img(200, 30, QImage::Format_RGB32);
        img.fill(Qt::black);
        QPainter p(&img);
        const int x = font.Draw(p, 10, 5, text);
        if (end) *end = x;
        return img;
    };
    // With no ink at all, last stays -1 and first stays 1000, past the 200-pixel image. Any red
    // above zero counts, so faint smoothed edges are included.
    auto inkColumns = [](const QImage& img, int* first, int* last) {
        *first = 1000, *last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qRed(img.pixel(x, y)) > 0) {
                    *first = std::min(*first, x);
                    *last = std::max(*last, x);
                }
    };
    int first = 0, last = 0, end = 0;
    inkColumns(draw(" ", &end), &first, &last);
    EXPECT_EQ(last, -1);
    // A space leaves no ink but must still move the position on.
    EXPECT_GT(end, 10);
    for (char c : std::string("!AMWgjy|.:09@")) {
        inkColumns(draw(std::string(1, c), &end), &first, &last);
        EXPECT_GE(first, 10) << c;
        EXPECT_LE(last, end) << c;
        EXPECT_GT(last, 10) << c;
    }
    int endM = 0;
    const QImage m = draw("M", &endM);
    const QImage mm = draw("MM");
    // The second M starts at endM instead of 10, so each column of the single letter is found endM
    // - 10 further right.
    for (int y = 0; y < 30; ++y)
        for (int x = 10; x < endM; ++x) ASSERT_EQ(mm.pixel(x + endM - 10, y), m.pixel(x, y)) << x << "," << y;
}

// Followed, the export paints in strips and writes the same file; a stop
// asked meanwhile leaves no file and no message.
TEST_F(ExportFixture, AFollowedExportWritesTheSameFileAndCanBeStopped) {
    map.SetCellCode(-20, 10, kForest);
    map.SetCellCode(5, 5, kCity);
    map.SetCellCode(5, 6, kVillage);
    map.SetCellCode(10, -8, kSea);
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (int border : {1}) {
        const ExportOptions plain{File("plain.png"), 0, 6, border};
        const ExportOptions followed{File("followed.png"), 0, 6, border};
        ASSERT_EQ(CExportJob(Doc(), plain).Run().ok, 1);
        ExportControl control;
        // The control is shared with the running job, which reports its progress in percent and
        // looks at cancel.
        const ExportResult result = CExportJob(Doc(), followed).Run(&control);
        ASSERT_EQ(result.ok, 1);
        EXPECT_EQ(control.percent.load(), 100);
        // Equal bytes are stricter than equal pixels: painting in strips must not alter the
        // compressed stream either.
        EXPECT_EQ(bytes(followed.fileName), bytes(plain.fileName)) << border;
    }

    ExportControl control;
    // Set before Run, so the stop does not depend on timing. The result has ok at 0 like a
    // failure, but cancelled tells the two apart, and unlike a failure it brings no message.
    control.cancel = true;
    const ExportOptions stopped{File("stopped.png"), 0, 6, 1};
    const ExportResult result = CExportJob(Doc(), stopped).Run(&control);
    EXPECT_EQ(result.ok, 0);
    EXPECT_EQ(result.cancelled, 1);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_FALSE(fs::exists(stopped.fileName));
}
