/*
 * Tests saving a map to a gzip text file and loading it back. The save tests build a map in
 * memory, save it and compare the unpacked text or the reloaded map; the reader tests put a file
 * together from FileParts, often with one piece damaged, and check the map or the exact message. A
 * file is a format line followed by the members geo, city, village, cityarea and villarea: geo
 * holds bounds, terrain and table sizes, the others objects and owners. Each test works in its own
 * ScratchDir, and CollectMessages must exist before the call whose messages are checked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "files/FilesTestUtil.h"
#include "files/MapFile.h"
#include "model/GameMap.h"
#include "model/MapLimits.h"
#include "support/MapParams.h"
#include "support/MapText.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

namespace {

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// A drawn map (support/MapText.h) with a name.
std::unique_ptr<CGameMap> Drawn(const std::vector<std::string>& rows) {
    auto map = DrawMap(rows);
    map->name = "Drawn";
    map->hasName = true;
    return map;
}

// EXPECT_EQ is used because gtest's ASSERT macros return without a value and do not compile in a
// function that returns a string. The file name is fixed: a second call with the same dir replaces
// the first file, and some tests load saved.qv2 again themselves.
std::string Saved(CGameMap& map, const ScratchDir& dir, int placedOnly = 0) {
    std::string path = dir.File("saved.qv2");
    EXPECT_EQ(SaveToFile(map, path, placedOnly), 1);
    return ReadGz(path);
}

// A small valid file, member by member; tests damage one piece.
struct FileParts {
    // The reader takes these numbers, while the damage cases expect 4:1 and 1:2 to be refused as
    // too new, so 3 and 1 are the highest it accepts.
    std::string format = "Quivarne Map:3:1\n";
    std::string geoHead = "[CORNERS]\nGAME=Test\nWEEK=7\nLEFT=0\nRIGHT=5\nTOP=4\nEND=0\n[MAP]\n";
    // Rows run from TOP down to END, so the second one is y = 3 with forest at (3, 3), and the
    // next holds a mountain at (2, 2). M0 is one cell in two characters, so that row is longer as
    // text but still 6 cells wide. The pass at (3, 1) is valid because the mountain lies
    // above-left of it. Damage cases reach into this string by offset: the first row takes 7
    // characters, so offset 7 starts y = 3.
    std::string rows = "nnnnnn\nnGGFGn\nnGM0GSn\nnGGPGn\nnnnnnn\n";
    // Damage cases step just over these table sizes with city 3 and village 7.
    std::string geoTail = "[EOF]\nCITIES=2\nVILLAGES=6\n";
    // The fields are number, extra, name, x, y and 17 params. City 2 stands before city 1, so the
    // reader must file a record by its number and not by its line.
    std::string city = "2$0$Beta$4$1" + Repeat('$', 0) + "$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0\n"
                       "1$5$Alpha$1$3$1$2$3$4$5$6$7$8$9$10$11$12$13$14$15$16$17\n";
    // The fields are number, owner city, extra, name, x and y: village 1 belongs to city 1 and
    // stands at (2, 1).
    std::string village = "1$1$9$Vill$2$1\n";
    // Each area line is owner, x, y. City 1 holds its own cell (1, 3) and also (1, 2); city 2
    // holds its own cell (4, 1). The village cell (2, 1) has no line here: its city comes from the
    // village record.
    std::string cityarea = "1$1$3\n1$1$2\n2$4$1\n";
    std::string villarea = "1$2$1\n1$2$3\n";
    // A header may claim another size than its body has.
    std::string claimed;
    // Used only when claimed names a member. The body follows unchanged after a header with this
    // size, so a test can claim 40000000 bytes without producing them.
    long long claimedSize = 0;
    std::string Text() const {
        auto member = [&](const char* name, const std::string& body) {
            return claimed == name ? ":" + claimed + ":" + std::to_string(claimedSize) + ":\n" + body
                                   : Member(name, body);
        };
        // The order matches what the writer produces. FramingAndOpeningFailures also relies on it:
        // it cuts the text in front of cityarea and inside villarea, the last member.
        return format + member("geo", geoHead + rows + geoTail) + member("city", city) +
               member("village", village) + member("cityarea", cityarea) + member("villarea", villarea);
    }
};

// Only the first %s is replaced, and a message without one comes back unchanged.
std::string WithPath(std::string message, const std::string& path) {
    size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, path);
    return message;
}

}  // namespace

TEST(MapFile, DefaultMapIsWrittenExactly) {
    CGameMap map = MakeMap();
    map.name = "Untitled";
    map.hasName = true;
    ScratchDir dir;
    std::string rows = Repeat('n', 60) + "\n";
    // Rows 19 and -20 are the border. The 38 rows between them have 58 land cells inside two
    // border cells, which makes 40 rows of 60 characters.
    for (int y = 18; y >= -19; --y) rows += "n" + Repeat('G', 58) + "n\n";
    rows += Repeat('n', 60) + "\n";
    std::string geo = "[CORNERS]\nGAME=Untitled\nWEEK=0\nLEFT=-30\nRIGHT=29\nTOP=19\nEND=-20\n[MAP]\n" + rows +
                      "[EOF]\nCITIES=24\nVILLAGES=72\n";
    std::string expected = "Quivarne Map:2:1\n" + Member("geo", geo) +
                           ":city:0:\n:village:0:\n:cityarea:0:\n:villarea:0:\n";
    EXPECT_EQ(Saved(map, dir, 1), expected);
    // Free table entries are never written, so the same map saved as a
    // complete one still reads back.
    EXPECT_EQ(Saved(map, dir, 0), expected);

    // One forest cell is enough to raise the first number of the format line from 2 to 3. Rows
    // begin at x = -30, so x = 0 is the 31st cell: one n and 29 G stand before the F, 28 G and one
    // n after it.
    map.CellAt(0, 0).code = kForest;
    std::string level3 = Saved(map, dir);
    EXPECT_EQ(level3.substr(0, 17), "Quivarne Map:3:1\n");
    EXPECT_NE(level3.find("n" + Repeat('G', 29) + "F" + Repeat('G', 28) + "n\n"), std::string::npos);
}

TEST(MapFile, EveryCodeHasItsCellText) {
    auto map = Drawn({"dsf~x79^", "..C.V13o"});
    // The drawing gets a border of one cell, so left + 1 and top - 1 address its first character.
    // The four codes set here replace drawn cells, to cover edge tiles, a closed pass and a
    // mountain variant.
    map->CellAt(map->left + 2, map->top - 1).code = 9;     // a desert edge tile
    map->CellAt(map->left + 4, map->top - 1).code = 55;    // a shore tile
    map->CellAt(map->left + 1, map->top - 2).code = kPassNESW;
    map->CellAt(map->left + 2, map->top - 2).code = kMountainN;
    ScratchDir dir;
    std::string text = Saved(*map, dir);
    // Compared with the drawing, the plain desert cell and the desert edge tile both give D, the
    // shore tile gives S, and x gives n. City and village cells are written as G, since their own
    // members record them. kPassNESW gives Ms and kMountainN gives M2, while the drawn o gives P.
    EXPECT_NE(text.find("\nnnnnnnnnnn\nnDDFSnM1M3M9n\nnMsM2GGGM7M5Pn\nnnnnnnnnnn\n"), std::string::npos) << text;
}

TEST(MapFile, RoundTripKeepsWhatTheFormatHolds) {
    auto map = Drawn({
        "..fff..79.",
        "..fff..13o",
        "~~.......^",
        "~~.C..V...",
        "dd....ss..",
        "dd.C..ss.V",
    });
    // Records with every field set, and ownership of every kind.
    ASSERT_EQ(map->cityCount, 2);
    ASSERT_EQ(map->villageCount, 2);
    CityRecord& c1 = map->cities[1];
    c1.extra = -7;
    // The values run from -800 to 800 in steps of 100, so a lost sign or a shifted position shows
    // in the comparison.
    for (int i = 0; i < 17; ++i) c1.params[i] = static_cast<int16_t>(i * 100 - 800);
    map->SetCityName(1, "First City");
    map->villages[1].ownerCity = 1;
    map->villages[1].extra = 42;
    // The cell must name the same city as the record's ownerCity. Loading sets the city of a
    // village cell from the village record, so a cell left at 0 here would differ from the loaded
    // one.
    map->CellAt(map->villages[1].x, map->villages[1].y).city = 1;
    map->villages[2].ownerCity = 2;
    map->CellAt(map->villages[2].x, map->villages[2].y).city = 2;
    // City 1 is the upper C, in the fourth drawn row and column. The offsets below depend on the
    // drawing: two rows up is forest, and three columns right and one row down is swamp.
    int cx = map->cities[1].x, cy = map->cities[1].y;
    map->CellAt(cx + 1, cy).city = 1;          // owned by a city directly
    map->CellAt(cx - 1, cy).city = 2;
    map->CellAt(cx, cy + 2).city = 1;          // a forest cell
    map->CellAt(cx + 3, cy - 1).village = 1;   // owned by a village (swamp)
    map->CellAt(map->right - 1, map->top - 2).village = 2;  // the open pass

    ScratchDir dir;
    std::string path = dir.File("round.qv2");
    ASSERT_EQ(SaveToFile(*map, path, 0), 1);
    CollectMessages messages;
    std::unique_ptr<CGameMap> back = LoadFromFile(path);
    ASSERT_TRUE(back) << (messages.texts.empty() ? "" : messages.texts[0]);
    EXPECT_TRUE(messages.texts.empty());

    EXPECT_EQ(back->columns, map->columns);
    EXPECT_EQ(back->rows, map->rows);
    EXPECT_EQ(back->left, map->left);
    EXPECT_EQ(back->right, map->right);
    EXPECT_EQ(back->top, map->top);
    EXPECT_EQ(back->bottom, map->bottom);
    EXPECT_EQ(back->name, "Drawn");
    EXPECT_EQ(back->maxCities, 24);
    EXPECT_EQ(back->maxVillages, 72);
    EXPECT_EQ(back->cityCount, 2);
    EXPECT_EQ(back->villageCount, 2);
    // The text expected in DefaultMapIsWrittenExactly has no line for these three values, so the
    // loader has to supply them.
    EXPECT_EQ(back->villPerCity, 3);
    EXPECT_EQ(back->areaPerCity, 21);
    EXPECT_EQ(back->areaPerVill, 10);
    for (int i = 1; i <= 2; ++i) {
        const CityRecord &a = map->cities[i], &b = back->cities[i];
        EXPECT_EQ(b.number, a.number);
        EXPECT_EQ(b.extra, a.extra);
        EXPECT_EQ(back->GetCityName(i), map->GetCityName(i));
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(0, std::memcmp(b.params, a.params, sizeof a.params));
        const VillageRecord &va = map->villages[i], &vb = back->villages[i];
        EXPECT_EQ(vb.number, va.number);
        EXPECT_EQ(vb.ownerCity, va.ownerCity);
        EXPECT_EQ(vb.extra, va.extra);
        EXPECT_EQ(back->GetVillageName(i), map->GetVillageName(i));
        EXPECT_EQ(vb.x, va.x);
        EXPECT_EQ(vb.y, va.y);
    }
    // Numbers start at 1 and two objects were placed, so entry 3 is the first free one; a free
    // entry has number 0.
    EXPECT_EQ(back->cities[3].number, 0);
    EXPECT_EQ(back->villages[3].number, 0);

    // Terrain: desert and swamp come back as Land; forest and sea get their
    // edge tiles recomputed, which is what the editor computes for the
    // same terrain with desert and swamp turned into Land.
    for (int x = map->left; x <= map->right; ++x) {
        for (int y = map->bottom; y <= map->top; ++y) {
            // Comparing the class rather than the code also catches desert and swamp cells that
            // hold an edge tile.
            int t = TerrainClass(map->CellAt(x, y).code);
            if (t == kDesert || t == kSwamp) map->CellAt(x, y).code = kLand;
        }
    }
    // This has to follow the whole replacement loop, because an edge tile depends on the
    // neighbouring cells. Run earlier, it would choose tiles against desert or swamp that the
    // loaded map no longer has.
    map->FixTransitions(map->left, map->bottom, map->right, map->top);
    int forestEdges = 0;
    for (int x = map->left + 1; x < map->right; ++x) {
        for (int y = map->bottom + 1; y < map->top; ++y) {
            SCOPED_TRACE(testing::Message() << "cell " << x << "," << y);
            const MapCell &a = map->CellAt(x, y), &b = back->CellAt(x, y);
            EXPECT_EQ(b.code, a.code);
            EXPECT_EQ(b.city, a.city);
            EXPECT_EQ(b.village, a.village);
            forestEdges += b.code > kForest && b.code < kMountain;
        }
    }
    // Guards the comparison itself: without any code strictly between kForest and kMountain, the
    // loops above could pass on a map in which no forest edge was ever computed.
    EXPECT_GT(forestEdges, 0);
}

TEST(MapFile, PlacedOnlyWritesTheCompactedObjects) {
    auto map = Drawn({"C.C.C.", "......", "......"});
    map->RemoveCity(map->cities[3].x, map->cities[3].y);
    int five = 0;
    // Fill numbers 3 and 4, place a fifth, then free 3 and 4 again.
    for (int i = 0; i < 3; ++i) {
        // Cities 1 and 2 are still in place and the lowest free number is given out first, so the
        // three turns yield 3, 4 and 5. The cell's code and city number are set here as well as
        // the table entry.
        int x = map->left + 1 + i, y = map->top - 2;
        map->CellAt(x, y).code = kCity;
        five = map->AddCity(x, y);
        map->CellAt(x, y).city = five;
    }
    ASSERT_EQ(five, 5);
    map->RemoveCity(map->left + 1, map->top - 2);
    map->RemoveCity(map->left + 2, map->top - 2);
    ASSERT_EQ(map->cityCount, 3);
    ScratchDir dir;
    std::string text = Saved(*map, dir, 1);
    size_t at = text.find(":city:");
    ASSERT_NE(at, std::string::npos);
    std::string cityMember = text.substr(at, text.find(":village:") - at);
    EXPECT_EQ(std::count(cityMember.begin(), cityMember.end(), '\n'), 4);  // header + 3 lines
    EXPECT_NE(cityMember.find("\n3$0$City #5$"), std::string::npos) << cityMember;

    CollectMessages messages;
    auto back = LoadFromFile(dir.File("saved.qv2"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cityCount, 3);
    // Closing the gaps does not shrink the table. The cell must follow the new number, as a 5 left
    // in it would point at a free entry.
    EXPECT_EQ(back->maxCities, 24);
    EXPECT_EQ(back->CellAt(map->left + 3, map->top - 2).city, 3);
}

TEST(MapFile, NamesThatWouldBreakTheFileAreWrittenWithBlanks) {
    auto map = Drawn({"C.V", "..."});
    static const char kName[] = "Map\r\nwith $ and \0 end";
    // The length is passed because a string built from the literal alone would end at the inner
    // NUL. sizeof also counts the closing NUL, hence the - 1.
    map->name = std::string(kName, sizeof kName - 1);
    map->SetCityName(1, "a$b\rc\nd");
    map->SetVillageName(1, std::string("v\0$w", 4));
    ScratchDir dir;
    std::string text = Saved(*map, dir);
    // \r and \n become one blank each, and the NUL becomes a blank between two existing ones,
    // which makes three. The $ stays in the map name, which runs to the end of its line, but is
    // replaced in city and village names, where $ separates the fields.
    EXPECT_NE(text.find("\nGAME=Map  with $ and   end\n"), std::string::npos);
    EXPECT_NE(text.find("\n1$0$a b c d$"), std::string::npos);
    EXPECT_NE(text.find("\n1$0$0$v  w$"), std::string::npos);
    CollectMessages messages;
    auto back = LoadFromFile(dir.File("saved.qv2"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Map  with $ and   end");
    EXPECT_EQ(back->GetCityName(1), "a b c d");
    EXPECT_EQ(back->GetVillageName(1), "v  w");
}

TEST(MapFile, WideMapsReadBack) {
    // Rows of far more than 255 characters.
    CGameMap map = MakeMap({.columns = 600, .rows = 5});
    // These 299 mountain cells take two characters each, so the row has 600 + 299 = 899
    // characters.
    for (int x = -299; x < 299; x += 2) map.CellAt(x, 0).code = kMountainSingle;
    map.name = std::string(400, 'N');
    ScratchDir dir;
    std::string path = dir.File("wide.qv2");
    ASSERT_EQ(SaveToFile(map, path, 1), 1);
    CollectMessages messages;
    auto back = LoadFromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->columns, 600);
    // The name is cut where the game's line ends.
    EXPECT_EQ(back->name, map.name.substr(0, 250));
    EXPECT_EQ(back->CellAt(297, 0).code, kMountainSingle);
    EXPECT_EQ(back->CellAt(298, 0).code, kLand);
}

TEST(MapFile, FullTablesKeepTheirNumbersInTheCells) {
    // Every entry of the largest tables in use: the cells hold the highest
    // numbers a file may give, as objects and as owners.
    CGameMap map(80, 80, -40, -40, kMaxMapCities, kMaxMapVillages, 3, 21, 10);
    // Lists the 78 x 78 = 6084 cells inside the border. There must be at least one for every city
    // and village plus two more, which are assigned to owners below.
    std::vector<std::pair<int, int>> free;
    for (int x = map.left + 1; x < map.right; ++x)
        for (int y = map.bottom + 1; y < map.top; ++y) free.emplace_back(x, y);
    size_t next = 0;
    // Puts an object on the next unused cell and returns its position. next only moves forward, so
    // no cell gets two objects, and after the loops free[next] is the first cell still unused.
    auto place = [&](int code) {
        auto [x, y] = free[next++];
        MapCell& cell = map.CellAt(x, y);
        cell.code = code;
        if (code == kCity) cell.city = static_cast<int16_t>(map.AddCity(x, y));
        else cell.village = static_cast<int16_t>(map.AddVillage(x, y));
        return std::pair{x, y};
    };
    std::pair<int, int> lastCity, lastVillage;
    for (int i = 0; i < kMaxMapCities; ++i) lastCity = place(kCity);
    for (int i = 0; i < kMaxMapVillages; ++i) lastVillage = place(kVillage);
    ASSERT_EQ(map.CellAt(lastCity.first, lastCity.second).city, kMaxMapCities);
    ASSERT_EQ(map.CellAt(lastVillage.first, lastVillage.second).village, kMaxMapVillages);
    // AssignCell gives a cell to the selected object, so each selection has to come right before
    // its assignment. free[next] goes to the last city and free[next + 1] to the last village,
    // which puts the highest numbers into the area members too.
    map.SelectObject(lastCity.first, lastCity.second);
    map.AssignCell(free[next].first, free[next].second);
    map.SelectObject(lastVillage.first, lastVillage.second);
    map.AssignCell(free[next + 1].first, free[next + 1].second);
    map.ClearSelection();
    map.name = "Full";
    map.hasName = true;

    ScratchDir dir;
    const std::string path = dir.File("full.qv2");
    ASSERT_EQ(SaveToFile(map, path, 0), 1);
    CollectMessages messages;
    auto back = LoadFromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cityCount, kMaxMapCities);
    EXPECT_EQ(back->villageCount, kMaxMapVillages);
    int city = 0, village = 0;
    back->GetOwners(lastCity.first, lastCity.second, &city, &village);
    EXPECT_EQ(city, kMaxMapCities);
    EXPECT_EQ(back->FindVillageAt(lastVillage.first, lastVillage.second), kMaxMapVillages);
    EXPECT_EQ(back->GetOwnerCity(free[next].first, free[next].second), kMaxMapCities);
    back->GetOwners(free[next + 1].first, free[next + 1].second, &city, &village);
    EXPECT_EQ(village, kMaxMapVillages);
    for (int x = back->left; x <= back->right; ++x)
        for (int y = back->bottom; y <= back->top; ++y) {
            const MapCell& a = map.CellAt(x, y);
            const MapCell& b = back->CellAt(x, y);
            // ASSERT stops at the first differing cell; with EXPECT, a systematic error could
            // print up to 6400 failures.
            ASSERT_TRUE(a.code == b.code && a.city == b.city && a.village == b.village) << x << "," << y;
        }
}

TEST(MapFile, FailedSaveKeepsTheOldFile) {
    ScratchDir dir;
    std::string path = dir.File("keep.qv2");
    WritePlain(path, "old contents");
    CGameMap map = MakeMap({.columns = 10, .rows = 10});
    map.CellAt(0, 0).code = -1;  // no cell text for it
    CollectMessages messages;
    EXPECT_EQ(SaveToFile(map, path, 1), 0);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(ReadGz(path), "old contents");
    // The old text is intact and nothing else lies in the directory, so a save that fails halfway
    // must neither touch the target nor leave a partial file behind. ReadGz can check this because
    // zlib hands plain text through.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"keep.qv2"});

    map.CellAt(0, 0).code = kLand;
    EXPECT_EQ(SaveToFile(map, dir.File("no/such/dir.qv2"), 1), 0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{WithPath("Error open or create file %s.\n",
                                                                dir.File("no/such/dir.qv2"))});
    // A directory in the way: the write succeeds, the rename cannot.
    std::filesystem::create_directory(dir.File("taken"));
    // The inner directory makes taken non-empty, so a plain remove of the target could not clear
    // the way either.
    std::filesystem::create_directory(dir.File("taken/x"));
    messages.texts.clear();
    EXPECT_EQ(SaveToFile(map, dir.File("taken"), 1), 0);
    EXPECT_EQ(messages.texts, std::vector<std::string>{WithPath("Error open or create file %s.\n", dir.File("taken"))});
    // The two entries are keep.qv2 and taken; a temporary file left after the failed rename would
    // be a third.
    EXPECT_EQ(dir.Entries().size(), 2u);

    EXPECT_EQ(SaveToFile(map, path, 1), 1);
    EXPECT_EQ(ReadGz(path).substr(0, 17), "Quivarne Map:2:1\n");
}

TEST(MapFileReader, ReadsTheHandMadeFile) {
    FileParts parts;
    ScratchDir dir;
    CollectMessages messages;
    // The same text is stored packed and unpacked, and the reader must give the same map for both.
    for (bool compressed : {true, false}) {
        std::string path = dir.File(compressed ? "gz.qv2" : "plain.qv2");
        (compressed ? WriteGz : WritePlain)(path, parts.Text());
        auto map = LoadFromFile(path);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->name, "Test");
        EXPECT_EQ(map->columns, 6);
        EXPECT_EQ(map->rows, 5);
        EXPECT_EQ(map->maxCities, 2);
        EXPECT_EQ(map->maxVillages, 6);
        EXPECT_EQ(map->cityCount, 2);
        EXPECT_EQ(map->villageCount, 1);
        EXPECT_EQ(map->GetCityName(1), "Alpha");
        EXPECT_EQ(map->cities[1].extra, 5);
        EXPECT_EQ(map->cities[1].params[16], 17);
        // The grid has G at this and the next two positions; the object codes come from the city
        // and village records.
        EXPECT_EQ(map->CodeAt(1, 3), kCity);
        EXPECT_EQ(map->CodeAt(4, 1), kCity);
        EXPECT_EQ(map->CodeAt(2, 1), kVillage);
        EXPECT_EQ(map->CodeAt(2, 2), kMountain);
        EXPECT_EQ(map->CodeAt(3, 1), kPassNWSEOpen);  // mountain above-left
        EXPECT_EQ(map->CellAt(2, 1).city, 1);            // village of city 1
        EXPECT_EQ(map->CellAt(1, 2).city, 1);
        EXPECT_EQ(map->CellAt(2, 3).village, 1);
        // Village 1 belongs to city 1, but that city is not copied to the village's area cells.
        // Only the village's own cell carries it.
        EXPECT_EQ(map->CellAt(2, 3).city, 0);
        EXPECT_EQ(map->areaCountsValid, 0);
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST(MapFileReader, TableSizesAndPasses) {
    ScratchDir dir;
    std::string path = dir.File("t.qv2");
    CollectMessages messages;
    // The text in before goes in front of [MAP], and after follows the grid. Sizes after the grid
    // win over earlier ones, and a size found in neither place becomes 24 cities or 72 villages.
    struct Case {
        const char* what;
        std::string before, after, rows;
        int cities, villages, passCode;
    };
    // The pass at (2, 2) has mountains both above-left at (1, 3) and above-right at (3, 3).
    // Above-left decides, giving kPassNWSEOpen; the last case has only the mountain at (3, 3) and
    // gives kPassNESWOpen.
    const std::string passRows = "nnnnnn\nnM0GM0Gn\nnGPGGn\nnGGGGn\nnnnnnn\n";
    const std::vector<Case> cases = {
        {"sizes before the grid", "CITIES=5\nVILLAGES=15\n", "[EOF]\n", passRows, 5, 15, kPassNWSEOpen},
        {"no sizes at all", "", "[EOF]\n", passRows, 24, 72, kPassNWSEOpen},
        {"after overrides before", "CITIES=5\nVILLAGES=15\n", "[EOF]\nCITIES=7\nVILLAGES=21\n", passRows, 7, 21,
         kPassNWSEOpen},
        {"only the first line parses", "", "[EOF]\nCITIES=9\nnothing\n", passRows, 9, 72, kPassNWSEOpen},
        {"mountain only above-right", "", "[EOF]\n", "nnnnnn\nnGGM0Gn\nnGPGGn\nnGGGGn\nnnnnnn\n", 24, 72,
         kPassNESWOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileParts parts;
        parts.geoHead = "[CORNERS]\nGAME=\nWEEK=0\nLEFT=0\nRIGHT=5\nTOP=4\nEND=0\n" + c.before + "[MAP]\n";
        parts.rows = c.rows;
        parts.geoTail = c.after;
        // Empty members are valid; a map without objects is saved that way.
        parts.city = parts.village = parts.cityarea = parts.villarea = "";
        WriteGz(path, parts.Text());
        auto map = LoadFromFile(path);
        ASSERT_TRUE(map);
        EXPECT_EQ(map->name, "");
        EXPECT_EQ(map->maxCities, c.cities);
        EXPECT_EQ(map->maxVillages, c.villages);
        // Object numbers index the table directly and start at 1, so 5 cities need 6 entries.
        EXPECT_EQ(static_cast<int>(map->cities.size()), c.cities + 1);
        EXPECT_EQ(static_cast<int>(map->villages.size()), c.villages + 1);
        EXPECT_EQ(map->CodeAt(2, 2), c.passCode);
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST(MapFileReader, DamageGivesItsMessageAndNoMap) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*damage)(FileParts&);
        const char* message;
    };
    const char* reading = "Error reading map %s.\n";
    // Claimed sizes just beyond what a map of these bounds (6 x 5) and
    // tables (2 cities, 6 villages) can need; the bodies stay small.
    const char* badGeo = "Error: bad sub-file \"geo\" in %s";
    // badGeo covers the head, the table sizes and the member size, invalidGeo the cells of the
    // grid. Neither ends in a newline, unlike the other messages, and the texts are compared
    // whole.
    const char* invalidGeo = "Error: invalid value in sub-file \"geo\" in %s";
    // Numbers must be unique and lie within both the table and the count of lines. A single line
    // with number 2 is therefore refused although the table has two entries, and the same happens
    // when a NUL hides the line of city 1.
    const char* badCity = "Bad unit number in sub-file \"city\" in %s\n";
    const char* invalidCity = "Invalid string format in sub-file \"city\" in %s\n";
    const char* badVillage = "Bad unit number in sub-file \"village\" in %s\n";
    const char* invalidVillage = "Invalid string format in sub-file \"village\" in %s\n";
    const char* invalidCityArea = "Invalid string format in sub-file \"cityarea\" in %s\n";
    const char* invalidVillArea = "Invalid string format in sub-file \"villarea\" in %s\n";
    // The claimed sizes work out as 2 * 512 + 1 = 1025 for cities, 6 * 512 + 1 = 3073 for villages
    // and 30 * 21 + 1 = 631 for city areas, with 30 being the 6 x 5 cells. 1LL << 31 is one more
    // than a 32-bit int can hold. An object line that stops before its name gets the general
    // reading message, while one that lacks numbers after the name gets the format message of its
    // member.
    const std::vector<Case> cases = {
        {"format line", [](FileParts& p) { p.format = "Quivarne Mop:2:1\n"; }, "Bad format file %s.\n"},
        {"format line one number", [](FileParts& p) { p.format = "Quivarne Map:2\n"; }, "Bad format file %s.\n"},
        {"newer level", [](FileParts& p) { p.format = "Quivarne Map:4:1\n"; }, "Can't read new format file %s.\n"},
        {"newer version", [](FileParts& p) { p.format = "Quivarne Map:1:2\n"; }, "Can't read new format file %s.\n"},
        {"corners", [](FileParts& p) { p.geoHead.replace(0, 9, "[CORNER]"); }, badGeo},
        {"corners with CR", [](FileParts& p) { p.geoHead.replace(0, 9, "[CORNERS]\r"); }, badGeo},
        {"game key", [](FileParts& p) { p.geoHead.replace(p.geoHead.find("GAME="), 5, "NAME="); }, badGeo},
        {"left value", [](FileParts& p) { p.geoHead.replace(p.geoHead.find("LEFT=0"), 6, "LEFT=x"); }, badGeo},
        {"cities without villages",
         [](FileParts& p) { p.geoHead.replace(p.geoHead.find("[MAP]"), 5, "CITIES=3\n[MAP]"); }, badGeo},
        {"no cities before the grid",
         [](FileParts& p) { p.geoHead.replace(p.geoHead.find("[MAP]"), 5, "CITIES=0\nVILLAGES=3\n[MAP]"); }, badGeo},
        {"too many villages after the grid",
         [](FileParts& p) { p.geoTail = "[EOF]\nCITIES=2\nVILLAGES=3001\n"; }, badGeo},
        {"too many cities after the grid", [](FileParts& p) { p.geoTail = "[EOF]\nCITIES=1001\n"; }, badGeo},
        {"no columns", [](FileParts& p) { p.geoHead.replace(p.geoHead.find("RIGHT=5"), 7, "RIGHT=-1"); }, badGeo},
        {"too many rows", [](FileParts& p) { p.geoHead.replace(p.geoHead.find("TOP=4"), 5, "TOP=4096"); }, badGeo},
        {"bounds beyond 16 bits",
         [](FileParts& p) {
             // 40000 to 40005 is still 6 columns, so a check of the width alone would accept it;
             // the values themselves exceed 32767.
             p.geoHead.replace(p.geoHead.find("LEFT=0"), 6, "LEFT=40000");
             p.geoHead.replace(p.geoHead.find("RIGHT=5"), 7, "RIGHT=40005");
         },
         badGeo},
        {"bounds at the numbers' limits",
         [](FileParts& p) {
             // Neither number fits in 64 bits, so this also covers parsing at the limits and a
             // width that must not overflow.
             p.geoHead.replace(p.geoHead.find("LEFT=0"), 6, "LEFT=-99999999999999999999");
             p.geoHead.replace(p.geoHead.find("RIGHT=5"), 7, "RIGHT=99999999999999999999");
         },
         badGeo},
        {"unknown cell", [](FileParts& p) { p.rows[8] = 'X'; }, invalidGeo},
        {"short row", [](FileParts& p) { p.rows.replace(7, 6, "nGGFG"); }, invalidGeo},
        {"missing rows", [](FileParts& p) { p.rows = "nnnnnn\n"; }, invalidGeo},
        {"unknown mountain", [](FileParts& p) { p.rows.replace(p.rows.find("M0"), 2, "Mx"); }, invalidGeo},
        {"mountain at row end", [](FileParts& p) { p.rows.replace(7, 7, "nGGFGM\n"); }, invalidGeo},
        {"pass without mountain", [](FileParts& p) { p.rows.replace(p.rows.find("M0"), 2, "G"); },
         "Error: invalid combination in sub-file \"geo\" in %s"},
        {"pass in the top row", [](FileParts& p) { p.rows.replace(0, 6, "nPnnnn"); },
         "Error: invalid combination in sub-file \"geo\" in %s"},
        // The border is written as No Land, so such a map would not read back.
        {"pass against a mountain in the border",
         [](FileParts& p) { p.rows = "nnnnnn\nnGGFGn\nnGGGGM0\nnGGGPn\nnnnnnn\n"; },
         "Error: invalid combination in sub-file \"geo\" in %s"},
        {"no end key", [](FileParts& p) { p.geoTail = "[END]\n"; }, reading},
        {"city number 0", [](FileParts& p) { p.city = "0$0$X$1$1$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0\n"; }, badCity},
        {"city number above the table",
         [](FileParts& p) { p.city += "3$0$X$1$1$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0\n"; }, badCity},
        {"city number above the lines",
         [](FileParts& p) { p.city = "2$0$X$1$1$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0\n"; }, badCity},
        {"city number twice", [](FileParts& p) { p.city.replace(0, 1, "1"); }, badCity},
        {"city without fields", [](FileParts& p) { p.city = "1$0\n"; }, reading},
        {"village without fields", [](FileParts& p) { p.village = "1$1$9\n"; }, reading},
        {"NUL cuts a row", [](FileParts& p) { p.rows[9] = '\0'; }, invalidGeo},
        {"NUL before the end key", [](FileParts& p) { p.geoTail[2] = '\0'; }, reading},
        {"NUL leaves the city lines short",
         [](FileParts& p) { p.city.insert(p.city.find('\n') + 1, 1, '\0'); }, badCity},
        {"NUL cuts a city area line", [](FileParts& p) { p.cityarea.insert(3, 1, '\0'); }, invalidCityArea},
        {"geo larger than any map", [](FileParts& p) { p.claimed = "geo"; p.claimedSize = 40000000; }, badGeo},
        {"geo larger than its bounds need", [](FileParts& p) { p.geoTail += std::string(8192, 'x'); }, badGeo},
        {"city member larger than its table needs", [](FileParts& p) { p.claimed = "city"; p.claimedSize = 1025; },
         invalidCity},
        {"village member larger than its table needs",
         [](FileParts& p) { p.claimed = "village"; p.claimedSize = 6 * 512 + 1; }, invalidVillage},
        {"city areas beyond one per cell", [](FileParts& p) { p.claimed = "cityarea"; p.claimedSize = 30 * 21 + 1; },
         invalidCityArea},
        {"village areas of 2 GB", [](FileParts& p) { p.claimed = "villarea"; p.claimedSize = 1LL << 31; },
         invalidVillArea},
        {"city short of numbers", [](FileParts& p) { p.city = "1$0$X$1$1$0$0\n"; }, invalidCity},
        {"city name with $", [](FileParts& p) { p.city = "1$0$X$Y$1$1$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0\n"; },
         invalidCity},
        {"city outside the grid",
         [](FileParts& p) { p.city = "1$0$X$6$1$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0\n"; }, invalidCity},
        {"village number 7", [](FileParts& p) { p.village = "7$1$0$V$2$1\n"; }, badVillage},
        {"village number twice", [](FileParts& p) { p.village = "1$1$0$V$2$1\n1$1$0$V$2$2\n"; }, badVillage},
        {"village short of numbers", [](FileParts& p) { p.village = "1$1$0$V$2\n"; }, invalidVillage},
        {"village owner outside the table", [](FileParts& p) { p.village = "1$3$0$V$2$1\n"; }, invalidVillage},
        {"village below the grid", [](FileParts& p) { p.village = "1$1$0$V$2$-1\n"; }, invalidVillage},
        {"city area malformed", [](FileParts& p) { p.cityarea = "1$1\n"; }, invalidCityArea},
        {"city area empty line", [](FileParts& p) { p.cityarea = "1$1$3\n\n"; }, invalidCityArea},
        {"city area owner", [](FileParts& p) { p.cityarea = "3$1$3\n"; }, invalidCityArea},
        {"city area cell", [](FileParts& p) { p.cityarea = "1$1$5\n"; }, invalidCityArea},
        {"village area owner", [](FileParts& p) { p.villarea = "7$2$3\n"; }, invalidVillArea},
        {"village area cell", [](FileParts& p) { p.villarea = "1$-32768$3\n"; }, invalidVillArea},
        {"negative owner", [](FileParts& p) { p.villarea = "-1$2$3\n"; }, invalidVillArea},
    };
    ScratchDir dir;
    std::string path = dir.File("bad.qv2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileParts parts;
        c.damage(parts);
        WriteGz(path, parts.Text());
        // A new collector for each case starts with an empty list, so the comparison below demands
        // exactly one message per damaged file.
        CollectMessages messages;
        EXPECT_FALSE(LoadFromFile(path));
        EXPECT_EQ(messages.texts, std::vector<std::string>{WithPath(c.message, path)});
    }
}

TEST(MapFileReader, TextEndsAtItsFirstNul) {
    FileParts parts;
    // The NUL is appended as a counted string, because one inside a literal would end it. Member
    // still counts the bytes behind it, so the next header is found where the size says.
    parts.geoTail += std::string(1, '\0') + "junk\n";
    // Village 7 lies outside the table of 6, so reading past the NUL would make the load fail.
    parts.village += std::string(1, '\0') + "7$1$0$V$2$1\n";
    // The NUL ends the whole member and not just its line: the second line is ignored too. The
    // first line is accepted although no newline follows it.
    parts.villarea = "1$2$1" + std::string(1, '\0') + "garbage\n1$2$3\n";
    ScratchDir dir;
    WriteGz(dir.File("nul.qv2"), parts.Text());
    CollectMessages messages;
    auto map = LoadFromFile(dir.File("nul.qv2"));
    ASSERT_TRUE(map);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(map->villageCount, 1);
    EXPECT_EQ(map->CellAt(2, 1).village, 1);
    EXPECT_EQ(map->CellAt(2, 3).village, 0);  // after the NUL
}

TEST(MapFileReader, FramingAndOpeningFailures) {
    ScratchDir dir;
    FileParts parts;
    std::string whole = parts.Text();
    std::string path = dir.File("f.qv2");
    // The list is never cleared, so the final comparison checks all five failures in the order of
    // the calls.
    CollectMessages messages;
    EXPECT_FALSE(LoadFromFile(dir.File("missing.qv2")));
    EXPECT_FALSE(LoadFromFile(""));
    WriteGz(path, "");
    EXPECT_FALSE(LoadFromFile(path));
    // Cut inside the last member's body.
    WriteGz(path, whole.substr(0, whole.size() - 3));
    // The villarea header promises 12 bytes and only 9 follow, so the message names that member.
    EXPECT_FALSE(LoadFromFile(path));
    // Cut just after "village".
    WriteGz(path, whole.substr(0, whole.find(":cityarea:")));
    // Here the cityarea header is absent altogether, which gives the general message and names no
    // member.
    EXPECT_FALSE(LoadFromFile(path));
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{WithPath("Error open file %s.\n", dir.File("missing.qv2")),
                                        "Error open file .\n", WithPath("Bad format file %s.\n", path),
                                        WithPath("Error read archive member villarea in file %s.\nNeed villarea", path),
                                        WithPath("Error reading map %s.\n", path)}));
}

TEST(MapFileReader, LongNamesAreCutTo30) {
    FileParts parts;
    // Too long a name is shortened, not refused: 35 letters become 30, and the fields after it are
    // still read. City 2 is kept so that the geo member's table and the areas stay valid.
    parts.city = "2$0$Beta$4$1$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0\n1$5$" + std::string(35, 'x') +
                 "$1$3$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0$0\n";
    ScratchDir dir;
    WriteGz(dir.File("n.qv2"), parts.Text());
    CollectMessages messages;
    auto map = LoadFromFile(dir.File("n.qv2"));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->cities[1].nameLength, 30);
    EXPECT_EQ(map->GetCityName(1), std::string(30, 'x'));
}
