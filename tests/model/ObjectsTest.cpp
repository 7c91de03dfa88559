/*
 * Checks how CGameMap keeps cities and villages, and the cells they own, in agreement. Ownership
 * is spread over three places: a cell's city and village fields, the ownerCity of a village
 * record, and the city field of the village's own cell. Adding, removing, assigning, moving,
 * swapping and compacting must update these together. AssignCell, MoveObject and SwapObject act on
 * the current selection, so SelectObject has to come first. Several tests write the fields
 * directly to build a state, including ones that only a damaged file would contain.
 */
#include <gtest/gtest.h>

#include "model/GameMap.h"
#include "support/MapText.h"

namespace {

// Returns a reference, so tests can set owners directly. Such writes bypass the map's methods, and
// whoever makes them must keep cell and village record consistent.
MapCell& CellOf(CGameMap& m, Cell p) { return m.CellAt(p.x, p.y); }

}  // namespace

TEST(GameMapObjects, FullTableRefusesAndTheGapIsRefilled) {
    CGameMap m = MakeMap();
    // Cities stand at x = -19 to 4, which puts city 5 at x = -15, the one removed below.
    for (int i = 1; i <= 24; ++i) ASSERT_EQ(m.AddCity(i - 20, 0), i);
    EXPECT_EQ(m.AddCity(10, 10), 0);
    EXPECT_EQ(m.AddCity(-19, 0), 0);  // not even a second city on the same cell

    m.cities[5].extra = 77;
    m.cities[5].params[16] = -3;
    m.SetCityName(5, "Old name");
    ASSERT_EQ(m.RemoveCity(-15, 0), 1);
    EXPECT_EQ(m.cityCount, 23);
    EXPECT_EQ(m.CodeAt(-15, 0), kLand);
    EXPECT_EQ(m.FindCityAt(-15, 0), 0);
    // A free entry has no position; the null outputs are accepted.
    EXPECT_EQ(m.GetCityPos(5, nullptr, nullptr), 0);
    EXPECT_EQ(m.RemoveCity(-15, 0), 0);

    // Number 5 is the single gap in the table, so the new city gets it, with a default name in
    // place of the old one.
    EXPECT_EQ(m.AddCity(7, 7), 5);
    EXPECT_EQ(m.GetCityName(5), "City #5");
    EXPECT_EQ(m.cities[5].extra, 77);  // the game's values of the reused entry stay
    EXPECT_EQ(m.cities[5].params[16], -3);
    int x = 0, y = 0;
    EXPECT_EQ(m.GetCityPos(5, &x, &y), 1);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);

    EXPECT_EQ(m.AddVillage(3, 3), 1);
    EXPECT_EQ(m.GetVillageName(1), "Village #1");
}

TEST(GameMapObjects, NamesAreCutAndBadIndicesAreHarmless) {
    CGameMap m = MakeMap({.columns = 10, .rows = 10, .maxCities = 3, .maxVillages = 9});
    // Names hold 30 characters and the rest is dropped, while the call still reports success. It
    // also works on an entry where no city has been placed.
    EXPECT_EQ(m.SetCityName(1, std::string(40, 'a') + "tail"), 1);
    EXPECT_EQ(m.GetCityName(1), std::string(30, 'a'));
    EXPECT_EQ(m.SetVillageName(9, "Little"), 1);
    EXPECT_EQ(m.GetVillageName(9), "Little");
    m.cities[2].nameLength = 200;  // as a damaged table might hold
    // The stored length is limited to the size of the name field on reading, so a wrong value
    // cannot make the getter run past it.
    EXPECT_EQ(m.GetCityName(2).size(), 30u);
    // With three cities, 4 is the first index past the table.
    for (int i : {-1, 4, 100000}) {
        EXPECT_EQ(m.GetCityName(i), "");
        EXPECT_EQ(m.SetCityName(i, "x"), 0);
        EXPECT_EQ(m.GetCityPos(i, nullptr, nullptr), 0);
    }
    EXPECT_EQ(m.GetVillageName(10), "");
    EXPECT_EQ(m.GetVillagePos(0, nullptr, nullptr), 0);
}

