/*
 * Runs the command line inside the test process, with string streams for its output, and checks
 * the exit status, the exact messages and the files left behind. Tests build their maps with `new`
 * and `edit` and mostly read the results back through `dump`, so a fault in those commands shows
 * up in many tests at once. Status 0 means done, 1 a command that could not do its work, 2 a wrong
 * command line. The memory test is the exception: it runs the command in a child process so that
 * its limit cannot touch the other tests.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "cli/Cli.h"
#include "files/FilesTestUtil.h"
#include "files/MapFile.h"
#include "model/GameMap.h"
#include "support/MapParams.h"
#include "support/ScratchDir.h"

namespace {

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// RunCli writes to the streams it is given, so each call starts with empty ones and its messages
// can be compared whole.
CliResult Cli(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

// The lines of a dump that start with `prefix`.
std::string DumpLines(const std::string& dump, const std::string& prefix) {
    std::istringstream in(dump);
    std::string line, found;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) found += line + "\n";
    }
    return found;
}

// The "code:city:village" text of cell (x, y) in a dump of a map whose
// left bound is `left`.
std::string DumpCell(const std::string& dump, int x, int y, int left) {
    // The blank after y matters: without it, "row 1" would also match rows 10 to 19.
    std::istringstream row(DumpLines(dump, "row " + std::to_string(y) + " "));
    std::string word;
    // Two reads skip "row" and y; the loop then reads x - left + 1 cells. With left -30, x = -29
    // takes two reads and ends on the second cell of the row.
    row >> word >> word;
    for (int i = left; i <= x; ++i) row >> word;
    return word;
}

}  // namespace

TEST(Cli, NewStartupMapSavesAndDumps) {
    ScratchDir dir;
    std::string map = dir.File("start.qv2");
    CliResult r = Cli({"new", map, "--cities", "5", "--seed", "3"});  // options but --seed ignored
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    r = Cli({"dump", map});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("row ")),
              "name Untitled\nbounds -30 29 -20 19\nparams 24 72 3 21 10\ncounts 0 0\nselected 0 0\n");
    // Row 19 is the top of the border ring: all 60 cells, from -30 to 29, are No Land without an
    // owner.
    EXPECT_EQ(DumpLines(r.out, "row 19 "), "row 19" + [] {
        std::string s;
        for (int i = 0; i < 60; ++i) s += " 0:0:0";
        return s;
    }() + "\n");
    // The ring is one cell wide, so (-29, 18) is the first land cell inside it, while (29, 18) is
    // back on the ring.
    EXPECT_EQ(DumpCell(r.out, -29, 18, -30), "3:0:0");
    EXPECT_EQ(DumpCell(r.out, 29, 18, -30), "0:0:0");
}

TEST(Cli, NewMapDialogChecksInFieldOrder) {
    struct Case {
        std::vector<std::string> options;
        std::string err;  // empty: the map is made
    };
    const std::string range1000 = "Please enter an integer between 1 and 1000.\n";
    // Several fields are wrong at once in some cases, and the message shows which check came
    // first: villages before villages per city, and both before the size. Left out, the options
    // default to 24 cities, 72 villages and 3 per city, so 70 villages break the product. Each
    // city needs 51 land cells, 1224 for 24 cities: 36 x 36 has 34 x 34 = 1156 cells inside the
    // ring, too few, and 37 x 37 has 35 x 35 = 1225, just enough.
    const std::vector<Case> cases = {
        {{"--size", "0", "10"}, range1000},
        {{"--size", "10", "1001"}, range1000},
        {{"--size", "0", "0", "--cities", "0"}, range1000},
        {{"--size", "0", "0", "--villages", "3001"}, "Please enter an integer between 1 and 3000.\n"},
        {{"--size", "0", "0", "--vill-per-city", "11", "--villages", "0"},
         "Please enter an integer between 1 and 3000.\n"},
        {{"--size", "0", "0", "--vill-per-city", "0"}, "Please enter an integer between 1 and 10.\n"},
        {{"--size", "37", "37", "--villages", "70"}, "Number of cities * VillPerCity != number of villages\n"},
        {{"--size", "36", "36"}, "Map is too small for given number of cities and villages\n"},
        {{"--size", "37", "37"}, ""},
        {{"--size", "20", "20", "--cities", "4", "--villages", "8", "--vill-per-city", "2"}, ""},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        std::string path = dir.File("new.qv2");
        // The cases share one path, so the file of an earlier success has to go before the
        // existence check below means anything.
        std::filesystem::remove(path);
        std::vector<std::string> args = {"new", path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        CliResult r = Cli(args);
        SCOPED_TRACE(testing::PrintToString(c.options));
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(std::filesystem::exists(path), c.err.empty());
    }
}

TEST(Cli, NewMapWithSizeNameAndRandomLand) {
    ScratchDir dir;
    std::string path = dir.File("n.qv2");
    ASSERT_EQ(Cli({"new", path, "--size", "61", "41", "--name", "A$b\r\nc" + std::string(40, 'x')}).status, 0);
    CliResult r = Cli({"dump", path});
    // The dollar sign and the line break are dropped first and the rest is cut to 30 characters:
    // "Abc" and 27 of the 40 x.
    EXPECT_EQ(DumpLines(r.out, "name "), "name Abc" + std::string(27, 'x') + "\n");
    EXPECT_EQ(DumpLines(r.out, "bounds "), "bounds -30 30 -20 20\n");

    // The same seed gives the same land, with exactly the land required.
    std::string a = dir.File("a.qv2"), b = dir.File("b.qv2");
    ASSERT_EQ(Cli({"new", a, "--size", "60", "40", "--random", "--seed", "77"}).status, 0);
    // The options come in another order here; only their values may matter.
    ASSERT_EQ(Cli({"new", b, "--seed", "77", "--size", "60", "40", "--random"}).status, 0);
    EXPECT_EQ(ReadGz(a), ReadGz(b));
    CliResult cells = Cli({"stats", "cells", a});
    // 1224 is 24 cities times 51 cells. The 58 x 38 cells inside the ring would hold 2204, so the
    // random land stops at the quota.
    EXPECT_NE(cells.out.find("passable=1224 ("), std::string::npos) << cells.out;
    EXPECT_NE(cells.out.find("seas="), std::string::npos);
}

TEST(Cli, UsageErrorsComeBeforeAnyFileIsTouched) {
    ScratchDir dir;
    std::string in = dir.File("in.qv2"), out = dir.File("out.qv2");
    ASSERT_EQ(Cli({"new", in}).status, 0);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frob"},
        {"new"},
        {"new", out, "--size", "5"},
        {"new", out, "--cities", "many"},
        {"new", out, "--mini"},
        {"edit", in, out},
        {"edit", in, out, "paint:1,2"},
        {"edit", in, out, "paint:1,2,3", "paint:1,2,x"},
        {"edit", in, out, "paint:1,2,3", "remove-areas", "--bogus"},
        {"edit", in, out, "city-name:one,X"},
        {"edit", in, out, "resize:1,2,3,4,5"},
        {"dump", in, "select:1"},
        {"stats"},
        {"stats", "towns", in},
        {"check", in, "extra"},
        {"check-cities", in, "--cities-only", "--villages-only"},
        {"import", dir.Path()},
        {"new", out, "--seed", "soon"},
        {"new", out, "--seed", "99999999999999999999"},
        {"export", in, dir.File("x.png"), "--tileset", "autumn"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        CliResult r = Cli(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.compare(0, 9, "qvn2map: "), 0) << r.err;
        EXPECT_NE(r.err.find(CliUsage()), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Asking for help wins over an otherwise valid command: the usage text goes to the output, not
    // to the errors, and no dump is printed.
    CliResult help = Cli({"dump", in, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, CliUsage());
}

TEST(Cli, EditOperationsAndRefusals) {
    ScratchDir dir;
    std::string in = dir.File("in.qv2"), out = dir.File("out.qv2");
    ASSERT_EQ(Cli({"new", in}).status, 0);
    CliResult r = Cli({"edit", in, out,
                       "paint:0,0,1",          // city 1
                       "paint:5,5,2",          // village 1
                       "paint:99,99,3",        // outside: refused
                       "select:3,3",           // no object: refused
                       "select:0,0", "assign:1,0", "assign:5,5",  // the village joins city 1
                       "move:2,2",             // the city moves, its old cell stays its own
                       "city-name:1,Cap$ital", "city-name:2,Nobody", "village-name:1,Ville",
                       "village-name:73,X", "name:Edited", "tool:0,4,4", "tool:7,4,4"});
    // A refused operation is reported and skipped; the later ones still run, the map is saved, and
    // the status stays 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "refused: paint:99,99,3\nrefused: select:3,3\nrefused: city-name:2,Nobody\n"
              "refused: village-name:73,X\nrefused: tool:0,4,4\nrefused: tool:7,4,4\n");
    CliResult d = Cli({"dump", out});
    EXPECT_EQ(DumpLines(d.out, "name "), "name Edited\n");
    EXPECT_EQ(DumpLines(d.out, "counts "), "counts 1 1\n");
    // The position is the one after the move, and the name has lost its dollar sign as map names
    // do.
    EXPECT_EQ(DumpLines(d.out, "city "), "city 1 0 2 2 Capital\n");
    EXPECT_EQ(DumpLines(d.out, "village "), "village 1 1 0 5 5 Ville\n");
    EXPECT_EQ(DumpCell(d.out, 2, 2, -30), "1:1:0");
    // The cell the city left is land again (code 3) but keeps its owner, city 1, like (1, 0),
    // which was assigned by hand.
    EXPECT_EQ(DumpCell(d.out, 0, 0, -30), "3:1:0");
    EXPECT_EQ(DumpCell(d.out, 1, 0, -30), "3:1:0");
    EXPECT_EQ(DumpCell(d.out, 5, 5, -30), "2:1:1");

    // dump applies operations without saving; remove-areas keeps object cells.
    CliResult d2 = Cli({"dump", out, "remove-areas", "paint:-29,18,24"});
    EXPECT_EQ(DumpCell(d2.out, 1, 0, -30), "3:0:0");
    EXPECT_EQ(DumpCell(d2.out, 2, 2, -30), "1:1:0");
    // Only the terrain class is compared, so the test does not depend on which forest code the
    // cell ends up with.
    EXPECT_EQ(TerrainClass(std::stoi(DumpCell(d2.out, -29, 18, -30))), kForest);
    // Dumping the file afresh shows that the operations given to the previous dump never reached
    // it.
    EXPECT_EQ(Cli({"dump", out}).out, d.out);
    // OUT "-" saves nothing.
    EXPECT_EQ(Cli({"edit", out, "-", "remove-areas"}).status, 0);
    EXPECT_EQ(Cli({"dump", out}).out, d.out);
}

TEST(Cli, ResizeRunsThePropertiesChecks) {
    ScratchDir dir;
    std::string in = dir.File("in.qv2"), out = dir.File("out.qv2");
    ASSERT_EQ(Cli({"new", in}).status, 0);
    // The numbers are cities, villages, then the cells to add at the left, right, top and bottom;
    // negative ones take cells away. Each refused resize must leave the map alone, because the
    // next one starts from the same 60 x 40 cells. The fourth fails since 24 x 3 is 72, not 70,
    // and the fifth since 18 x 38 = 684 cells cannot hold the 1224 that the cities need.
    CliResult r = Cli({"edit", in, out,
                       "resize:0,72,0,0,0,21",     // cities come first
                       "resize:24,72,0,0,0,21",    // bottom
                       "resize:24,72,-21,0,0,0",   // left
                       "resize:24,70,0,0,0,0",
                       "resize:24,72,-20,-20,0,0",  // 18 x 38 cells left
                       "resize:24,72,-20,-20,-20,-20",  // both extents negative
                       "resize:24,72,1,1,0,-1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "Please enter an integer between 1 and 1000.\n"
              "Please enter an integer between -20 and 20.\n"
              "Please enter an integer between -20 and 20.\n"
              "Number of cities * VillPerCity != number of villages\n"
              "Map is too small for given number of cities and villages\n"
              "Map is too small for given number of cities and villages\n");
    CliResult d = Cli({"dump", out});
    // Only the last resize took effect: one column more on each side and one row less make 62
    // columns and 39 rows.
    EXPECT_EQ(DumpLines(d.out, "bounds "), "bounds -31 30 -19 19\n");
    EXPECT_EQ(DumpLines(d.out, "params "), "params 24 72 3 21 10\n");
    // Zero extents are allowed, so the counts alone can change. This edit saves nothing, which is
    // why the dump below applies the same resize again to show the new parameters.
    r = Cli({"edit", out, "-", "resize:30,90,0,0,0,0"});
    EXPECT_EQ(r.err, "");
    d = Cli({"dump", out, "resize:30,90,0,0,0,0"});
    EXPECT_EQ(DumpLines(d.out, "params "), "params 30 90 3 21 10\n");
}

TEST(Cli, ResizeStopsAtTheLargestMapAFileHolds) {
    ScratchDir dir;
    std::string in = dir.File("in.qv2"), out = dir.File("out.qv2");
    CGameMap wide = MakeMap({.columns = 4090, .rows = 3});
    wide.name = "Wide";
    wide.hasName = true;
    // The map is saved directly because `new` accepts at most 1000 columns.
    ASSERT_EQ(SaveToFile(wide, in, 1), 1);
    // Resizes in a row, as they once grew a map past what could be opened.
    CliResult r = Cli({"edit", in, out, "resize:24,72,1,2,0,0", "resize:24,72,1,2,0,0", "resize:24,72,1,0,0,0",
                       "resize:24,72,0,0,0,1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Map can't have more than 4096 columns or rows\n");
    CliResult d = Cli({"dump", out});
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(DumpLines(d.out, "bounds "), "bounds -2048 2047 -2 1\n");
}

TEST(Cli, SavedInvalidMapIsCompacted) {
    ScratchDir dir;
    std::string in = dir.File("in.qv2"), out = dir.File("out.qv2");
    ASSERT_EQ(Cli({"new", in}).status, 0);
    // Painting land over the second of three cities leaves a gap in the numbering.
    ASSERT_EQ(Cli({"edit", in, out, "paint:0,0,1", "paint:2,0,1", "paint:4,0,1", "paint:2,0,3"}).status, 0);
    CliResult d = Cli({"dump", out});
    // Saving closes the gap: the third city becomes number 2 but keeps the name it was given as
    // number 3. The owner stored in its cell must be renumbered with it, as the dump of (4, 0)
    // checks.
    EXPECT_EQ(DumpLines(d.out, "city "), "city 1 0 0 0 City #1\ncity 2 0 4 0 City #3\n");
    EXPECT_EQ(DumpLines(d.out, "counts "), "counts 2 0\n");
    EXPECT_EQ(DumpCell(d.out, 4, 0, -30), "1:2:0");
}

TEST(Cli, ReportsAndMenuRules) {
    ScratchDir dir;
    std::string in = dir.File("in.qv2"), forest = dir.File("forest.qv2");
    ASSERT_EQ(Cli({"new", in}).status, 0);
    CliResult check = Cli({"check", in});
    EXPECT_EQ(check.status, 1);  // no cities yet
    EXPECT_EQ(check.err, "");
    // Reports use CR LF line ends, unlike the messages on the error stream.
    EXPECT_NE(check.out.find("\r\n"), std::string::npos);
    EXPECT_EQ(check.out.compare(0, 5, "Rule "), 0) << check.out;
    CliResult cities = Cli({"check-cities", in, "--cities-only"});
    EXPECT_EQ(cities.status, 1);
    EXPECT_NE(cities.out, "");

    // 2204 is 58 x 38, the cells inside the border ring; the ring itself is not counted.
    EXPECT_EQ(Cli({"stats", "cells", in}).out,
              "cells=2204 (100.00%)\npassable=2204 (100.00%)\nlands=2204 (100.00%)\nseas=0 (0.00%)\n"
              "nolands=0 (0.00%)\n");
    ASSERT_EQ(Cli({"edit", in, forest, "paint:0,0,24"}).status, 0);
    // The percentages are cut off, not rounded: 1 of 2204 is 0.0453...%, shown as 0.04. The forest
    // stays passable but no longer counts as land, and its line appears only once there is a
    // forest.
    EXPECT_EQ(Cli({"stats", "cells", forest}).out,
              "cells=2204 (100.00%)\npassable=2204 (100.00%)\nlands=2203 (99.95%)\nseas=0 (0.00%)\n"
              "nolands=0 (0.00%)\nforests=1 (0.04%)\n");

    // The menu greys these out while cities are missing.
    for (std::vector<std::string> args : {std::vector<std::string>{"stats", "cities", in},
                                          std::vector<std::string>{"stats", "villages", in}}) {
        CliResult r = Cli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "not available for this map\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST(Cli, ReaderAndWriterFailures) {
    ScratchDir dir;
    std::string missing = dir.File("missing.qv2");
    CliResult r = Cli({"dump", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error open file " + missing + ".\n\n");
    // The directory "no" does not exist, so the file cannot be created. Two messages follow, the
    // writer's own and then the command's.
    std::string bad = dir.File("no/dir.qv2");
    r = Cli({"new", bad});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error open or create file " + bad + ".\n\nError save map\n");
    // The folder is empty, and the first file the import asks for is geo.dta.
    r = Cli({"import", dir.Path(), dir.File("x.qv2")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error open file geo.dta\n");
}

TEST(Cli, ImportsOldFiles) {
    ScratchDir dir;
    // LEFT to RIGHT and TOP to END give 5 columns and 4 rows, matching the four lines of letters.
    WritePlain(dir.File("geo.dta"),
               "[CORNERS]\r\nGAME=Old\r\nWEEK=1\r\nLEFT=0\r\nRIGHT=4\r\nTOP=3\r\nEND=0\r\n[MAP]\r\n"
               "nnnnn\r\nnGGSn\r\nnGGGn\r\nnnnnn\r\n[EOF]\r\nCITIES=1\r\nVILLAGES=3\r\n");
    std::string city(73, '\0');
    city[0] = 1;
    city[4] = 2;
    city[5] = 'O';
    city[6] = 'K';
    city[35] = 1;
    city[37] = 1;
    WritePlain(dir.File("city.dta"), city);
    // These files exist but hold nothing. The import must accept that without a message, which
    // leaves the village count at 0 although the header names 3 villages.
    for (const char* name : {"village.dta", "cityarea.dta", "villarea.dta"}) WritePlain(dir.File(name), "");
    std::string out = dir.File("imported.qv2");
    CliResult r = Cli({"import", dir.Path(), out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    CliResult d = Cli({"dump", out});
    EXPECT_EQ(d.out.substr(0, d.out.find("row ")),
              "name Old\nbounds 0 4 0 3\nparams 1 3 3 21 10\ncounts 1 0\nselected 0 0\ncity 1 0 1 1 OK\n");
    EXPECT_EQ(DumpCell(d.out, 1, 1, 0), "1:1:0");
}

namespace {

// A 20 x 20 map for 4 cities whose land is exactly their quota (204 cells):
// the northern part is No Land, the four cities stand on the rest.
std::vector<std::string> QuotaMapOperations() {
    // Inside its ring a 20 x 20 map has 18 x 18 = 324 cells, from -9 to 8 both ways. The two loops
    // turn 6 x 18 = 108 and then 12 of them into No Land, which leaves 204, or 4 cities times 51.
    // Changing any bound breaks the quota that the computations rely on.
    std::vector<std::string> ops;
    for (int y = 8; y >= 3; --y) {
        for (int x = -9; x <= 8; ++x) ops.push_back("paint:" + std::to_string(x) + "," + std::to_string(y) + ",0");
    }
    for (int x = -9; x <= 2; ++x) ops.push_back("paint:" + std::to_string(x) + ",2,0");
    for (const char* city : {"paint:-6,-6,1", "paint:5,-6,1", "paint:-6,-1,1", "paint:5,0,1"}) ops.push_back(city);
    return ops;
}

// That map saved in dir as in.qv2; its path.
std::string QuotaMap(ScratchDir& dir) {
    std::string blank = dir.File("blank.qv2"), in = dir.File("in.qv2");
    // EXPECT is used because ASSERT returns without a value and so works only in void functions.
    // The 12 villages fit 4 cities at the default 3 per city.
    EXPECT_EQ(Cli({"new", blank, "--size", "20", "20", "--cities", "4", "--villages", "12"}).status, 0);
    std::vector<std::string> args = {"edit", blank, in};
    for (const std::string& op : QuotaMapOperations()) args.push_back(op);
    EXPECT_EQ(Cli(args).status, 0);
    return in;
}

}  // namespace

TEST(Cli, ComputationsRunInTheEditorsOrder) {
    ScratchDir dir;
    const std::string in = QuotaMap(dir);

    std::string a = dir.File("a.qv2"), b = dir.File("b.qv2");
    CliResult r = Cli({"city-areas", in, a, "--seed", "2"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Dependencies Calculated\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Cli({"check-cities", a, "--cities-only"}).status, 0);
    // The same seed must give the same file, byte for byte.
    ASSERT_EQ(Cli({"city-areas", in, b, "--seed", "2"}).status, 0);
    EXPECT_EQ(ReadGz(a), ReadGz(b));
    // City statistics are enabled once every city stands.
    CliResult stats = Cli({"stats", "cities", a});
    EXPECT_EQ(stats.status, 0);
    EXPECT_EQ(stats.out.compare(0, 17, "City statistics\r\n"), 0) << stats.out;

    // Villages need the city areas first.
    CliResult early = Cli({"place-villages", in, dir.File("early.qv2")});
    EXPECT_EQ(early.status, 1);
    EXPECT_EQ(early.err, "not available for this map\n");
    std::string placed = dir.File("placed.qv2");
    r = Cli({"place-villages", a, placed});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Villages are placed\n");
    EXPECT_EQ(DumpLines(Cli({"dump", placed}).out, "counts "), "counts 4 12\n");
    // The city areas alone are not enough here: the villages have to be placed before their areas
    // can be computed.
    EXPECT_EQ(Cli({"village-areas", a, dir.File("early.qv2")}).err, "not available for this map\n");
    std::string done = dir.File("done.qv2");
    r = Cli({"village-areas", placed, done});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Village Areas Calculated\n");
    // The whole pipeline gives a map that passes every rule, saved complete.
    CliResult check = Cli({"check", done});
    EXPECT_EQ(check.status, 0);
    // The success line has 17 characters, counting the two CR LF pairs, and must close the report.
    EXPECT_EQ(check.out.substr(check.out.size() - 17), "\r\nMap Check Ok.\r\n");
    EXPECT_EQ(Cli({"stats", "villages", done}).status, 0);

    // A city short: the menu item is disabled.
    std::string short3 = dir.File("short.qv2");
    ASSERT_EQ(Cli({"edit", in, short3, "paint:5,0,3"}).status, 0);
    r = Cli({"city-areas", short3, dir.File("c.qv2")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "not available for this map\n");
    // Cities that land does not connect: the computation's message, no file.
    std::string apart = dir.File("apart.qv2");
    // These 11 cells fill column 0 from the bottom up to row 1, where they meet the No Land of row
    // 2. The cities at x = -6 are then cut off from those at x = 5. All four still stand, so the
    // command is available and the failure comes from the computation.
    ASSERT_EQ(Cli({"edit", in, apart, "paint:0,-9,0", "paint:0,-8,0", "paint:0,-7,0", "paint:0,-6,0", "paint:0,-5,0",
                   "paint:0,-4,0", "paint:0,-3,0", "paint:0,-2,0", "paint:0,-1,0", "paint:0,0,0", "paint:0,1,0"})
                  .status,
              0);
    r = Cli({"city-areas", apart, dir.File("d.qv2")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Cities on map are not connected.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("d.qv2")));
}

#ifdef QVN2_HAVE_RENDER
namespace {
// Width and height from a PNG's IHDR chunk.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG starts with 8 signature bytes, then the 4-byte length and 4-byte type of IHDR, so the
    // width lies at byte 16 and the height at 20, high byte first. The unsigned casts keep bytes
    // from 128 up from spreading their sign over the others.
    std::string head(24, '\0');
    in.read(&head[0], 24);
    auto be32 = [&](int at) {
        return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    return {be32(16), be32(20)};
}
}  // namespace

TEST(Cli, ExportWritesThePicture) {
    ScratchDir dir;
    std::string in = dir.File("in.qv2");
    ASSERT_EQ(Cli({"new", in}).status, 0);
    CliResult r = Cli({"export", in, dir.File("full.png")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Complete export map.\n");
    // 2046 is 62 x 33 and 1386 is 42 x 33: two more than the map's 60 columns and 40 rows each
    // way.
    EXPECT_EQ(PngSize(dir.File("full.png")), std::make_pair(2046, 1386));
    r = Cli({"export", in, dir.File("mini.png"), "--mini", "--scale", "2", "--no-border", "--tileset", "desert",
             "--political", "--lines"});
    EXPECT_EQ(r.status, 0);
    // Without the border the picture is just the grid at 2 pixels a cell: 60 x 2 by 40 x 2.
    EXPECT_EQ(PngSize(dir.File("mini.png")), std::make_pair(120, 80));

    r = Cli({"export", in, dir.File("never.png"), "--mini", "--scale", "33"});
    // A number out of range is answered like a dialog entry, with status 1; an unknown tileset
    // name is a usage error with status 2.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Please enter an integer between 2 and 32.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.png")));
    r = Cli({"export", in, dir.File("no/such.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "There was errors in export map.\n");
    // Never over the map it was made from.
    const std::string before = ReadGz(in);
    r = Cli({"export", in, in, "--mini"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Can't write the picture over its own map file " + in + ".\n");
    EXPECT_EQ(ReadGz(in), before);
}
#endif

TEST(Cli, CityAreasMethods) {
    ScratchDir dir;
    const std::string in = QuotaMap(dir);
    // Where the growth succeeds cleanly, auto gives its result byte for byte.
    std::string grown = dir.File("grown.qv2"), automatic = dir.File("auto.qv2"), balanced = dir.File("b.qv2");
    ASSERT_EQ(Cli({"city-areas", in, grown, "--seed", "2", "--method", "specified"}).status, 0);
    // No method is named here, so this also shows that auto is the default.
    ASSERT_EQ(Cli({"city-areas", in, automatic, "--seed", "2"}).status, 0);
    EXPECT_EQ(ReadGz(grown), ReadGz(automatic));
    CliResult r = Cli({"city-areas", in, balanced, "--method", "balanced"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Dependencies Calculated\n");
    EXPECT_EQ(Cli({"check-cities", balanced, "--cities-only"}).status, 0);
    EXPECT_EQ(Cli({"city-areas", in, balanced, "--method", "fastest"}).status, 2);
}

#if defined(__SANITIZE_ADDRESS__)
#define QVN2_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This test is nested because a preprocessor without __has_feature could not parse the call in the
// #elif line itself.
#define QVN2_TEST_ASAN 1
#endif
#endif

namespace {

// Runs the command in a child process whose address space may grow by only
// `marginBytes` beyond what it holds when the command starts.
CliResult CliWithLittleMemory(const std::vector<std::string>& args, size_t marginBytes) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, "", "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        // Only the parent reads. It closes its own write end as well, since its read loop ends
        // only when no process holds that end open.
        close(fds[0]);
        long pages = 0;
        if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        // The first number in statm is the whole address space in pages, the same measure that
        // RLIMIT_AS limits. It is read in the child, so what the test process already holds does
        // not eat into the margin.
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + marginBytes;
        const rlimit lowered{limit, limit};
        // Codes 100 and 101 mark a failure of the set-up or the pipe, apart from the command's own
        // statuses. _exit ends the child without the exit handlers and buffered output inherited
        // from the test program.
        if (pages == 0 || setrlimit(RLIMIT_AS, &lowered) != 0) _exit(100);
        std::ostringstream out, err;
        const int status = RunCli(args, out, err);
        const std::string text = err.str();
        if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(101);
        _exit(status);
    }
    close(fds[1]);
    std::string err;
    char buffer[256];
    // The pipe is emptied before the wait, so a child with a long message cannot block on a full
    // pipe while the parent waits for it.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    // A child ended by a signal gives -1, so a crash cannot pass for a reported error.
    return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, "", err};
}

}  // namespace

TEST(Cli, RunningOutOfMemoryEndsWithTheEditorsMessage) {
#ifdef QVN2_TEST_ASAN
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
    ScratchDir dir;
    const std::string out = dir.File("big.qv2");
    // A 1000 x 1000 grid alone takes several times the margin.
    const CliResult r = CliWithLittleMemory(
        {"new", out, "--size", "1000", "1000", "--cities", "1000", "--villages", "3000", "--random"}, 4u << 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Not enough memory to finish the computation. The map is unchanged.\n");
    EXPECT_FALSE(std::filesystem::exists(out));
#endif
}
