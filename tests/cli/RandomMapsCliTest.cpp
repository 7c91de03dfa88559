// qvn2map's random maps: new --random --one-mass, place-cities and
// new --complete.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "files/MapFile.h"
#include "generate/LandMass.h"
#include "model/GameMap.h"
#include "support/ScratchDir.h"

namespace {

// Runs qvn2map's command line inside the test process and judges it by exit status, captured
// output and the files it leaves. Each test builds an argument list, passes it through Qvn2map to
// RunCli, then loads the saved map, compares bytes or checks that no file exists. Later commands
// read files that earlier ones wrote, so the runs within a test depend on their order. Expected
// statuses are 0 for success, 1 for a refused or failed command and 2 for bad options.
struct Result {
    int status;
    std::string out;
    std::string err;
};

Result Qvn2map(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

// A file that cannot be opened reads as an empty string, so equal results mean equal maps only
// once both files are known to be written.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CliRandomMaps, OneMassLand) {
    ScratchDir dir;
    const std::string out = dir.File("land.qv2");
    Result r = Qvn2map({"new", out, "--size", "120", "120", "--cities", "100", "--villages", "300", "--random",
                    "--one-mass", "--seed", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::unique_ptr<CGameMap> map = LoadFromFile(out);
    ASSERT_TRUE(map);
    // 100 cities at 51 cells each make 5100, so the land matches the quotas exactly.
    EXPECT_EQ(map->CountPassable(), 5100);
    EXPECT_EQ(FindLandMasses(*map).Count(), 1);

    r = Qvn2map({"new", dir.File("no.qv2"), "--size", "60", "40", "--one-mass"});
    EXPECT_EQ(r.status, 2);
    // Only the first line is compared, so text may follow it; without a newline, find gives npos
    // and substr takes everything.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "qvn2map: --one-mass needs --random");
    EXPECT_FALSE(std::filesystem::exists(dir.File("no.qv2")));
}

TEST(CliRandomMaps, PlaceCitiesPlacesTheMissingOnesOrRefuses) {
    ScratchDir dir;
    const std::string land = dir.File("land.qv2"), first = dir.File("a.qv2"), again = dir.File("b.qv2");
    ASSERT_EQ(Qvn2map({"new", land, "--size", "60", "40", "--random", "--one-mass", "--seed", "3"}).status, 0);
    Result r = Qvn2map({"place-cities", land, first, "--seed", "8"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "Cities are placed\n");
    std::unique_ptr<CGameMap> map = LoadFromFile(first);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->cityCount, 24);
    ASSERT_EQ(Qvn2map({"place-cities", land, again, "--seed", "8"}).status, 0);
    // The same land and seed must give the same file, byte for byte.
    EXPECT_EQ(Bytes(first), Bytes(again));

    // No city missing: the menu would grey it out.
    r = Qvn2map({"place-cities", first, dir.File("c.qv2")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "not available for this map\n");

    // A mass too small: the message, nothing saved.
    // Sea down the middle of a 20 x 12 map for two cities leaves masses of
    // 80 and 70 cells where each city needs 51.
    const std::string whole = dir.File("whole.qv2"), split = dir.File("split.qv2");
    ASSERT_EQ(Qvn2map({"new", whole, "--size", "20", "12", "--cities", "2", "--villages", "6"}).status, 0);
    std::vector<std::string> edit = {"edit", whole, split};
    // All ten rows from -5 to 4 are painted at x = 0, since one gap would join the halves.
    // Together they keep 150 cells, enough for the 102 needed, so only the limit per mass can
    // refuse.
    for (int y = -5; y <= 4; ++y) edit.push_back("paint:0," + std::to_string(y) + ",48");
    ASSERT_EQ(Qvn2map(edit).status, 0);
    r = Qvn2map({"place-cities", split, dir.File("d.qv2")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "The largest land mass has 80 cells; 2 cities need 102.\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("d.qv2")));
}

TEST(CliRandomMaps, CompleteMapPassesTheCheckOrSavesNothing) {
    ScratchDir dir;
    const std::string out = dir.File("complete.qv2");
    Result r = Qvn2map({"new", out, "--size", "60", "40", "--complete", "--seed", "1"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    r = Qvn2map({"check", out});
    EXPECT_EQ(r.status, 0);
    const std::string ok = "\r\nMap Check Ok.\r\n";
    // Must stop the test here: with shorter output the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(r.out.size(), ok.size());
    EXPECT_EQ(r.out.substr(r.out.size() - ok.size()), ok);

    // Two villages per city: Place Villages (or the city areas before it)
    // fails, its message is shown and nothing is saved.
    const std::string failed = dir.File("failed.qv2");
    // 24 cities with 2 villages each give the 48 asked for, so the counts agree with each other.
    r = Qvn2map({"new", failed, "--size", "60", "40", "--cities", "24", "--villages", "48", "--vill-per-city", "2",
             "--complete", "--seed", "1"});
    EXPECT_EQ(r.status, 1);
    // The text is left open because either step may be the one that fails.
    EXPECT_FALSE(r.err.empty());
    EXPECT_FALSE(std::filesystem::exists(failed));
}

}  // namespace
