/*
 * Drives the editor through its main window, document and dialogs, following a map from start-up
 * through New, Open, Save, Import, the recent-file menu, the command line and a drop. A scripted
 * prompter replaces message boxes and file choosers, so an answer or path must be queued before
 * the action that asks for it, and Clear() separates one step's record from the next. Modal
 * dialogs run through WithModal: the second function opens the dialog, the first works it and must
 * get it closed, or the opening call would not return. Where a map must survive, the tests compare
 * the Map() pointer before and after, since a replaced map is a different object.
 */
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "files/MapFile.h"
#include "generate/Random.h"
#include "model/MapHistory.h"
#include "support/MapParams.h"
#include "tests/ui/MainFixture.h"
#include "ui/LeftView.h"
#include "ui/dialogs/NewMapDlg.h"
#include "ui/framework/RecentFileList.h"

namespace {

const char kTooSmall[] = "Map is too small for given number of cities and villages";
const char kBadVillages[] = "Number of cities * VillPerCity != number of villages";
// The blank before the line break is part of the expected text, because the tests compare the
// whole message.
const char kAskInvalid[] = "Map is invalid. \nDo you wish to save invalid map ?";

// Writes straight into the controls by id: 1004 and 1005 take columns and rows, 1012 and 1013
// cities and villages, 1034 the random choice. The dialog must be open already, and nothing is
// checked until the caller presses OK. The map's name, control 1008, is left as it is.
void FillNewMap(CNewMapDlg& dialog, int x, int y, int cities, int villages, bool random) {
    dialog.ControlAs<QLineEdit>(1004)->setText(QString::number(x));
    dialog.ControlAs<QLineEdit>(1005)->setText(QString::number(y));
    dialog.ControlAs<QLineEdit>(1012)->setText(QString::number(cities));
    dialog.ControlAs<QLineEdit>(1013)->setText(QString::number(villages));
    dialog.ControlAs<QCheckBox>(1034)->setChecked(random);
}

TEST_F(EditorTest, StartsWithTheDefaultMapAndItsLandBalance) {
    // Ends the test on null, since the next lines read through the pointer.
    ASSERT_NE(Map(), nullptr);
    EXPECT_EQ(Map()->columns, 60);
    EXPECT_EQ(Map()->rows, 40);
    // Coordinates are centred on zero, so the low edges are minus half the size: -(60 / 2) = -30
    // and -(40 / 2) = -20.
    EXPECT_EQ(Map()->left, -30);
    EXPECT_EQ(Map()->bottom, -20);
    EXPECT_EQ(Map()->name, "Untitled");
    EXPECT_EQ(frame->windowTitle(), "Untitled - Quivarne Map Editor");
    EXPECT_FALSE(doc->IsModified());
    // The outermost ring of cells does not count as land: 58 x 38 = 2204 of the 60 x 40 map. The
    // start-up map has far more than the 1224 required, so it is not yet valid to save without a
    // question.
    EXPECT_EQ(LandPane(), "Land 2204(must be 1224)");
    // No city stands on the start-up map, so all its land is unclaimed and both panes show the
    // same number.
    EXPECT_EQ(UnclaimedPane(), "Unclaimed land 2204");
    EXPECT_EQ(SelectionPane(), " ");
    EXPECT_EQ(doc->GetEditMode(), 4);
    EXPECT_EQ(doc->GetBrushCode(), 3);
    EXPECT_EQ(frame->ToolTree()->currentItem()->text(0), "Select owner object");
    // The map view filled the document's record of what it shows.
    EXPECT_GT(doc->viewCols, 0);
    EXPECT_GT(doc->viewRows, 0);
}

TEST_F(EditorTest, NewMapChecksTheNumbersAgainstEachOtherAndTheSize) {
    // The first two rows lie on either side of the land limit, one cell over and 68 cells short.
    // The third has land enough, 38 x 38 = 1444, so it can be refused just for its villages: 24
    // cities need 24 x 3 = 72, not 70.
    struct Case {
        int x, y, cities, villages;
        const char* message;  // null: accepted
    } cases[] = {
        {37, 37, 24, 72, nullptr},    // 35 x 35 = 1225 playable cells for 1224
        {36, 36, 24, 72, kTooSmall},  // 34 x 34 = 1156
        {40, 40, 24, 70, kBadVillages},
        {61, 41, 24, 72, nullptr},
    };
    for (const Case& c : cases) {
        CGameMap* before = Map();
        // An accepted case leaves the document modified. Without this reset the next OnFileNew
        // would first ask about saving, and that question would spoil the message check.
        doc->SetModifiedFlag(false);
        prompter.Clear();
        // Neither 0 nor 1, so a value left at -1 shows that OnFileNew did not return normally.
        int result = -1;
        bool keptOpen = false;
        QString keptSize;
        WithModal<CNewMapDlg>(
            [&](CNewMapDlg& dialog) {
                FillNewMap(dialog, c.x, c.y, c.cities, c.villages, false);
                // OK runs the checks at once. When they pass the dialog closes and OnFileNew goes
                // on to build the map; when they fail control comes back here with the dialog
                // still showing.
                Press(dialog, kIdOk);
                // A refused check leaves the dialog open with its values.
                keptOpen = dialog.isVisible();
                keptSize = dialog.ControlAs<QLineEdit>(1004)->text();
                // A refused dialog has to be dismissed by hand, after its values are read. This
                // ends the modal loop and makes OnFileNew return 0.
                if (keptOpen)
                    dialog.reject();
            },
            [&] { result = app->OnFileNew(); });
        EXPECT_EQ(keptOpen, c.message != nullptr) << c.x;
        if (c.message) {
            EXPECT_EQ(keptSize, QString::number(c.x));
            EXPECT_EQ(result, 0) << c.x;
            EXPECT_EQ(prompter.Texts(), QStringList{QString::fromLatin1(c.message)});
            // A refusal followed by a cancel must not even replace the map by an equal one.
            EXPECT_EQ(Map(), before);
            continue;
        }
        EXPECT_EQ(result, 1) << c.x;
        EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join('|').toStdString();
        EXPECT_EQ(Map()->columns, c.x);
        EXPECT_EQ(Map()->rows, c.y);
        // The division drops the remainder, so an odd size is symmetric about zero: 37 columns run
        // from -18 to 18. An even size has one more cell on the negative side, as 60 columns run
        // from -30 to 29.
        EXPECT_EQ(Map()->left, -(c.x / 2));
        EXPECT_EQ(Map()->bottom, -(c.y / 2));
        EXPECT_EQ(Map()->right, Map()->left + c.x - 1);
        EXPECT_EQ(Map()->top, Map()->bottom + c.y - 1);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(LandPane(), QStringLiteral("Land %1(must be 1224)").arg((c.x - 2) * (c.y - 2)));
    }
}

TEST_F(EditorTest, NewRandomMapHasTheLandItsCitiesNeed) {
    // Fixes the random sequence before the dialog generates the map, so that a failure can be
    // repeated.
    SeedRandom(4242);
    WithModal<CNewMapDlg>(
        [&](CNewMapDlg& dialog) {
            FillNewMap(dialog, 60, 40, 24, 72, true);
            dialog.ControlAs<QLineEdit>(1008)->setText(QStringLiteral("Isles"));
            Press(dialog, kIdOk);
        },
        [&] { app->OnFileNew(); });
    EXPECT_EQ(Map()->name, "Isles");
    // The window names the file (none yet, and modified); the map's own
    // name is the map's.
    EXPECT_EQ(frame->windowTitle(), "Untitled* - Quivarne Map Editor");
    // The size alone would give 58 x 38 = 2204 cells of land, so the generator has to leave
    // exactly 980 of them impassable. The pane below must agree with the map's own count.
    EXPECT_EQ(Map()->CountPassable(), 1224);
    EXPECT_EQ(LandPane(), "Land 1224(must be 1224)");
}

TEST_F(EditorTest, CancelledNewKeepsTheMap) {
    CGameMap* before = Map();
    int result = -1;
    // The start-up map is unmodified, so no save question comes first and the dialog opens
    // directly. It is dismissed before any of its numbers are checked.
    WithModal<CNewMapDlg>([&](CNewMapDlg& dialog) { dialog.reject(); },
                          [&] { result = app->OnFileNew(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Map(), before);
}

TEST_F(EditorTest, ModifiedMapIsOfferedForSavingBeforeNewAndExit) {
    Place(*Map(), 0, 0, kCity);
    // Place is given just the map, not the document, so the change is flagged by hand.
    doc->SetModifiedFlag(true);
    CGameMap* before = Map();

    prompter.QueueAnswer(MsgAnswer::Cancel);
    // Cancel ends the command before the New Map dialog opens, which is why this call needs no
    // WithModal.
    EXPECT_EQ(app->OnFileNew(), 0);
    EXPECT_EQ(prompter.Texts(), QStringList{"Save changes to Untitled?"});
    EXPECT_EQ(Map(), before);

    // No: the New Map dialog comes next.
    prompter.Clear();
    prompter.QueueAnswer(MsgAnswer::No);
    WithModal<CNewMapDlg>([&](CNewMapDlg& dialog) { dialog.reject(); }, [&] { app->OnFileNew(); });

    // Exit asks too, and Cancel keeps the window.
    prompter.Clear();
    // Set again so that the exit check does not depend on what the No answer above did to the
    // flag.
    doc->SetModifiedFlag(true);
    prompter.QueueAnswer(MsgAnswer::Cancel);
    // close() returns false when the window refuses the close event, which is how Cancel keeps the
    // editor running.
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(prompter.Texts(), QStringList{"Save changes to Untitled?"});
}

TEST_F(EditorTest, SavingAnInvalidMapAsksFirst) {
    // One city without villages or areas makes the map invalid, but it can still be written and
    // recognised when read back.
    Place(*Map(), 0, 0, kCity);
    doc->SetModifiedFlag(true);
    const QString path = Path("invalid.qv2");

    prompter.QueueFile(path);
    // No must stop the save completely: no file appears, the document stays modified and it gains
    // no path, as the checks below confirm.
    prompter.QueueAnswer(MsgAnswer::No);
    frame->Action(ID_FILE_SAVE)->trigger();
    ASSERT_EQ(prompter.Messages().size(), 1);
    EXPECT_EQ(prompter.Messages()[0].text, kAskInvalid);
    EXPECT_EQ(prompter.Messages()[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(prompter.Messages()[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().isEmpty());

    prompter.Clear();
    // The path is queued again because the refused attempt may have used up the first one.
    prompter.QueueFile(path);
    prompter.QueueAnswer(MsgAnswer::Yes);
    frame->Action(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(prompter.Texts(), QStringList{kAskInvalid});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(app->RecentFiles().Entry(0), QFileInfo(path).absoluteFilePath());

    // Once it has a path, Save asks for no name.
    prompter.Clear();
    doc->SetModifiedFlag(true);
    // No answer is queued for the invalid-map question this time. The scripted prompter then gives
    // the first button, Yes, and the save goes through.
    frame->Action(ID_FILE_SAVE)->trigger();
    EXPECT_TRUE(prompter.FilePrompts().isEmpty());
    EXPECT_FALSE(doc->IsModified());

    // Reads the file back without the document, so the check covers what is on disk and not what
    // is still in memory.
    std::unique_ptr<CGameMap> back = LoadFromFile(path.toStdString());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->cityCount, 1);
    EXPECT_TRUE(back->IsCity(0, 0));
}

TEST_F(EditorTest, OpeningADamagedFileLeavesTheOpenMapAsItWas) {
    const QString bad = Path("damaged.qv2");
    {
        // The inner block closes the file, which flushes its bytes before the editor opens it.
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is not a map\n");
    }
    // The city marks this map, so the test can tell an untouched map from one that was emptied in
    // place.
    Place(*Map(), 3, 3, kCity);
    doc->SetModifiedFlag(true);
    CGameMap* before = Map();

    prompter.QueueFile(bad);
    prompter.QueueAnswer(MsgAnswer::No);  // do not save the modified map
    frame->Action(ID_FILE_OPEN)->trigger();
    // Guards the index in the next two lines, since an empty list has no first prompt.
    ASSERT_FALSE(prompter.FilePrompts().isEmpty());
    EXPECT_EQ(prompter.FilePrompts()[0].title, "Open");
    EXPECT_TRUE(prompter.FilePrompts()[0].mustExist);
    // The save question, then the reader's own message.
    EXPECT_GE(prompter.Texts().size(), 2);
    // The same object must still be open, with its city, its modified flag and its title
    // unchanged. The reader therefore has to fail before the document gives up its map.
    EXPECT_EQ(Map(), before);
    EXPECT_TRUE(Map()->IsCity(3, 3));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(frame->windowTitle(), "Untitled* - Quivarne Map Editor");
    // A path enters the recent-file list only once its map has been opened or saved, so the failed
    // file leaves no entry.
    EXPECT_EQ(app->RecentFiles().Count(), 0);
}

TEST_F(EditorTest, ASavedMapReopensWithItsObjectsAndName) {
    PlaceCities(*Map(), 24);
    Map()->name = "Ring";
    const QString path = Path("ring.qv2");
    prompter.QueueAnswer(MsgAnswer::Yes);  // invalid: no areas yet
    // Saving also puts the path at the top of the recent-file list, which the reopening below
    // relies on.
    ASSERT_EQ(doc->DoSave(path, true), 1);

    // Change it without saving, then open it again through its recent-file
    // entry.
    Map()->RemoveAllAreas();
    Place(*Map(), 2, 2, kVillage);
    doc->SetModifiedFlag(true);
    prompter.Clear();
    // No throws away the added village. Saving here would write it to the very file that is about
    // to be reopened.
    prompter.QueueAnswer(MsgAnswer::No);
    app->OnOpenRecentFile(0);
    EXPECT_FALSE(Map()->IsVillage(2, 2));
    // All 24 cities come from the file, as the areas and the village were changed in memory alone.
    EXPECT_EQ(Map()->cityCount, 24);
    EXPECT_EQ(Map()->name, "Ring");
    EXPECT_EQ(frame->windowTitle(), "ring.qv2 - Quivarne Map Editor");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetEditMode(), 4);
    EXPECT_EQ(frame->ToolTree()->currentItem()->text(0), "Select owner object");
}

TEST_F(EditorTest, TheFileMenuListsTheRecentMapsAndOpensThem) {
    // Reads the menu afresh at each call, so it shows the entries as they stand after the latest
    // open.
    auto listed = [this] {
        QStringList texts;
        for (QAction* action : frame->Menu(QStringLiteral("&File"))->actions()) {
            const int id = action->data().toInt();
            // The first id is left out because it belongs to the placeholder, visible while the
            // list is empty and hidden once there are entries. The entries use the kSize ids after
            // it.
            if (id > ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_FILE1 + CRecentFileList::kSize)
                texts << action->text();
        }
        return texts;
    };
    EXPECT_EQ(listed(), QStringList{});
    EXPECT_TRUE(frame->Action(ID_FILE_MRU_FILE1)->isVisible());

    const QString first = Path("first.qv2"), second = Path("second.qv2");
    Map()->name = "First";
    // Writes the file without the document, so the recent-file list stays empty until the maps are
    // opened.
    ASSERT_EQ(SaveToFile(*Map(), first.toStdString(), 1), 1);
    Map()->name = "Second";
    ASSERT_EQ(SaveToFile(*Map(), second.toStdString(), 1), 1);
    ASSERT_EQ(app->OpenDocumentFile(first), 1);
    ASSERT_EQ(app->OpenDocumentFile(second), 1);
    // The map opened last comes first, and the number in each text is its place in the list.
    EXPECT_EQ(listed(), (QStringList{"&1 second.qv2", "&2 first.qv2"}));
    EXPECT_FALSE(frame->Action(ID_FILE_MRU_FILE1)->isVisible());

    // Finds an entry by its full text, number included. If nothing matches nothing happens, and
    // the checks after the call show it.
    auto choose = [this](const QString& text) {
        for (QAction* action : frame->Menu(QStringLiteral("&File"))->actions())
            if (action->text() == text)
                action->trigger();
    };
    choose("&2 first.qv2");
    EXPECT_EQ(Map()->name, "First");
    EXPECT_EQ(listed(), (QStringList{"&1 first.qv2", "&2 second.qv2"}));

    // A file that has gone leaves the menu.
    ASSERT_TRUE(QFile::remove(second));
    // The open fails, so the current map stays and the dead entry is dropped from the list.
    choose("&2 second.qv2");
    EXPECT_EQ(Map()->name, "First");
    EXPECT_EQ(listed(), QStringList{"&1 first.qv2"});
}

TEST_F(EditorTest, ImportThatNeverOpensLeavesFileOpenPlain) {
    const QString path = Path("plain.qv2");
    ASSERT_EQ(SaveToFile(*Map(), path.toStdString(), 1), 1);
    Place(*Map(), 1, 1, kCity);
    doc->SetModifiedFlag(true);

    // Import is chosen, but the question about the modified map is cancelled.
    prompter.QueueFile(Path("geo.dta"));
    // No geo.dta is created in this test, since Cancel has to stop the command before anything is
    // read.
    prompter.QueueAnswer(MsgAnswer::Cancel);
    frame->Action(ID_FILE_IMPORT)->trigger();
    // value(0) gives an empty record when no prompt was made, so this check fails instead of
    // reading past the end.
    EXPECT_EQ(prompter.FilePrompts().value(0).title, "Import an old format map");
    EXPECT_TRUE(Map()->IsCity(1, 1));

    // A later open reads the map file, not the old format.
    prompter.Clear();
    prompter.QueueAnswer(MsgAnswer::No);
    ASSERT_EQ(app->OpenDocumentFile(path), 1);
    // If the cancelled import had left its mark on the document, this file would be taken for the
    // old format.
    EXPECT_EQ(doc->imported, 0);
    EXPECT_FALSE(Map()->IsCity(1, 1));
    EXPECT_EQ(app->RecentFiles().Entry(0), QFileInfo(path).absoluteFilePath());
}

TEST_F(EditorTest, AnImportedMapIsSavedUnderANewName) {
    // The old format: a text geo.dta and four binary tables, here empty.
    const char geo[] =
        "[CORNERS]\r\nGAME=Old map\r\nWEEK=12\r\nLEFT=0\r\nRIGHT=5\r\nTOP=4\r\nEND=0\r\n[MAP]\r\n"
        "nnnnnn\r\nnGGGSn\r\nnGGGSn\r\nnGGGGn\r\nnnnnnn\r\n[EOF]\r\n";
    // Opening for writing is enough to create a file, so the four tables exist with no bytes and
    // just geo.dta gets text.
    for (const char* name : {"geo.dta", "city.dta", "village.dta", "cityarea.dta", "villarea.dta"}) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        if (QByteArray(name) == "geo.dta")
            file.write(geo);
    }
    const QString earlier = Path("earlier.qv2");
    ASSERT_EQ(SaveToFile(*Map(), earlier.toStdString(), 1), 1);
    ASSERT_EQ(app->OpenDocumentFile(earlier), 1);
    // Painting one cell leaves a step to undo. Without it the later check that import clears the
    // history would prove nothing.
    doc->SetEditMode(kModePaintTerrain);
    doc->SetBrushCode(kForest);
    doc->ApplyToolAt(0, 0);
    ASSERT_TRUE(doc->History().CanUndo());
    // With the flag cleared import asks no save question, while the undo step stays in the
    // history.
    doc->SetModifiedFlag(false);

    prompter.QueueFile(Path("geo.dta"));
    frame->Action(ID_FILE_IMPORT)->trigger();
    // LEFT=0 to RIGHT=5 inclusive makes six columns. On failure the output lists the messages
    // shown, which tell why the import stopped.
    ASSERT_EQ(Map()->columns, 6) << prompter.Texts().join(QStringLiteral("|")).toStdString();
    // An imported map starts without steps to undo.
    EXPECT_FALSE(doc->History().CanUndo());
    EXPECT_EQ(Map()->name, "Old map");
    EXPECT_EQ(doc->imported, 1);
    // The old data file does not stay in the recent-file list.
    EXPECT_EQ(app->RecentFiles().Entries(), QStringList{QFileInfo(earlier).absoluteFilePath()});

    // Save asks for a name although the document has a path.
    prompter.Clear();
    const QString saved = Path("imported.qv2");
    prompter.QueueFile(saved);
    frame->Action(ID_FILE_SAVE)->trigger();
    EXPECT_EQ(prompter.FilePrompts().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(saved));
    // A successful save clears the import mark, and that is what lets the next Save write without
    // asking for a name.
    EXPECT_EQ(doc->imported, 0);
    EXPECT_EQ(doc->GetPathName(), QFileInfo(saved).absoluteFilePath());
    // From then on Save writes there directly.
    prompter.Clear();
    doc->SetModifiedFlag(true);
    frame->Action(ID_FILE_SAVE)->trigger();
    EXPECT_TRUE(prompter.FilePrompts().isEmpty());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(EditorTest, CenterViewOnKeepsTheViewInsideTheMap) {
    // With 20 x 10 cells in view on the 60 x 40 map, the origin can run from 0 to 40 across and
    // from 0 to 30 down. It is the target minus half the view, held in that range: column 58 gives
    // 58 - 10 = 48, cut to 40, and row 39 gives 34, cut to 30.
    doc->viewCols = 20;
    doc->viewRows = 10;
    struct Case {
        int col, row, result, originCol, originRow;
    } cases[] = {
        {58, 5, 1, 40, 0},   // near the right edge: against it
        {30, 20, 1, 20, 15},
        {0, 39, 1, 0, 30},
        {60, 0, 0, -1, -1},  // outside the stored grid
        {-1, 0, 0, -1, -1},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a refused target can be seen to leave the origin untouched.
        doc->viewOriginCol = doc->viewOriginRow = -1;
        EXPECT_EQ(doc->CenterViewOn(c.col, c.row), c.result) << c.col;
        EXPECT_EQ(doc->viewOriginCol, c.originCol) << c.col;
        EXPECT_EQ(doc->viewOriginRow, c.originRow) << c.col;
    }
}

TEST_F(EditorTest, AMapNamedOnTheCommandLineOrDroppedIsOpened) {
    PlaceCities(*Map(), 3);
    Map()->name = "Given";
    const QString path = Path("given.qv2");
    ASSERT_EQ(SaveToFile(*Map(), path.toStdString(), 1), 1);

    // A second application with its own document and window, sharing just the fixture's settings.
    CMapEditorApp other(settings.get());
    ASSERT_TRUE(other.InitInstance({path}, false));
    EXPECT_EQ(other.Document()->GetMap()->cityCount, 3);
    EXPECT_EQ(other.MainFrame()->windowTitle(), "given.qv2 - Quivarne Map Editor");
    EXPECT_EQ(other.Document()->GetPathName(), QFileInfo(path).absoluteFilePath());

    // A file that cannot be read: its reader says why, and the editor starts
    // with the default map.
    prompter.Clear();
    CMapEditorApp damaged(settings.get());
    // Start-up still succeeds when the named file cannot be read. The message reaches the
    // fixture's prompter, which serves every application object in the process.
    ASSERT_TRUE(damaged.InitInstance({Path("missing.qv2")}, false));
    EXPECT_FALSE(prompter.Texts().isEmpty());
    EXPECT_EQ(damaged.Document()->GetMap()->columns, 60);
    EXPECT_EQ(damaged.Document()->GetMap()->name, "Untitled");

    // Dropped on the main window.
    UseMap(NewMap({.columns = 20, .rows = 20, .maxCities = 4, .maxVillages = 12}));
    // The events keep only a pointer to this data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the answer can be read on the next line. A window
    // must accept the enter event before a real drag would offer it the drop.
    QApplication::sendEvent(frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    // The map in place before the drop had no cities, so these three can only come from the file.
    EXPECT_EQ(Map()->cityCount, 3);
    EXPECT_EQ(Map()->name, "Given");
}

TEST(StartupSeedTest, PacksTheTimeOfDayInto32Bits) {
    EXPECT_EQ(StartupSeed(0, 0, 0), 0);
    EXPECT_EQ(StartupSeed(1, 0, 0), 65536);
    // The parts are added, not or-ed, and their bits overlap: 59 x 16 + 23 = 967, where or-ing
    // would give 951. The largest seed is 31175 x 65536 = 2043084800, which still fits a signed
    // 32-bit int.
    EXPECT_EQ(StartupSeed(23, 59, 59), (59 * 512 + 59 * 16 + 23) * 65536);
}

}  // namespace
