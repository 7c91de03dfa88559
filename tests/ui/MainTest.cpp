/*
 * Drives the whole editor through its commands, dialogs and mouse clicks, then checks the
 * document, the map, the status bar and the scripted messages. Some tests edit the start-up map;
 * others build a small map directly and install it with UseMap, to begin at the stage they need. A
 * command that opens a modal dialog runs inside WithModal, whose callback has to end the dialog
 * before the trigger can return. City areas, village placing and village areas run in that order,
 * because each makes the next one available. Messages pile up in the prompter until it is cleared,
 * so their indexes count from the last Clear.
 */
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <vector>

#include "generate/Random.h"
#include "support/MapParams.h"
#include "tests/ui/MainFixture.h"
#include "ui/LeftView.h"
#include "ui/dialogs/CellTypesDlg.h"
#include "ui/dialogs/ChangeMapDlg.h"
#include "ui/dialogs/ExportDlg.h"
#include "ui/dialogs/GotoDlg.h"
#include "ui/dialogs/NewMapDlg.h"
#include "ui/dialogs/ProgressDlg.h"
#include "ui/dialogs/ReportDlg.h"

namespace {

// A map of one city whose 17 x 3 playable cells are exactly its quota of 51,
// all given to the city: its city areas pass, but it has no villages yet.
std::unique_ptr<CGameMap> OneCityWithItsArea() {
    // The outermost ring of cells is not playable, hence two columns and two rows more than the
    // playable size. Three villages for one city keep the ratio that the Properties dialog insists
    // on.
    auto map = NewMap({.columns = 19, .rows = 5, .maxCities = 1, .maxVillages = 3});
    map->SetCellCode(0, 0, kCity);
    // AssignCell is given no owner and works for the selected object, so the city has to be
    // selected before the loop. The strict bounds of the loops leave out the border.
    map->SelectObject(0, 0);
    for (int x = map->left + 1; x < map->right; ++x)
        for (int y = map->bottom + 1; y < map->top; ++y)
            map->AssignCell(x, y);
    map->ClearSelection();
    return map;
}

// Enabled and Checked refresh the command states before reading them, so changes made straight on
// the map by Place show up without any notice to the document.
TEST_F(EditorTest, MenuRulesFollowTheMap) {
    // The start-up map: no city yet.
    EXPECT_TRUE(Enabled(ID_CHECK_MAP));
    EXPECT_TRUE(Enabled(ID_CHECK_CITY_AREAS));
    EXPECT_TRUE(Enabled(ID_MAP_STATISTIC));
    EXPECT_TRUE(Enabled(ID_PROPERTIES));
    EXPECT_TRUE(Enabled(ID_REMOVE_AREAS));
    // Each of these needs something the start-up map lacks, such as a city to go to or finished
    // city areas. The id is streamed so that a failure names its command.
    for (int id : {ID_CITY_AREAS, ID_CITY_STATISTICS, ID_GOTO_CITY, ID_GOTO_VILLAGE,
                   ID_PLACE_VILLAGES, ID_VILLAGE_AREAS, ID_VILLAGE_STATISTICS, ID_EDIT_UNDO,
                   ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Checked(ID_TILESET_WINTER));
    EXPECT_FALSE(Checked(ID_TILESET_SUMMER));
    EXPECT_TRUE(Checked(ID_PHYSICAL_VIEW));
    EXPECT_FALSE(Checked(ID_POLITICAL_VIEW));
    EXPECT_TRUE(Checked(ID_VISOR));
    EXPECT_FALSE(Checked(ID_LINES));

    // 23 of 24 cities.
    PlaceCities(*Map(), 23);
    // 23 cities are enough for Goto City, but the area calculation and the city statistics wait
    // for the full number and turn on with the 24th.
    EXPECT_FALSE(Enabled(ID_CITY_AREAS));
    EXPECT_FALSE(Enabled(ID_CITY_STATISTICS));
    EXPECT_TRUE(Enabled(ID_GOTO_CITY));
    EXPECT_FALSE(Enabled(ID_GOTO_VILLAGE));
    Place(*Map(), 27, 17, kCity);
    EXPECT_TRUE(Enabled(ID_CITY_AREAS));
    EXPECT_TRUE(Enabled(ID_CITY_STATISTICS));
    Place(*Map(), 27, 15, kVillage);
    EXPECT_TRUE(Enabled(ID_GOTO_VILLAGE));

    // City areas that pass Rules 1 and 2, villages still missing.
    UseMap(OneCityWithItsArea());
    // The cities and their areas are complete here, which allows placing villages; whatever works
    // on villages stays off until they stand on the map.
    EXPECT_TRUE(Enabled(ID_PLACE_VILLAGES));
    EXPECT_FALSE(Enabled(ID_VILLAGE_AREAS));
    EXPECT_FALSE(Enabled(ID_VILLAGE_STATISTICS));

    // The options follow their commands.
    frame->Action(ID_TILESET_SUMMER)->trigger();
    EXPECT_EQ(doc->GetTileset(), 2);
    EXPECT_TRUE(Checked(ID_TILESET_SUMMER));
    EXPECT_FALSE(Checked(ID_TILESET_WINTER));
    frame->Action(ID_POLITICAL_VIEW)->trigger();
    EXPECT_TRUE(Checked(ID_POLITICAL_VIEW));
    EXPECT_FALSE(Checked(ID_PHYSICAL_VIEW));
    // Visor and Lines are independent switches, unlike the tilesets and views, where choosing one
    // unchecks the other. Visor starts on and Lines off, so one trigger each must swap both
    // states.
    frame->Action(ID_VISOR)->trigger();
    frame->Action(ID_LINES)->trigger();
    EXPECT_FALSE(Checked(ID_VISOR));
    EXPECT_TRUE(Checked(ID_LINES));
}

TEST_F(EditorTest, CommandsRefuseWhatTheirRulesForbid) {
    // A disabled command that is reached anyway (a shortcut, a stale menu)
    // does nothing.
    frame->OnCityAreas();
    frame->OnPlaceVillages();
    // Not even the confirmation that precedes a calculation may appear, so the handlers have to
    // test their rule before they ask anything.
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_FALSE(doc->IsModified());
}

// Runs Goto Village twice on a map with a single village. Numbers start at 1, so 2 is refused and
// 1 finds it.
TEST_F(EditorTest, GotoSelectsTheObjectOrNamesTheBadNumber) {
    PlaceCities(*Map(), 24);
    Place(*Map(), 20, -12, kVillage);
    // Away from the start tool, to see Goto bring it back.
    frame->ToolTree()->setCurrentItem(frame->ToolTree()->ItemWithData(50));
    // The mode has to differ from the 4 expected after Goto, or that later check would pass
    // without Goto doing anything.
    ASSERT_EQ(doc->GetEditMode(), 1);

    WithModal<CGotoDlg>(
        [&](CGotoDlg& dialog) {
            dialog.ControlAs<QLineEdit>(1017)->setText(QStringLiteral("2"));
            Press(dialog, kIdOk);
        },
        [&] { frame->Action(ID_GOTO_VILLAGE)->trigger(); });
    // OK ends the dialog even for a number that does not exist: the callback does nothing else,
    // and WithModal returns only after the command has. The complaint arrives as a message and no
    // object gets selected.
    EXPECT_EQ(prompter.Texts(), QStringList{"Invalid village number"});
    EXPECT_FALSE(Map()->SelectionIsObject());

    prompter.Clear();
    WithModal<CGotoDlg>(
        [&](CGotoDlg& dialog) {
            EXPECT_EQ(dialog.ObjectType(), 1);
            dialog.ControlAs<QLineEdit>(1017)->setText(QStringLiteral("1"));
            Press(dialog, kIdOk);
        },
        [&] { frame->Action(ID_GOTO_VILLAGE)->trigger(); });
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_EQ(Map()->selectedX, 20);
    EXPECT_EQ(Map()->selectedY, -12);
    EXPECT_EQ(doc->GetEditMode(), 4);
    EXPECT_EQ(frame->ToolTree()->currentItem()->text(0), "Select owner object");
    // A newly placed village owns just the cell it stands on, 1 of the 10 it must have.
    EXPECT_EQ(SelectionPane(), "Selected object area 1 (must be 10)");
    // The village's column is in view.
    const int col = 20 - Map()->left;
    // A column is visible when origin <= col < origin + viewCols. The scroll position counts
    // pixels at 33 per column, so an origin of 10 would have to give 330; the last check catches a
    // view origin and a scroll position that drift apart.
    EXPECT_LE(doc->viewOriginCol, col);
    EXPECT_GT(doc->viewOriginCol + doc->viewCols, col);
    EXPECT_EQ(view->ScrollPosition().x(), doc->viewOriginCol * 33);
}

TEST_F(EditorTest, PropertiesResizeOrRenameAndMarkTheMapModified) {
    Place(*Map(), 0, 0, kCity);
    // Fills in the Properties dialog and presses OK. The last two arguments are the columns to add
    // on the left and right, negative to remove, so -1 and 1 give 60 - 1 + 1 = 60.
    auto run = [&](const char* name, int cities, int villages, int left, int right) {
        WithModal<CChangeMapDlg>(
            [&](CChangeMapDlg& dialog) {
                dialog.ControlAs<QLineEdit>(1008)->setText(QString::fromLatin1(name));
                dialog.ControlAs<QLineEdit>(1012)->setText(QString::number(cities));
                dialog.ControlAs<QLineEdit>(1013)->setText(QString::number(villages));
                dialog.ControlAs<QLineEdit>(1029)->setText(QString::number(left));
                dialog.ControlAs<QLineEdit>(1006)->setText(QString::number(right));
                Press(dialog, kIdOk);
            },
            [&] { frame->Action(ID_PROPERTIES)->trigger(); });
    };

    // A new name alone.
    CGameMap* before = Map();
    run("Renamed", 24, 72, 0, 0);
    EXPECT_EQ(Map()->name, "Renamed");
    // Without a resize the map object itself stays in place and is edited, which is why the
    // pointer is compared as well as the contents.
    EXPECT_EQ(Map(), before);
    EXPECT_EQ(Map()->columns, 60);
    EXPECT_TRUE(Map()->IsCity(0, 0));
    EXPECT_TRUE(doc->IsModified());

    // -1 on the left and +1 on the right keep the width but do resize: the
    // city moves one column west in the re-centred coordinates.
    doc->SetModifiedFlag(false);
    run("Renamed", 24, 72, -1, 1);
    EXPECT_EQ(Map()->columns, 60);
    EXPECT_FALSE(Map()->IsCity(0, 0));
    EXPECT_TRUE(Map()->IsCity(-1, 0));
    EXPECT_TRUE(doc->IsModified());

    // The two checks refuse and leave the map alone.
    doc->SetModifiedFlag(false);
    prompter.Clear();
    // 24 cities with three villages each call for 72 villages, so 70 fails the first check.
    run("Other", 24, 70, 0, 0);
    EXPECT_EQ(prompter.Texts(), QStringList{"Number of cities * VillPerCity != number of villages"});
    prompter.Clear();
    // 48 x 3 = 144 satisfies the first check and lets the size check speak: 48 cities of 51 cells
    // need 2448, while the 60 x 40 map has only 58 x 38 = 2204 playable cells.
    run("Other", 48, 144, 0, 0);
    EXPECT_EQ(prompter.Texts(),
              QStringList{"Map is too small for given number of cities and villages"});
    EXPECT_EQ(Map()->name, "Renamed");
    EXPECT_EQ(Map()->maxCities, 24);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditorTest, RemoveAllAreasClearsOwnershipAndMarksModified) {
    UseMap(OneCityWithItsArea());
    EXPECT_EQ(UnclaimedPane(), "Unclaimed land 0");
    frame->Action(ID_REMOVE_AREAS)->trigger();
    EXPECT_TRUE(doc->IsModified());
    // 51 playable cells less the one under the city, which does not become unclaimed when the
    // areas are removed.
    EXPECT_EQ(UnclaimedPane(), "Unclaimed land 50");
}

TEST_F(EditorTest, ChecksShowTheirReport) {
    UseMap(OneCityWithItsArea());
    QString report;
    WithModal<CMapCheckDlg>(
        [&](CMapCheckDlg& dialog) {
            report = dialog.Text();
            dialog.accept();
        },
        [&] { frame->Action(ID_CHECK_CITY_AREAS)->trigger(); });
    EXPECT_TRUE(report.startsWith("Rule 1. Map must have 1 cities.\r\nCheck Ok.\r\n"))
        << report.toStdString();
    // The first rule passes and the closing line still reports an error, so the verdict has to be
    // read from the end of the report.
    EXPECT_TRUE(report.endsWith("\r\nMap Check Error.\r\n")) << report.toStdString();
}

// A map whose 34 x 36 playable cells are exactly the quota of 24 cities,
// with the cities on a regular grid.
std::unique_ptr<CGameMap> TwentyFourCitiesOnTheirLand() {
    // 34 x 36 = 1224 = 24 x 51, so no land is left over and a complete calculation must bring the
    // unclaimed count to exactly 0. The cities stand at x from -15 to 15 in steps of 6 and y from
    // -14 to 13 in steps of 9.
    auto map = NewMap({.columns = 36, .rows = 38});
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col)
            map->SetCellCode(-15 + col * 6, -14 + row * 9, kCity);
    return map;
}

// Triggers a check command and returns the text of the dialog it opens. If no dialog appears,
// WithModal records a failure and the result is empty, so the caller's comparison fails too.
QString LastReport(EditorTest& test, int id) {
    QString report;
    test.WithModal<CMapCheckDlg>(
        [&](CMapCheckDlg& dialog) {
            report = dialog.Text();
            dialog.accept();
        },
        [&] { test.frame->Action(id)->trigger(); });
    return report;
}

TEST_F(EditorTest, ComputationsRunToTheirEndFromTheirMenuItems) {
    UseMap(TwentyFourCitiesOnTheirLand());
    ASSERT_EQ(Map()->cityCount, 24);
    ASSERT_TRUE(Enabled(ID_CITY_AREAS));

    // While a computation runs nothing may change the map: look from inside
    // the event dispatch that keeps the windows painted.
    bool looked = false;
    // The starting values are ones the checks below reject, so the test cannot pass if the timer
    // callback never runs.
    bool newEnabled = true;
    bool propertiesEnabled = true;
    int codeAfterClick = -1;
    // A zero timer waits for the next event dispatch, and that happens inside the trigger below,
    // in the middle of the computation. The action states are read without Enabled, whose refresh
    // would hide whether the run itself had switched them off.
    QTimer::singleShot(0, [&] {
        looked = true;
        newEnabled = frame->Action(ID_FILE_NEW)->isEnabled();
        propertiesEnabled = frame->Action(ID_PROPERTIES)->isEnabled();
        doc->SetEditMode(kModePaintTerrain);
        doc->SetBrushCode(kSea);
        // Cell (0, 0) is bare land between the cities at x -3 and 3 and y -5 and 4, so the sea
        // brush would change its code if the click got through.
        Click(At(0, 0));
        codeAfterClick = Map()->CodeAt(0, 0);
        doc->SetEditMode(kModeSelectOwner);
    });
    frame->Action(ID_CITY_AREAS)->trigger();
    // Message 0 is the confirmation and message 1 the result. The assertion stops the test before
    // the indexing below could run past the end.
    ASSERT_GE(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[0].caption, "City Areas Calculation");
    EXPECT_EQ(prompter.Messages()[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(prompter.Messages()[1].text, "Dependencies Calculated");
    EXPECT_EQ(prompter.Messages()[1].caption, "Dependence");
    EXPECT_TRUE(looked);
    EXPECT_FALSE(newEnabled);
    EXPECT_FALSE(propertiesEnabled);
    EXPECT_EQ(codeAfterClick, kLand);
    EXPECT_TRUE(Enabled(ID_FILE_NEW));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(UnclaimedPane(), "Unclaimed land 0");
    ASSERT_TRUE(Enabled(ID_PLACE_VILLAGES));

    prompter.Clear();
    frame->Action(ID_PLACE_VILLAGES)->trigger();
    // value(1) yields an empty string when the second message is missing, so that case fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(prompter.Texts().value(1), "Villages are placed");
    EXPECT_EQ(Map()->villageCount, 72);
    ASSERT_TRUE(Enabled(ID_VILLAGE_AREAS));

    prompter.Clear();
    frame->Action(ID_VILLAGE_AREAS)->trigger();
    EXPECT_EQ(prompter.Texts().value(1), "Village Areas Calculated");
    EXPECT_TRUE(LastReport(*this, ID_CHECK_MAP).endsWith("Map Check Ok.\r\n"));

    // Both statistics reports open in the statistics dialog.
    for (int id : {ID_CITY_STATISTICS, ID_VILLAGE_STATISTICS}) {
        prompter.Clear();
        QString text;
        WithModal<CMapStatisticsDlg>(
            [&](CMapStatisticsDlg& dialog) {
                text = dialog.Text();
                dialog.accept();
            },
            [&] { frame->Action(id)->trigger(); });
        EXPECT_TRUE(prompter.Texts().isEmpty()) << id;
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n"))) << id;
    }

    // Cancelling the confirmation changes nothing.
    doc->SetModifiedFlag(false);
    prompter.Clear();
    // The runs above queued no answer and went ahead, so Cancel has to be queued explicitly. The
    // command then leaves one message, the confirmation, where a finished run leaves a second.
    prompter.QueueAnswer(MsgAnswer::Cancel);
    ASSERT_TRUE(Enabled(ID_VILLAGE_AREAS));
    frame->Action(ID_VILLAGE_AREAS)->trigger();
    EXPECT_EQ(prompter.Texts().size(), 1);
    EXPECT_FALSE(doc->IsModified());
}

// The cells of the largest 8-connected passable area, index column * rows + row.
std::vector<int> Mainland(const CGameMap& map) {
    // 0 marks a cell not reached yet, any other value the number of its area. Rows count down from
    // map.top, so y = top - row; with 40 rows, column 2 and row 3 are found at 2 * 40 + 3 = 83.
    std::vector<int> label(static_cast<size_t>(map.columns * map.rows), 0);
    int bestLabel = 0;
    int bestSize = 0;
    int next = 0;
    for (int c = 0; c < map.columns; ++c)
        for (int r = 0; r < map.rows; ++r) {
            if (label[c * map.rows + r] || !map.IsPassable(map.left + c, map.top - r))
                continue;
            ++next;
            int size = 0;
            std::vector<std::pair<int, int>> stack{{c, r}};
            label[c * map.rows + r] = next;
            while (!stack.empty()) {
                auto [sc, sr] = stack.back();
                stack.pop_back();
                ++size;
                for (int dc = -1; dc <= 1; ++dc)
                    for (int dr = -1; dr <= 1; ++dr) {
                        const int nc = sc + dc;
                        const int nr = sr + dr;
                        if (nc < 0 || nr < 0 || nc >= map.columns || nr >= map.rows ||
                            label[nc * map.rows + nr] ||
                            !map.IsPassable(map.left + nc, map.top - nr))
                            continue;
                        // Labelling on push rather than on pop puts each cell on the stack once,
                        // so size counts it once. The same label test skips the offset (0, 0), the
                        // cell itself.
                        label[nc * map.rows + nr] = next;
                        stack.push_back({nc, nr});
                    }
            }
            // The strict comparison keeps the area found first when two are equally large.
            if (size > bestSize) {
                bestSize = size;
                bestLabel = next;
            }
        }
    // Turns the area numbers into flags, so that callers can test a cell without knowing the
    // winning number.
    for (int& l : label)
        l = l == bestLabel ? 1 : 0;
    return label;
}

// Everything a designer does, in the editor alone: a random 60 x 40 map,
// 24 cities placed with the City tool, the three computations, the check,
// save and reopen, a picture and a printed page.
TEST_F(EditorTest, ADesignerMakesAWholeMapInTheEditor) {
    // A fixed seed, set before the dialog generates the map, gives every run the same coastline
    // and so the same city sites.
    SeedRandom(4);
    WithModal<CNewMapDlg>(
        [&](CNewMapDlg& dialog) {
            dialog.ControlAs<QLineEdit>(1008)->setText(QStringLiteral("Archipelago"));
            dialog.ControlAs<QLineEdit>(1004)->setText(QStringLiteral("60"));
            dialog.ControlAs<QLineEdit>(1005)->setText(QStringLiteral("40"));
            Press(dialog, kIdOk);
        },
        [&] { frame->Action(ID_FILE_NEW)->trigger(); });
    ASSERT_EQ(Map()->CountPassable(), Map()->RequiredLandCells());

    // The cities go on the largest landmass, as a designer would put them.
    const std::vector<int> mainland = Mainland(*Map());
    // The City tool on the Land cell nearest to each point of a 6 x 4 grid.
    frame->ToolTree()->setCurrentItem(frame->ToolTree()->ItemWithData(3));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            // The targets start 6 cells in from the top left corner and lie 9 apart, so the
            // columns run from left + 6 to left + 51 and the rows from top - 6 to top - 33.
            const int tx = Map()->left + 6 + col * 9;
            const int ty = Map()->top - 6 - row * 9;
            int best = -1;
            int bx = 0;
            int by = 0;
            for (int x = Map()->left + 1; x < Map()->right; ++x)
                for (int y = Map()->bottom + 1; y < Map()->top; ++y) {
                    const int d = (x - tx) * (x - tx) + (y - ty) * (y - ty);
                    const int c = x - Map()->left;
                    const int r = Map()->top - y;
                    // The mainland flags cover all passable cells, so IsLand narrows them further,
                    // and cells already holding an object are left out. A negative best admits the
                    // first candidate; after that only a nearer cell wins, so ties go to the
                    // lowest x, then the lowest y.
                    if (mainland[c * Map()->rows + r] && Map()->IsLand(x, y) &&
                        !Map()->IsObject(x, y) && (best < 0 || d < best)) {
                        best = d;
                        bx = x;
                        by = y;
                    }
                }
            ASSERT_GE(best, 0);
            // The click is sent to a point in the viewport, so the cell has to be scrolled into
            // view first. CenterViewOn takes a column and a row counted from the top, not map
            // coordinates.
            doc->CenterViewOn(bx - Map()->left, Map()->top - by);
            Click(At(bx, by));
        }
    ASSERT_EQ(Map()->cityCount, 24) << prompter.Texts().join('|').toStdString();

    prompter.Clear();
    for (int id : {ID_CITY_AREAS, ID_PLACE_VILLAGES, ID_VILLAGE_AREAS}) {
        ASSERT_TRUE(Enabled(id)) << id << prompter.Texts().join('|').toStdString();
        frame->Action(id)->trigger();
    }
    // Each of the three commands leaves two messages, confirmation and result, so the results sit
    // at 1, 3 and 5.
    EXPECT_EQ(prompter.Texts().value(1), "Dependencies Calculated");
    EXPECT_EQ(prompter.Texts().value(3), "Villages are placed");
    EXPECT_EQ(prompter.Texts().value(5), "Village Areas Calculated");
    const QString report = LastReport(*this, ID_CHECK_MAP);
    EXPECT_TRUE(report.endsWith("\r\nMap Check Ok.\r\n")) << report.toStdString();
    EXPECT_EQ(UnclaimedPane(), "Unclaimed land 0");

    // Save (a valid map: no question), reopen.
    prompter.Clear();
    const QString path = Path("archipelago.qv2");
    // The new map has no file yet, so Save asks for one and takes this path; Open consumes the
    // second queued answer.
    prompter.QueueFile(path);
    frame->Action(ID_FILE_SAVE)->trigger();
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join('|').toStdString();
    prompter.QueueFile(path);
    frame->Action(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(Map()->name, "Archipelago");
    EXPECT_EQ(Map()->villageCount, 72);
    EXPECT_TRUE(LastReport(*this, ID_CHECK_MAP).endsWith("\r\nMap Check Ok.\r\n"));

    // A picture of the mini-map in the political view, and a printed page.
    frame->Action(ID_POLITICAL_VIEW)->trigger();
    const QString png = Path("archipelago.png");
    WithModal<CExportDlg>(
        [&](CExportDlg& dialog) {
            dialog.ControlAs<QLineEdit>(1039)->setText(png);
            // This control selects the mini-map as the picture, at 6 pixels a cell: 60 * 6 + 66 =
            // 426 by 40 * 6 + 66 = 306.
            dialog.ControlAs<QAbstractButton>(1022)->click();
            dialog.OnExport();
            dialog.WaitForExport();
            dialog.reject();
        },
        [&] { frame->Action(ID_FILE_EXPORT)->trigger(); });
    EXPECT_EQ(QImage(png).size(), QSize(60 * 6 + 66, 40 * 6 + 66));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path("archipelago.pdf"));
    view->Print(&printer);
    EXPECT_GT(QFileInfo(Path("archipelago.pdf")).size(), 1000);
}

TEST_F(EditorTest, ExportsTheMapAsAPicture) {
    const QString path = Path("map.png");
    WithModal<CExportDlg>(
        [&](CExportDlg& dialog) {
            dialog.ControlAs<QLineEdit>(1039)->setText(path);
            dialog.OnExport();
            // Waiting before the dialog is closed ensures that the file is complete when it is
            // read back.
            dialog.WaitForExport();
            dialog.reject();
        },
        [&] { frame->Action(ID_FILE_EXPORT)->trigger(); });
    EXPECT_EQ(prompter.Texts(), QStringList{"Complete export map."});
    QImage picture(path);
    // The full picture uses 33 pixels a cell, which makes 2046 by 1386.
    EXPECT_EQ(picture.size(), QSize(60 * 33 + 66, 40 * 33 + 66));
}

TEST_F(EditorTest, MapStatisticCountsTheCellTypes) {
    ASSERT_EQ(Map()->SetCellCode(0, 0, kForest), 1);
    WithModal<CCellTypesDlg>(
        [&](CCellTypesDlg& dialog) {
            // The playable area is 58 x 38 = 2204 cells, one of them forest now. The percentages
            // are cut off, not rounded: 1 / 2204 is 0.045%, shown as 0.04%.
            EXPECT_EQ(dialog.ValueText(kCellStatLands), "2203 (99.95%)");
            EXPECT_EQ(dialog.ValueText(kCellStatForests), "1 (0.04%)");
            dialog.accept();
        },
        [&] { frame->Action(ID_MAP_STATISTIC)->trigger(); });
}

TEST_F(EditorTest, AFailedComputationShowsWhatTheMapHolds) {
    // Too little land for 24 cities of 230 cells: the city areas cannot be
    // computed.
    auto map = NewMap({.areaPerCity = 200});
    // The quotas add up to 24 x 230 = 5520 cells, yet the cities themselves fit on the map. That
    // leaves the command enabled, so the failure has to come from the calculation.
    PlaceCities(*map, 24);
    UseMap(std::move(map));
    frame->Action(ID_CITY_AREAS)->trigger();
    ASSERT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(prompter.Messages()[1].caption, "Dependencies Calculation Error");
    // Whatever the run left in the map is what the status bar counts.
    EXPECT_EQ(UnclaimedPane(), QStringLiteral("Unclaimed land %1").arg(Map()->CountUnclaimed()));
}

}  // namespace