TEST(GameMapObjects, RemovingObjectsReleasesTheirCells) {
    auto m = DrawMap({"C.V.",
                      "..V.",
                      "C..."});
    // City 1 owns village 1 and two cells directly; village 1 owns two cells;
    // village 2 (owned by city 2) owns one.
    const Cell c1 = At(*m, 0, 0), v1 = At(*m, 2, 0), v2 = At(*m, 2, 1);
    const Cell a = At(*m, 1, 0), b = At(*m, 1, 1), p = At(*m, 3, 0), q = At(*m, 3, 1),
               r = At(*m, 3, 2);
    // The village's owner city is held twice, in its record and in the city field of its own cell.
    // Both are set here, as the assigning methods would do.
    m->villages[1].ownerCity = 1;
    CellOf(*m, v1).city = 1;
    m->villages[2].ownerCity = 2;
    CellOf(*m, v2).city = 2;
    CellOf(*m, a).city = 1;
    CellOf(*m, b).city = 1;
    CellOf(*m, p).village = 1;
    CellOf(*m, q).village = 1;
    CellOf(*m, r).village = 2;
    // The cell names no city itself; the answer comes through village 1, whose record says city 1.
    EXPECT_EQ(m->GetOwnerCity(p.x, p.y), 1);
    EXPECT_EQ(m->GetOwnerCity(r.x, r.y), 2);

    ASSERT_EQ(m->RemoveCity(c1.x, c1.y), 1);
    EXPECT_EQ(m->villages[1].ownerCity, 0);
    EXPECT_EQ(CellOf(*m, v1).city, 0);
    EXPECT_EQ(CellOf(*m, v1).village, 1);
    EXPECT_EQ(CellOf(*m, a).city, 0);
    EXPECT_EQ(CellOf(*m, b).city, 0);
    EXPECT_EQ(CellOf(*m, p).village, 1);  // still the village's, now without owner city
    EXPECT_EQ(m->GetOwnerCity(p.x, p.y), 0);
    // For a village's own cell the question is whether a city owns the village. An ordinary cell
    // counts as owned as soon as it belongs to a village, even one without a city.
    EXPECT_TRUE(m->IsUnowned(v1.x, v1.y));
    EXPECT_FALSE(m->IsUnowned(p.x, p.y));
    EXPECT_EQ(m->CodeAt(c1.x, c1.y), kLand);

    // Removing a village frees its cells even though its city still stands.
    ASSERT_EQ(m->RemoveVillage(v2.x, v2.y), 1);
    EXPECT_EQ(m->villageCount, 1);
    EXPECT_EQ(CellOf(*m, r).village, 0);
    EXPECT_EQ(CellOf(*m, r).city, 0);
    EXPECT_EQ(CellOf(*m, v2).village, 0);
    EXPECT_EQ(CellOf(*m, v2).city, 0);
    EXPECT_EQ(m->CodeAt(v2.x, v2.y), kLand);
    EXPECT_EQ(m->RemoveVillage(v2.x, v2.y), 0);
    // Of 12 cells, 4 are claimed. The village's own cell is among them because its village field
    // is set, although IsUnowned reports it as unowned above.
    EXPECT_EQ(m->CountUnclaimed(), 8);  // all but v1, p, q and city 2's cell
}

TEST(GameMapObjects, AssignCellFollowsTheSelection) {
    auto m = DrawMap({"C.V~",
                      "f..."});
    const Cell city = At(*m, 0, 0), vill = At(*m, 2, 0), sea = At(*m, 3, 0),
               forest = At(*m, 0, 1), land = At(*m, 1, 1), pass = At(*m, 2, 1);
    // The drawing is plain Land here; the code is set afterwards to get a closed pass that
    // AssignCell has to refuse.
    CellOf(*m, pass).code = kPassNWSE;

    // Nothing selected: accepted, nothing changes.
    m->ClearSelection();
    EXPECT_FALSE(m->SelectionIsObject());
    EXPECT_EQ(m->AssignCell(land.x, land.y), 1);
    EXPECT_EQ(CellOf(*m, land).city, 0);
    EXPECT_EQ(CellOf(*m, land).village, 0);

    EXPECT_EQ(m->SelectObject(land.x, land.y), 0);
    ASSERT_EQ(m->SelectObject(vill.x, vill.y), 1);
    EXPECT_EQ(m->AssignCell(vill.x, vill.y), 0);  // a village cannot own a village
    EXPECT_EQ(m->AssignCell(forest.x, forest.y), 1);
    EXPECT_EQ(CellOf(*m, forest).village, 1);
    EXPECT_EQ(CellOf(*m, forest).city, 0);

    ASSERT_EQ(m->SelectObject(city.x, city.y), 1);
    EXPECT_EQ(m->AssignCell(forest.x, forest.y), 1);
    // A plain cell has one direct owner: giving it to the city clears the village field.
    EXPECT_EQ(CellOf(*m, forest).city, 1);
    EXPECT_EQ(CellOf(*m, forest).village, 0);
    EXPECT_EQ(m->AssignCell(vill.x, vill.y), 1);
    // Assigning a village's cell hands over the village itself, so the record and the cell both
    // change while the cell's village number stays.
    EXPECT_EQ(m->villages[1].ownerCity, 1);
    EXPECT_EQ(CellOf(*m, vill).city, 1);
    // Sea, a closed pass, a city's cell and the border ring cannot be assigned, even with a city
    // selected.
    for (Cell refused : {sea, pass, city, Cell{m->left, 0}}) {
        EXPECT_EQ(m->AssignCell(refused.x, refused.y), 0);
    }
    EXPECT_EQ(CellOf(*m, pass).city, 0);
}

