// Calculate City Areas on the fixture maps of data/city-areas against the
// areas drawn there. The reference comparison only shows that the command
// and its plain version agree; these drawings also catch a rule error the
// two would share. Each drawing is checked by the rules themselves first
// (quota, one piece holding the city, only passable cells owned), so that a
// wrongly redrawn golden cannot pass either.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compute/Validity.h"
#include "compute/CityAreasCommand.h"
#include "generate/Random.h"
#include "support/MapText.h"
#include "support/TestData.h"

namespace {

struct Fixture {
    MapParams params;
    double seed = 0;
    std::vector<std::string> map;
    std::vector<std::string> areas;
};

// "# comment", "rules C V VPC APC APV", "seed S", "map" and "areas" each
// followed by their rows.
Fixture ReadFixture(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    Fixture f;
    std::vector<std::string>* rows = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key.empty() || key[0] == '#') continue;
        if (key == "rules") {
            MapParams& p = f.params;
            words >> p.maxCities >> p.maxVillages >> p.villPerCity >> p.areaPerCity >> p.areaPerVill;
        } else if (key == "seed") {
            words >> f.seed;
        } else if (key == "map") {
            rows = &f.map;
        } else if (key == "areas") {
            rows = &f.areas;
        } else if (rows) {
            rows->push_back(line);
        } else {
            throw std::runtime_error("unexpected line in " + path + ": " + line);
        }
    }
    return f;
}

// The rules' own view of the drawn areas, without the calculator: every
// city owns its quota of passable cells in one 4-connected piece that holds
// the city, and nothing impassable is owned.
void ExpectPlausible(const Fixture& f, const std::string& name) {
    ASSERT_EQ(f.areas.size(), f.map.size()) << name;
    const int rows = static_cast<int>(f.map.size()), columns = static_cast<int>(f.map[0].size());
    const int quota = f.params.areaPerCity + f.params.villPerCity * f.params.areaPerVill;
    std::vector<int> owned(10, 0);
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(f.areas[r].size(), f.map[r].size()) << name;
        for (int c = 0; c < columns; ++c) {
            const char a = f.areas[r][c];
            const bool passable = CGameMap::IsPassableCode(CodeOfChar(f.map[r][c]));
            EXPECT_EQ(a != '.', passable) << name << " row " << r << " column " << c;
            if (a >= '1' && a <= '9') ++owned[a - '0'];
        }
    }
    int city = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (f.map[r][c] != 'C') continue;
            const char mark = static_cast<char>('0' + ++city);
            EXPECT_EQ(f.areas[r][c], mark) << name << ": city " << city << " does not own its own cell";
            EXPECT_EQ(owned[city], quota) << name << ": city " << city;
            std::vector<std::string> seen = f.areas;
            std::vector<std::pair<int, int>> stack{{r, c}};
            seen[r][c] = '*';
            int reached = 0;
            while (!stack.empty()) {
                const auto [pr, pc] = stack.back();
                stack.pop_back();
                ++reached;
                const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& s : steps) {
                    const int nr = pr + s[0], nc = pc + s[1];
                    if (nr < 0 || nr >= rows || nc < 0 || nc >= columns || seen[nr][nc] != mark) continue;
                    seen[nr][nc] = '*';
                    stack.push_back({nr, nc});
                }
            }
            EXPECT_EQ(reached, owned[city]) << name << ": city " << city << "'s area is not in one piece";
        }
    }
}

}  // namespace

TEST(GoldenCityAreas, TheCommandDrawsTheFixturesAreas) {
    for (const char* name : {"inlet", "pass", "lake"}) {
        const Fixture f = ReadFixture(TestDataFile(std::string("city-areas/") + name + ".txt"));
        ExpectPlausible(f, name);
        auto m = DrawMap(f.map, {}, f.params);
        CAreaCalculator calc(m.get());
        const char* error = "";
        SeedRandom(f.seed);
        ASSERT_EQ(RunCityAreasCommand(calc, &error, nullptr, nullptr), 1) << name << ": " << error;
        EXPECT_EQ(OwnerText(*m), f.areas) << name;
        EXPECT_EQ(CheckCityAreas(*m, nullptr, 1), 1) << name;
    }
}
