// The one description of a map's state: the dump is its first part, every
// field a copy carries shows in the complete text, the caches do not.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/GameMap.h"
#include "model/MapState.h"
#include "support/MapText.h"

namespace {

// The drawing is 4 by 2 cells, so with the ring the map is 6 by 4 and left is -3. The second list
// gives the owner of each cell by city number. City entry 3 and villages 2 to 4 stay free, which
// the field checks below rely on.
std::unique_ptr<CGameMap> Sample() {
    auto m = DrawMap({"C.V~", ".f.C"}, {"111.", "...2"}, {.maxCities = 3, .maxVillages = 4});
    m->name = "Sample";
    m->hasName = true;
    m->SetCityName(1, "Alpha");
    m->SetVillageName(1, "Brook");
    return m;
}

}  // namespace

TEST(MapState, DumpIsTheCompleteDescriptionsFirstPart) {
    auto m = Sample();
    const std::string dump = DescribeMapState(*m, MapStateDetail::kDump);
    // Bounds are left, right, bottom, top. City 2 is the C in column 3, row 1 of the drawing: x =
    // -3 + 1 + 3 = 1 and y = 1 - 1 - 1 = -1. The free city entry is not listed.
    EXPECT_EQ(dump.substr(0, dump.find("row ")),
              "name Sample\nbounds -3 2 -2 1\nparams 3 4 3 21 10\ncounts 2 1\nselected 0 0\n"
              "city 1 0 -2 0 Alpha\ncity 2 0 1 -1 City #2\nvillage 1 1 0 0 0 Brook\n");
    // A row is labelled with its y and includes the ring cell at both ends. Cells read
    // code:city:village, so 3:1:0 is Land owned directly by city 1.
    EXPECT_NE(dump.find("\nrow 0 0:0:0 1:1:0 3:1:0 2:1:1 48:0:0 0:0:0\n"), std::string::npos) << dump;
    const std::string complete = DescribeMapState(*m);
    // The complete text must start with the dump unchanged and put its additional fields after it.
    EXPECT_EQ(complete.compare(0, dump.size(), dump), 0);
    EXPECT_NE(complete.find("\nnamed 1\n"), std::string::npos);
    // A copy is the same map.
    const CGameMap copy = *m;
    EXPECT_EQ(DescribeMapState(copy), complete);
    EXPECT_EQ(MapStateFingerprint(copy), MapStateFingerprint(*m));
}

TEST(MapState, EveryFieldShowsAndTheCachesDoNot) {
    struct Case {
        const char* field;
        std::function<void(CGameMap&)> change;
        bool inDump;
    };
    // The flag says whether the short dump shows the change too. Fields marked false, such as free
    // entries, entry 0 and name bytes past the length, appear just in the complete text.
    const std::vector<Case> cases = {
        {"cell code", [](CGameMap& m) { m.CellAt(1, 0).code = kForest; }, true},
        {"cell city", [](CGameMap& m) { m.CellAt(1, 0).city = 2; }, true},
        {"cell village", [](CGameMap& m) { m.CellAt(1, 0).village = 1; }, true},
        {"ring cell", [](CGameMap& m) { m.CellAt(m.left, m.top).code = kSea; }, true},
        {"name", [](CGameMap& m) { m.name = "Other"; }, true},
        {"named", [](CGameMap& m) { m.hasName = false; }, false},
        {"selection", [](CGameMap& m) { m.selectedX = 1; }, true},
        {"last edit", [](CGameMap& m) { m.lastEditY = 7; }, false},
        {"passes unchecked", [](CGameMap& m) { m.passesUnchecked = 0; }, false},
        {"area per village", [](CGameMap& m) { m.areaPerVill = 11; }, true},
        {"city count", [](CGameMap& m) { m.cityCount = 1; }, true},
        {"city extra", [](CGameMap& m) { m.cities[1].extra = 5; }, true},
        {"city param", [](CGameMap& m) { m.cities[2].params[16] = 9; }, false},
        {"city name past its length", [](CGameMap& m) { m.cities[1].name[29] = 'z'; }, false},
        {"free city entry", [](CGameMap& m) { m.cities[3].x = 4; }, false},
        {"entry 0", [](CGameMap& m) { m.villages[0].y = 4; }, false},
        {"village owner", [](CGameMap& m) { m.villages[1].ownerCity = 2; }, true},
        {"village name length", [](CGameMap& m) { m.villages[1].nameLength = 3; }, true},
    };
    const auto m = Sample();
    const std::string dump = DescribeMapState(*m, MapStateDetail::kDump);
    const std::string complete = DescribeMapState(*m);
    for (const Case& c : cases) {
        // A fresh copy per case keeps one change from hiding the absence of another.
        CGameMap changed = *m;
        c.change(changed);
        EXPECT_NE(DescribeMapState(changed), complete) << c.field;
        EXPECT_NE(MapStateFingerprint(changed), MapStateFingerprint(*m)) << c.field;
        EXPECT_EQ(DescribeMapState(changed, MapStateDetail::kDump) != dump, c.inDump) << c.field;
    }
    // The area counts and colours are rebuilt on demand.
    CGameMap cached = *m;
    cached.ColourCities();
    int have = 0, need = 0;
    // Asking for city 1's area makes the map fill in its cached counts. The two assignments that
    // follow plant values no recount would give, and the text must still be the same.
    cached.GetObjectArea(-2, 0, &have, &need);
    cached.cities[2].colour = 5;
    cached.villages[1].areaCount = 40;
    EXPECT_EQ(DescribeMapState(cached), complete);
}

TEST(MapText, DrawingAndDrawnTextAgree) {
    // Every character stands for one code and back.
    for (char c : std::string("x.~dsfM^789461 23pPoOCV")) {
        if (c == ' ') continue;
        EXPECT_EQ(CharOfCode(CodeOfChar(c)), c) << c;
    }
    EXPECT_THROW(CodeOfChar('#'), std::invalid_argument);
    EXPECT_THROW(DrawMap({"..", "..."}), std::invalid_argument);
    // Two characters plus the ring make 4 columns; an option that contradicts the drawing is
    // refused.
    EXPECT_THROW(DrawMap({".."}, {}, {.columns = 5}), std::invalid_argument);
    const std::vector<std::string> terrain = {"C.V~", "79.C", "13ff"};
    const std::vector<std::string> owners = {"111.", "22.2", ".a.."};
    auto m = DrawMap(terrain, owners);
    // Digits draw particular mountain tiles, but the class text prints them as M, so terrain does
    // not come back letter for letter here.
    EXPECT_EQ(ClassText(*m), (std::vector<std::string>{"C.V~", "MM.C", "MMff"}));
    EXPECT_EQ(OwnerText(*m), owners);
    // A city number drawn on a village's cell also has to reach the village's record, not just the
    // cell.
    EXPECT_EQ(m->villages[1].ownerCity, 1);
}