TEST(GameMapObjects, AreaCountsAfterRemoveAllAreas) {
    auto m = DrawMap({"C..V",
                      "...."});
    const Cell city = At(*m, 0, 0), vill = At(*m, 3, 0);
    m->SelectObject(city.x, city.y);
    m->AssignCell(vill.x, vill.y);
    // In the southern row, the first two cells go to the city and the last two to the village.
    for (int col = 0; col < 4; ++col) {
        const Cell p = At(*m, col, 1);
        if (col < 2) m->SelectObject(city.x, city.y); else m->SelectObject(vill.x, vill.y);
        m->AssignCell(p.x, p.y);
    }
    int have = -1, need = -1;
    EXPECT_EQ(m->GetObjectArea(city.x, city.y, &have, &need), 1);
    // The city's own cell and two more. The village's cell carries city 1 as well but is counted
    // for the village, otherwise this would be 4.
    EXPECT_EQ(have, 3);
    EXPECT_EQ(need, 21);
    EXPECT_EQ(m->areaCountsValid, 1);
    EXPECT_EQ(m->GetObjectArea(vill.x, vill.y, &have, &need), 1);
    EXPECT_EQ(have, 3);
    EXPECT_EQ(need, 10);
    // Plain land is not an object and has no area to report.
    EXPECT_EQ(m->GetObjectArea(At(*m, 1, 0).x, At(*m, 1, 0).y, &have, &need), 0);

    m->RemoveAllAreas();
    EXPECT_EQ(m->areaCountsValid, 0);
    // Removing areas releases plain cells but leaves the tie between village and city; each object
    // keeps its own cell, hence the counts of 1.
    EXPECT_EQ(m->villages[1].ownerCity, 1);
    EXPECT_EQ(CellOf(*m, vill).city, 1);
    EXPECT_EQ(m->GetObjectArea(city.x, city.y, &have, nullptr), 1);
    EXPECT_EQ(have, 1);
    EXPECT_EQ(m->GetObjectArea(vill.x, vill.y, &have, nullptr), 1);
    EXPECT_EQ(have, 1);
    // Eight cells less the city's and the village's own.
    EXPECT_EQ(m->CountUnclaimed(), 6);
}

