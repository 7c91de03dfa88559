/*
 * Checks which rows CCellTypesDlg shows, what they say and where they stand. The tests feed it
 * value texts, either from a census or directly, and then open it; a kind with a value gets its
 * optional row, and the others stay hidden. Fake tiles stand in for the artwork, so a pixel's
 * colour tells which tile code a picture was made from.
 */
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

#include "compute/CellStatistics.h"
#include "tests/ui/DialogTestUtil.h"
#include "ui/dialogs/CellTypesDlg.h"
#include "ui/framework/ScriptedPrompter.h"

namespace {

// Each tile a plain square whose colour encodes its code.
QPixmap FakeTile(int code) {
    // The code becomes the red part of the colour, so it must stay within 0..255.
    QPixmap p(32, 32);
    p.fill(QColor(code, 100, 200));
    return p;
}

QString LabelText(const CDialog& dlg, int id) { return dlg.ControlAs<QLabel>(id)->text(); }
// isVisible is true only when the parents are shown as well, so the dialog has to be open before
// this is asked.
bool Shown(const CDialog& dlg, int id) { return dlg.Control(id)->isVisible(); }

// The optional rows: picture, label, value.
constexpr int kForest[] = {1046, 1054, 1071};
// Each of these arrays needs exactly three ids, because the loops below run over indices 0 to 2.
constexpr int kMountain[] = {1047, 1056, 1068};
constexpr int kPass[] = {1058, 1055, 1069};
constexpr int kDesert[] = {1051, 1052, 1073};
constexpr int kSwamp[] = {1048, 1053, 1072};

TEST(DialogCellTypesTest, AllLandMapShowsOnlyTheFixedRows) {
    CellCensus census;
    // With all three counts equal, each share is 2204 of 2204, or 100.00%; the counts left alone
    // come out as 0 (0.00%).
    census.total = census.passable = census.land = 2204;
    QSet<int> asked;
    CCellTypesDlg dlg([&](int code) {
        asked.insert(code);
        return FakeTile(code);
    });
    dlg.SetStatistics(FormatCellStatistics(census));
    OpenDialog(dlg);
    EXPECT_EQ(dlg.windowTitle(), "Map cell types statistic");
    EXPECT_EQ(LabelText(dlg, 1049), "2204 (100.00%)");
    EXPECT_EQ(LabelText(dlg, 1074), "2204 (100.00%)");
    EXPECT_EQ(LabelText(dlg, 1070), "2204 (100.00%)");
    EXPECT_EQ(LabelText(dlg, 1050), "0 (0.00%)");
    EXPECT_EQ(LabelText(dlg, 1067), "0 (0.00%)");
    for (int id : {1043, 1044, 1045, 1049, 1074, 1050, 1067, 1070}) EXPECT_TRUE(Shown(dlg, id)) << id;
    for (const int* row : {kForest, kMountain, kPass, kDesert, kSwamp})
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(Shown(dlg, row[i])) << row[i];
    // The sets must match both ways: tiles are requested for the hidden rows too, and no other
    // code is asked for.
    EXPECT_EQ(asked, QSet<int>({48, 0, 3, 47, 33, 45, 13, 23}));
    // Red 48 shows that this picture came from tile 48; any point would do, as the fake tile is
    // one plain colour.
    EXPECT_EQ(dlg.ControlAs<QLabel>(1043)->pixmap().toImage().pixelColor(5, 5),
              QColor(48, 100, 200));
    EXPECT_EQ(dlg.ControlAs<QLabel>(1045)->pixmap().toImage().pixelColor(5, 5),
              QColor(3, 100, 200));
}

TEST(DialogCellTypesTest, OptionalRowsAppearWithTheirKinds) {
    CScriptedPrompter prompter;
    CCellTypesDlg plain(FakeTile);
    // Setting the text is enough to bring up the whole row: picture, label and value.
    plain.SetValueText(kCellStatForests, QStringLiteral("1 (0.04%)"));
    plain.SetValueText(kCellStatMountains, QStringLiteral("3 (0.13%)"));
    OpenDialog(plain);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Shown(plain, kForest[i]));
        EXPECT_TRUE(Shown(plain, kMountain[i]));
        EXPECT_FALSE(Shown(plain, kPass[i]));
        EXPECT_FALSE(Shown(plain, kSwamp[i]));
    }
    EXPECT_EQ(LabelText(plain, 1071), "1 (0.04%)");

    // Deserts and swamps take free rows of the passable column: the forest
    // row when there is no forest, then one below the passes, for which the
    // dialog grows and the Close button moves down.
    CCellTypesDlg swampy(FakeTile);
    // No forest is set here, which leaves its row free for the deserts.
    swampy.SetValueText(kCellStatDeserts, QStringLiteral("5 (0.50%)"));
    swampy.SetValueText(kCellStatSwamps, QStringLiteral("7 (1.00%)"));
    swampy.SetValueText(kCellStatPasses, QStringLiteral("2 (0.10%)"));
    OpenDialog(swampy);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Shown(swampy, kSwamp[i]));
        EXPECT_TRUE(Shown(swampy, kPass[i]));
        EXPECT_TRUE(Shown(swampy, kDesert[i]));
        EXPECT_FALSE(Shown(swampy, kForest[i]));
    }
    // Positions are given in dialog units and converted, so the checks do not depend on the pixel
    // size of the font.
    const CDialogUnits& u = swampy.Units();
    // Deserts stand at 70, passes at 100, and swamps follow 30 units lower at 130.
    EXPECT_EQ(swampy.Control(1051)->y(), u.ToPixelsY(70));
    EXPECT_EQ(swampy.Control(1048)->y(), u.ToPixelsY(130));
    EXPECT_EQ(swampy.Control(1058)->y(), u.ToPixelsY(100));
    EXPECT_GT(swampy.height(), plain.height());
    const QWidget* close = swampy.Control(kIdOk);
    // The button must start no higher than the bottom of the swamp value, and the next check keeps
    // it inside the grown dialog.
    EXPECT_GE(close->y(), swampy.Control(1072)->geometry().bottom());
    EXPECT_LE(close->geometry().bottom(), swampy.height());

    QTest::mouseClick(swampy.ControlAs<QPushButton>(kIdOk), Qt::LeftButton);
    EXPECT_FALSE(swampy.isVisible());
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

}  // namespace
