// Random maps in the editor: the New Map dialog's "Land in one piece" and
// "Complete map", and the Map menu's Place Cities.
#include <QCheckBox>
#include <QLineEdit>

#include <memory>

#include "compute/Validity.h"
#include "generate/LandMass.h"
#include "generate/Random.h"
#include "support/MapParams.h"
#include "tests/ui/MainFixture.h"
#include "ui/dialogs/NewMapDlg.h"
#include "ui/dialogs/ReportDlg.h"

namespace {

// The tests reach the check boxes by control id. 1035 and 1036 are checked by their labels below,
// and 1034 is the box that must be ticked for 1035 to be available.
QCheckBox* Check(CDialog& dialog, int id) { return dialog.ControlAs<QCheckBox>(id); }

// Field 1013 gets three times the cities, so 24 cities go with 72 villages and 100 with 300.
void FillNewMap(CNewMapDlg& dialog, int x, int y, int cities) {
    dialog.ControlAs<QLineEdit>(1004)->setText(QString::number(x));
    dialog.ControlAs<QLineEdit>(1005)->setText(QString::number(y));
    dialog.ControlAs<QLineEdit>(1012)->setText(QString::number(cities));
    dialog.ControlAs<QLineEdit>(1013)->setText(QString::number(3 * cities));
}

// "Land in one piece" shapes random land only; "Complete map" makes its
// own land and sets the other two aside.
TEST_F(EditorTest, NewMapChoicesEnableEachOther) {
    // The second callback opens the dialog and the first one works on it while it is open. It ends
    // in a reject, so only the states of the boxes are tested here.
    WithModal<CNewMapDlg>(
        [&](CNewMapDlg& dialog) {
            EXPECT_EQ(Check(dialog, 1035)->text(), "Land in one piece");
            EXPECT_EQ(Check(dialog, 1036)->text(), "Complete map");
            EXPECT_TRUE(Check(dialog, 1034)->isChecked());
            EXPECT_FALSE(Check(dialog, 1035)->isChecked());
            EXPECT_FALSE(Check(dialog, 1036)->isChecked());
            EXPECT_TRUE(Check(dialog, 1035)->isEnabled());
            Check(dialog, 1034)->setChecked(false);
            EXPECT_FALSE(Check(dialog, 1035)->isEnabled());
            // 1034 is ticked again before 1036, so that when 1036 disables 1035 below it can't be
            // due to an unticked 1034.
            Check(dialog, 1034)->setChecked(true);
            Check(dialog, 1036)->setChecked(true);
            EXPECT_FALSE(Check(dialog, 1034)->isEnabled());
            EXPECT_FALSE(Check(dialog, 1035)->isEnabled());
            // Releasing 1036 gives both boxes back. 1035 comes back too because 1034 kept its tick
            // while it was disabled.
            Check(dialog, 1036)->setChecked(false);
            EXPECT_TRUE(Check(dialog, 1034)->isEnabled());
            EXPECT_TRUE(Check(dialog, 1035)->isEnabled());
            dialog.reject();
        },
        [&] { app->OnFileNew(); });
}

TEST_F(EditorTest, NewMapWithLandInOnePiece) {
    // The seed is set before the dialog opens, so the land drawn on OK is the same in each run.
    SeedRandom(77);
    WithModal<CNewMapDlg>(
        [&](CNewMapDlg& dialog) {
            FillNewMap(dialog, 120, 120, 100);
            Check(dialog, 1035)->setChecked(true);
            Press(dialog, kIdOk);
        },
        [&] { app->OnFileNew(); });
    ASSERT_EQ(Map()->columns, 120);
    // The land follows from the cities: 51 cells each, so 100 cities make 5100. The same rate
    // gives the 102 cells for 2 cities in the message tested at the end.
    EXPECT_EQ(Map()->CountPassable(), 5100);
    EXPECT_EQ(FindLandMasses(*Map()).Count(), 1);
    EXPECT_EQ(LandPane(), "Land 5100(must be 5100)");
}

// One action, one progress window, and a map that passes the check.
TEST_F(EditorTest, NewCompleteMapPassesTheCheck) {
    SeedRandom(1);
    WithModal<CNewMapDlg>(
        [&](CNewMapDlg& dialog) {
            FillNewMap(dialog, 60, 40, 24);
            Check(dialog, 1036)->setChecked(true);
            Press(dialog, kIdOk);
        },
        [&] { app->OnFileNew(); });
    // A message shown on the way would be a failure. The texts are joined into the output so that
    // it tells what was said.
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join('|').toStdString();
    EXPECT_EQ(Map()->cityCount, 24);
    EXPECT_EQ(Map()->villageCount, 72);
    std::string report;
    EXPECT_EQ(CheckValidity(*Map(), &report), 1) << report;
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_TRUE(Enabled(ID_CHECK_MAP));
}

TEST_F(EditorTest, PlaceCitiesFromTheMapMenu) {
    EXPECT_TRUE(Enabled(ID_PLACE_CITIES));
    frame->Action(ID_PLACE_CITIES)->trigger();
    EXPECT_EQ(prompter.Texts(), QStringList{"Cities are placed"});
    EXPECT_EQ(Map()->cityCount, 24);
    EXPECT_TRUE(doc->IsModified());
    // Once the cities stand, the command is off and the next one, the city areas, is on.
    EXPECT_FALSE(Enabled(ID_PLACE_CITIES));
    EXPECT_TRUE(Enabled(ID_CITY_AREAS));

    // A mass too small for its cities: the message, and nothing changes.
    auto small = NewMap({.columns = 12, .rows = 12, .maxCities = 2, .maxVillages = 6});
    // The 100 cells in the message fit a 12 x 12 map less a border one cell wide, 10 x 10, which
    // is two short of 102.
    UseMap(std::move(small));
    // The first half left the flag set and a text in the prompter. Both are cleared so that the
    // checks below see only the refused attempt.
    doc->SetModifiedFlag(false);
    prompter.Clear();
    frame->OnPlaceCities();
    EXPECT_EQ(prompter.Texts(), QStringList{"The largest land mass has 100 cells; 2 cities need 102."});
    EXPECT_EQ(Map()->cityCount, 0);
    EXPECT_FALSE(doc->IsModified());
}

}  // namespace