TEST(GameMapObjects, OwnershipQueries) {
    auto m = DrawMap({"CV..",
                      "..C."});
    const Cell c1 = At(*m, 0, 0), v1 = At(*m, 1, 0), a = At(*m, 2, 0), b = At(*m, 3, 0),
               d = At(*m, 0, 1), c2 = At(*m, 2, 1);
    m->villages[1].ownerCity = 1;
    CellOf(*m, v1).city = 1;
    CellOf(*m, a).village = 1;
    CellOf(*m, b).village = 1;
    CellOf(*m, d).city = 1;

    int city = -1, village = -1;
    EXPECT_EQ(m->GetOwners(a.x, a.y, &city, &village), 1);
    // GetOwners reports the fields as stored and does not look up the village's city, unlike
    // GetOwnerCity.
    EXPECT_EQ(city, 0);
    EXPECT_EQ(village, 1);
    EXPECT_EQ(m->GetOwners(m->left, 0, &city, &village), 0);

    EXPECT_TRUE(m->SameOwnerCity(a.x, a.y, d.x, d.y));   // through the village and directly
    EXPECT_FALSE(m->SameOwnerCity(a.x, a.y, c2.x, c2.y));
    EXPECT_TRUE(m->SameDominion(a.x, a.y, b.x, b.y));
    EXPECT_TRUE(m->SameDominion(a.x, a.y, v1.x, v1.y));  // the village's own cell
    // Both cells end up under city 1, but one belongs to the village and the other directly to the
    // city, so their dominions differ.
    EXPECT_FALSE(m->SameDominion(a.x, a.y, d.x, d.y));
    EXPECT_TRUE(m->SameDominion(c1.x, c1.y, d.x, d.y));
    EXPECT_TRUE(m->SameDominion(c1.x, c1.y, v1.x, v1.y));  // the city cell compares city fields
    // Two cells would have to share an actual owner; one without an owner matches nothing here.
    EXPECT_FALSE(m->SameDominion(a.x, a.y, At(*m, 1, 1).x, At(*m, 1, 1).y));  // unclaimed
    EXPECT_FALSE(m->IsUnowned(c2.x, c2.y));
    EXPECT_TRUE(m->IsUnowned(At(*m, 1, 1).x, At(*m, 1, 1).y));

    // Owners that lie outside the tables, as a damaged file may give them.
    CellOf(*m, b).village = 5000;
    CellOf(*m, d).city = -7;
    CellOf(*m, At(*m, 3, 1)).village = -2;
    // Village 5000 is past the table, so the number must be checked before it is used as an index.
    EXPECT_EQ(m->GetOwnerCity(b.x, b.y), 0);
    int have = 0;
    EXPECT_EQ(m->GetObjectArea(v1.x, v1.y, &have, nullptr), 1);
    // The village's own cell and a; b no longer counts for it.
    EXPECT_EQ(have, 2);
    m->Compact();
    EXPECT_EQ(CellOf(*m, b).village, 0);
    // Compact also cleans up: owner numbers outside the tables become 0.
    EXPECT_EQ(CellOf(*m, d).city, 0);
    EXPECT_EQ(CellOf(*m, At(*m, 3, 1)).village, 0);
}

TEST(GameMapObjects, MoveAndSwap) {
    auto m = DrawMap({"C.V.",
                      "..f."});
    const Cell c1 = At(*m, 0, 0), v1 = At(*m, 2, 0), dest = At(*m, 3, 0), own = At(*m, 1, 0),
               forest = At(*m, 2, 1);
    m->villages[1].ownerCity = 1;
    CellOf(*m, v1).city = 1;
    CellOf(*m, own).village = 1;

    m->ClearSelection();
    EXPECT_EQ(m->MoveObject(dest.x, dest.y), 0);  // no selection
    ASSERT_EQ(m->SelectObject(v1.x, v1.y), 1);
    // Moving an object to where it stands is reported as success, not as an occupied target.
    EXPECT_EQ(m->MoveObject(v1.x, v1.y), 1);  // onto itself
    // The target must be plain Land inside the playable area: forest, another object and the ring
    // are refused.
    for (Cell bad : {forest, c1, Cell{m->right, 0}})
        EXPECT_EQ(m->MoveObject(bad.x, bad.y), 0);

    ASSERT_EQ(m->MoveObject(dest.x, dest.y), 1);
    EXPECT_EQ(m->CodeAt(v1.x, v1.y), kLand);
    EXPECT_EQ(CellOf(*m, v1).village, 1);  // the old cell stays in the village's area
    EXPECT_EQ(CellOf(*m, v1).city, 0);
    EXPECT_EQ(m->CodeAt(dest.x, dest.y), kVillage);
    EXPECT_EQ(CellOf(*m, dest).city, 1);
    EXPECT_EQ(CellOf(*m, dest).village, 1);
    EXPECT_EQ(m->FindVillageAt(dest.x, dest.y), 1);
    // The selection moves along, so a further move would act on the same village.
    EXPECT_EQ(m->selectedX, dest.x);
    EXPECT_EQ(m->lastEditY, dest.y);

    // The city swaps places with the village's own cell.
    ASSERT_EQ(m->SelectObject(c1.x, c1.y), 1);
    ASSERT_EQ(m->SwapObject(own.x, own.y), 1);
    EXPECT_EQ(m->FindCityAt(own.x, own.y), 1);
    EXPECT_EQ(m->CodeAt(own.x, own.y), kCity);
    EXPECT_EQ(CellOf(*m, own).city, 1);
    EXPECT_EQ(CellOf(*m, own).village, 0);
    EXPECT_EQ(m->CodeAt(c1.x, c1.y), kLand);
    // Unlike a move, a swap exchanges the owners too: the city's former cell takes over the
    // village ownership that the target cell had.
    EXPECT_EQ(CellOf(*m, c1).village, 1);
    EXPECT_EQ(CellOf(*m, c1).city, 0);
}

