/*
 * Checks the import of a map from five old files: a text file with corners, grid and optional
 * table sizes, and four binary files of fixed-size records. Small builders produce the record
 * bytes, and OldFiles bundles a consistent set that a test alters in memory before writing it to a
 * scratch directory. The import is then run on that directory, and the tests look at the resulting
 * map or at the one message that explains its absence. The files depend on each other, since areas
 * and villages name cities by number and cells must fit the grid, so changing one often means
 * changing others.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "files/FilesTestUtil.h"
#include "files/MapFile.h"
#include "files/OldFormat.h"
#include "model/GameMap.h"
#include "support/Messages.h"
#include "support/ScratchDir.h"

namespace {

// Writes the low byte first, in two's complement for negative values: 1000 (0x03e8) becomes e8 03,
// and -3 becomes fd ff.
void Put16(std::string& out, int value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

// Builds one 73-byte record: number, extra, a length byte, 30 name bytes, x, y and 17 parameters.
// A negative nameLength means the real length of the name; another value lets a test store a
// length byte that does not match it.
std::string CityRecordBytes(int number, int x, int y, const std::string& name, int nameLength = -1) {
    std::string r;
    Put16(r, number);
    Put16(r, 77);  // extra
    r += static_cast<char>(nameLength < 0 ? name.size() : nameLength);
    std::string padded = name;
    padded.resize(30, '\0');
    r += padded;
    Put16(r, x);
    Put16(r, y);
    // Ascending values let a test tell the positions apart: index 16 holds 1016.
    for (int i = 0; i < 17; ++i) Put16(r, 1000 + i);
    return r;
}

// Builds one 41-byte record. Unlike a city, a village has its owner before the extra value and no
// parameters after its position.
std::string VillageRecordBytes(int number, int owner, int x, int y) {
    std::string r;
    Put16(r, number);
    Put16(r, owner);
    Put16(r, -3);  // extra
    std::string name = "Old village";
    r += static_cast<char>(name.size());
    name.resize(30, '\0');
    r += name;
    Put16(r, x);
    Put16(r, y);
    return r;
}

// One 6-byte record gives a single cell to an owner; the same layout serves cityarea.dta and
// villarea.dta.
std::string AreaBytes(int owner, int x, int y) {
    std::string r;
    Put16(r, owner);
    Put16(r, x);
    Put16(r, y);
    return r;
}

// A set of old files: a 6 x 5 map (x 0..5, y 0..4) with sea in one corner.
struct OldFiles {
    // Rows run from TOP down to END, so the first row is y = 4 and the last y = 0. RIGHT - LEFT +
    // 1 = 6 letters and TOP - END + 1 = 5 rows must agree with the corners.
    std::string geo =
        "[CORNERS]\r\nGAME=Old map\r\nWEEK=12\r\nLEFT=0\r\nRIGHT=5\r\nTOP=4\r\nEND=0\r\n[MAP]\r\n"
        "nnnnnn\r\nnGGGSn\r\nnGGGSn\r\nnGGGGn\r\nnnnnnn\r\n[EOF]\r\n";
    // City 2 comes before city 1, so the import has to place records by their number, not by their
    // position in the file. The length byte 200 exceeds the 30-byte name field and is expected to
    // come out as 30.
    std::string city = CityRecordBytes(2, 1, 3, "Second") + CityRecordBytes(1, 3, 1, std::string(30, 'c'), 200);
    std::string village = VillageRecordBytes(1, 2, 2, 2);
    std::string cityarea = AreaBytes(2, 1, 2) + AreaBytes(1, 3, 1);
    std::string villarea = AreaBytes(1, 2, 3);

    void WriteTo(const ScratchDir& dir) const {
        WritePlain(dir.File("geo.dta"), geo);
        WritePlain(dir.File("city.dta"), city);
        WritePlain(dir.File("village.dta"), village);
        WritePlain(dir.File("cityarea.dta"), cityarea);
        WritePlain(dir.File("villarea.dta"), villarea);
    }
};

}  // namespace

TEST(OldFormat, ImportsTheFiveFiles) {
    ScratchDir dir;
    OldFiles files;
    files.WriteTo(dir);
    CollectMessages messages;
    // The argument serves as a prefix for the file names, hence the slash at its end.
    auto map = ImportOldFormat(dir.Path() + "/");
    ASSERT_TRUE(map);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(map->name, "Old map");
    EXPECT_EQ(map->left, 0);
    EXPECT_EQ(map->right, 5);
    EXPECT_EQ(map->top, 4);
    EXPECT_EQ(map->bottom, 0);
    // The geo text gives no CITIES or VILLAGES, so these are the default table sizes.
    EXPECT_EQ(map->maxCities, 24);
    EXPECT_EQ(map->maxVillages, 72);
    EXPECT_EQ(map->villPerCity, 3);
    EXPECT_EQ(map->cityCount, 2);
    EXPECT_EQ(map->villageCount, 1);
    EXPECT_EQ(map->cities[1].nameLength, 30);
    EXPECT_EQ(map->GetCityName(2), "Second");
    EXPECT_EQ(map->cities[2].extra, 77);
    EXPECT_EQ(map->cities[2].params[16], 1016);
    // The tables are indexed by number from 1; an entry without a record keeps number 0.
    EXPECT_EQ(map->cities[3].number, 0);
    EXPECT_EQ(map->villages[1].ownerCity, 2);
    EXPECT_EQ(map->villages[1].extra, -3);
    EXPECT_EQ(map->GetVillageName(1), "Old village");
    EXPECT_EQ(map->CodeAt(1, 3), kCity);
    EXPECT_EQ(map->CodeAt(2, 2), kVillage);
    // No city area record names this cell: its city comes from village 1, which stands here and
    // belongs to city 2.
    EXPECT_EQ(map->CellAt(2, 2).city, 2);
    EXPECT_EQ(map->CellAt(1, 2).city, 2);
    EXPECT_EQ(map->CellAt(3, 1).city, 1);  // a city's own cell is accepted
    EXPECT_EQ(map->CellAt(2, 3).village, 1);
    // A village area record sets the village of a cell but leaves its city alone.
    EXPECT_EQ(map->CellAt(2, 3).city, 0);
    // The second row is y = 3, and its fifth letter, at x = 4, is S.
    EXPECT_EQ(TerrainClass(map->CodeAt(4, 3)), kSea);
    EXPECT_NE(map->CodeAt(4, 3), kSea);  // a shore tile from the transitions
    EXPECT_EQ(map->areaCountsValid, 0);

    // Saved in the editor's format it is a level-2 file.
    std::string path = dir.File("imported.qv2");
    ASSERT_EQ(SaveToFile(*map, path, 1), 1);
    EXPECT_EQ(ReadGz(path).substr(0, 17), "Quivarne Map:2:1\n");
}

TEST(OldFormat, TableSizesAndShortFiles) {
    ScratchDir dir;
    CollectMessages messages;
    struct Case {
        const char* what;
        std::string before, after;
        int cities, villages;
    };
    const std::vector<Case> cases = {
        {"sizes after the grid", "", "CITIES=30\nVILLAGES=90\n", 30, 90},
        {"sizes before the grid", "CITIES=5\nVILLAGES=15\n", "", 5, 15},
        {"only cities after", "", "CITIES=3\n", 3, 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OldFiles files;
        // The lines end in a bare newline here and in CR LF in OldFiles, so both endings are
        // covered.
        files.geo = "[CORNERS]\nGAME=\nWEEK=0\nLEFT=0\nRIGHT=5\nTOP=4\nEND=0\n" + c.before +
                    "[MAP]\nnnnnnn\nnGGGSn\nnGGGSn\nnGGGGn\nnnnnnn\n[EOF]\n" + c.after;
        // Ten records for a table of more; a partial record at the end is not read.
        files.city.clear();
        for (int i = 1; i <= 2; ++i) files.city += CityRecordBytes(i, i, 1, "C");
        // Three bytes are far short of a 73-byte record, so the count stays at 2 and no message is
        // given.
        files.city += "abc";
        files.village.clear();
        files.cityarea.clear();
        files.villarea.clear();
        files.WriteTo(dir);
        auto map = ImportOldFormat(dir.Path() + "/");
        ASSERT_TRUE(map);
        EXPECT_EQ(map->maxCities, c.cities);
        EXPECT_EQ(map->maxVillages, c.villages);
        // One entry more than the table size, because index 0 is not a city number.
        EXPECT_EQ(static_cast<int>(map->cities.size()), c.cities + 1);
        EXPECT_EQ(map->cityCount, 2);
        EXPECT_EQ(map->villageCount, 0);
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST(OldFormat, RecordsBeyondTheTablesAreNotRead) {
    ScratchDir dir;
    OldFiles files;
    files.geo.replace(files.geo.find("[MAP]"), 5, "CITIES=1\r\nVILLAGES=3\r\n[MAP]");
    // A second city record would fail; with a table of one it is never read.
    files.city = CityRecordBytes(1, 1, 3, "Only") + CityRecordBytes(0, 99, 99, "Never");
    // With a table of one city, the default area and village records would name city 2, which no
    // longer exists, so they are replaced or emptied.
    files.cityarea = AreaBytes(1, 1, 3);
    files.village.clear();
    files.villarea.clear();
    files.WriteTo(dir);
    CollectMessages messages;
    auto map = ImportOldFormat(dir.Path() + "/");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->cityCount, 1);
    EXPECT_EQ(map->maxCities, 1);
}

TEST(OldFormat, DamageGivesItsMessageAndNoMap) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each one edits
        // the set it is given.
        void (*damage)(OldFiles&);
        const char* message;  // "%s": the path of geo.dta
    };
    const char* badGeo = "Error: bad file geo.dta";
    const char* reading = "Error reading map %s.\n";
    // Each case breaks one thing in an otherwise valid set. The numbers sit just past an edge
    // where possible: city 25 of 24, village 73 of 72, x = 6 with RIGHT=5, and TOP=-1 with END=0,
    // which leaves 0 rows. An area cell outside the grid gets the "unpassable" message, whereas a
    // city or village outside it gets "Error in file".
    const std::vector<Case> cases = {
        {"corners", [](OldFiles& f) { f.geo.replace(1, 1, "K"); }, reading},
        {"empty", [](OldFiles& f) { f.geo.clear(); }, reading},
        {"game key", [](OldFiles& f) { f.geo.replace(f.geo.find("GAME"), 4, "NAME"); }, badGeo},
        {"only the corners", [](OldFiles& f) { f.geo = "[CORNERS]\n"; }, badGeo},
        {"week", [](OldFiles& f) { f.geo.replace(f.geo.find("WEEK=12"), 7, "WEEK=x"); }, badGeo},
        {"end", [](OldFiles& f) { f.geo.replace(f.geo.find("END="), 4, "BOT="); }, badGeo},
        {"cities without villages",
         [](OldFiles& f) { f.geo.replace(f.geo.find("[MAP]"), 5, "CITIES=3\r\n[MAP]"); }, reading},
        {"no cities", [](OldFiles& f) { f.geo.replace(f.geo.find("[MAP]"), 5, "CITIES=0\r\nVILLAGES=3\r\n[MAP]"); },
         badGeo},
        {"too many villages", [](OldFiles& f) { f.geo += "CITIES=24\r\nVILLAGES=3001\r\n"; }, badGeo},
        {"no rows", [](OldFiles& f) { f.geo.replace(f.geo.find("TOP=4"), 5, "TOP=-1"); }, badGeo},
        {"too many columns", [](OldFiles& f) { f.geo.replace(f.geo.find("RIGHT=5"), 7, "RIGHT=5000"); }, badGeo},
        {"forest in a row", [](OldFiles& f) { f.geo.replace(f.geo.find("nGGGGn"), 6, "nGFGGn"); },
         "Invalid value in saved game"},
        {"short row", [](OldFiles& f) { f.geo.replace(f.geo.find("nGGGGn"), 6, "nGGGG"); },
         "Invalid value in saved game"},
        {"no end key", [](OldFiles& f) { f.geo.replace(f.geo.find("[EOF]"), 5, "[END]"); }, reading},
        {"city number 0", [](OldFiles& f) { f.city = CityRecordBytes(0, 1, 1, "X"); }, "Error in file city.dta"},
        {"city number 25", [](OldFiles& f) { f.city = CityRecordBytes(25, 1, 1, "X"); }, "Error in file city.dta"},
        {"city twice", [](OldFiles& f) { f.city = CityRecordBytes(1, 1, 1, "X") + CityRecordBytes(1, 2, 1, "Y"); },
         "Error in file city.dta"},
        {"city outside the grid", [](OldFiles& f) { f.city = CityRecordBytes(1, 6, 1, "X"); },
         "Error in file city.dta"},
        {"village number 73", [](OldFiles& f) { f.village = VillageRecordBytes(73, 1, 2, 2); },
         "Error in file village.dta"},
        {"village owner 25", [](OldFiles& f) { f.village = VillageRecordBytes(1, 25, 2, 2); },
         "Error in file village.dta"},
        {"village outside the grid", [](OldFiles& f) { f.village = VillageRecordBytes(1, 1, 2, -30000); },
         "Error in file village.dta"},
        {"city area on sea", [](OldFiles& f) { f.cityarea = AreaBytes(1, 4, 3); },
         "Error: dependence cityarea.dta on unpassable"},
        {"city area on the border", [](OldFiles& f) { f.cityarea = AreaBytes(1, 0, 2); },
         "Error: dependence cityarea.dta on unpassable"},
        {"city area owner", [](OldFiles& f) { f.cityarea = AreaBytes(25, 1, 2); }, "Error in file cityarea.dta"},
        {"village area far away", [](OldFiles& f) { f.villarea = AreaBytes(1, 300, 300); },
         "Error: dependence villarea.dta on unpassable"},
        {"village area owner", [](OldFiles& f) { f.villarea = AreaBytes(-1, 1, 2); }, "Error in file villarea.dta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        OldFiles files;
        // The damage is done to the strings in memory, so it must come before WriteTo.
        c.damage(files);
        files.WriteTo(dir);
        CollectMessages messages;
        EXPECT_FALSE(ImportOldFormat(dir.Path() + "/"));
        std::string expected = c.message;
        // Only the "Error reading map" text carries a path; the other messages name the bare file
        // or none, so the replacement is conditional.
        if (expected.find("%s") != std::string::npos) expected.replace(expected.find("%s"), 2, dir.Path() + "/geo.dta");
        EXPECT_EQ(messages.texts, std::vector<std::string>{expected});
    }
}

TEST(OldFormat, EveryFileMustBePresent) {
    for (const char* name : {"geo.dta", "city.dta", "village.dta", "cityarea.dta", "villarea.dta"}) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        OldFiles().WriteTo(dir);
        // The full set is written first and one file then removed, so the missing file is the only
        // possible cause of the failure.
        std::filesystem::remove(dir.File(name));
        CollectMessages messages;
        EXPECT_FALSE(ImportOldFormat(dir.Path() + "/"));
        // The message has the bare file name, without the directory that was passed in.
        EXPECT_EQ(messages.texts, std::vector<std::string>{std::string("Error open file ") + name});
    }
}