TEST(GameMapObjects, CompactClosesGaps) {
    auto m = DrawMap({"CCCCC",
                      "VVV..",
                      "....."});
    // Positions are read from the table just before each removal, because RemoveCity works by cell
    // and not by number.
    for (int i : {1, 3, 4}) {
        int x, y;
        m->GetCityPos(i, &x, &y);
        m->RemoveCity(x, y);
    }
    m->RemoveVillage(At(*m, 0, 1).x, At(*m, 0, 1).y);
    // City 2 owns village 2; city 5 owns village 3 and one cell.
    const Cell v2 = At(*m, 1, 1), v3 = At(*m, 2, 1), cell5 = At(*m, 4, 2), cell3 = At(*m, 0, 2);
    m->villages[2].ownerCity = 2;
    CellOf(*m, v2).city = 2;
    m->villages[3].ownerCity = 5;
    CellOf(*m, v3).city = 5;
    CellOf(*m, cell5).city = 5;
    CellOf(*m, cell3).village = 3;
    m->SetCityName(5, "Fifth");
    // A name and a parameter are set to show that the whole record moves with the city, not just
    // its position.
    m->cities[5].params[0] = 42;

    // Cities 2 and 5 become 1 and 2, and villages 2 and 3 become 1 and 2, keeping their order.
    // References have to be translated from the old numbers in one go: a second pass over cell5
    // would turn 5 into 2 and then 2 into 1.
    m->Compact();
    EXPECT_EQ(m->cityCount, 2);
    EXPECT_EQ(m->villageCount, 2);
    EXPECT_EQ(m->cities[1].number, 1);
    EXPECT_EQ(m->cities[2].number, 2);
    // Number 0 marks the entries behind the dense block as free.
    for (int i = 3; i <= 24; ++i) EXPECT_EQ(m->cities[i].number, 0);
    EXPECT_EQ(m->FindCityAt(At(*m, 1, 0).x, At(*m, 1, 0).y), 1);
    EXPECT_EQ(m->FindCityAt(At(*m, 4, 0).x, At(*m, 4, 0).y), 2);
    EXPECT_EQ(m->GetCityName(2), "Fifth");
    EXPECT_EQ(m->cities[2].params[0], 42);
    EXPECT_EQ(m->villages[1].ownerCity, 1);
    EXPECT_EQ(m->villages[2].ownerCity, 2);
    EXPECT_EQ(CellOf(*m, At(*m, 1, 0)).city, 1);
    EXPECT_EQ(CellOf(*m, At(*m, 4, 0)).city, 2);
    EXPECT_EQ(CellOf(*m, v2).city, 1);
    EXPECT_EQ(CellOf(*m, v2).village, 1);
    EXPECT_EQ(CellOf(*m, v3).city, 2);
    EXPECT_EQ(CellOf(*m, v3).village, 2);
    EXPECT_EQ(CellOf(*m, cell5).city, 2);
    EXPECT_EQ(CellOf(*m, cell3).village, 2);
    // New objects go after the dense block.
    EXPECT_EQ(m->AddCity(At(*m, 0, 0).x, At(*m, 0, 0).y), 3);
}

// An object survives compacting if its own cell names it as owner. City 1 and village 1 fail that
// here, so they are dropped and their cells turn to Land, while city 2 moves up to number 1.
TEST(GameMapObjects, CompactDropsObjectsWhoseCellDisagrees) {
    auto m = DrawMap({"C.C",
                      "V.."});
    // The file gave city 1's own cell to city 2, and village 1's cell to nobody.
    CellOf(*m, At(*m, 0, 0)).city = 2;
    CellOf(*m, At(*m, 0, 1)).village = 0;
    m->Compact();
    EXPECT_EQ(m->cityCount, 1);
    EXPECT_EQ(m->villageCount, 0);
    EXPECT_EQ(m->CodeAt(At(*m, 0, 0).x, At(*m, 0, 0).y), kLand);
    EXPECT_EQ(m->CodeAt(At(*m, 0, 1).x, At(*m, 0, 1).y), kLand);
    EXPECT_EQ(m->FindCityAt(At(*m, 2, 0).x, At(*m, 2, 0).y), 1);
    EXPECT_EQ(CellOf(*m, At(*m, 2, 0)).city, 1);
}
