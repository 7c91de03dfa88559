/*
 * Drives the editor's dialogs as a user would: each test opens a dialog with OpenDialog, reads and
 * fills its fields by numeric control id, and presses a button or key. Messages go to a
 * CScriptedPrompter, which records them and hands out queued answers, so nothing waits for a
 * person. ExpectRefused and ExpectAccepted carry the common OK check; a refusal leaves the dialog
 * open, so one test can chain several of them, while an acceptance hides it and ends the chain.
 * Values are set before opening and read back through the getters afterwards.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/ui/DialogTestUtil.h"
#include "ui/dialogs/ChangeMapDlg.h"
#include "ui/dialogs/FieldPropertiesDlg.h"
#include "ui/dialogs/GotoDlg.h"
#include "ui/dialogs/NameField.h"
#include "ui/dialogs/NewMapDlg.h"
#include "ui/dialogs/ObjectPropertiesDlg.h"
#include "ui/dialogs/ProgressDlg.h"
#include "ui/dialogs/ReportDlg.h"
#include "ui/framework/ScriptedPrompter.h"

namespace {

// Presses the dialog's OK button and expects it refused with message, the
// control id focused and the dialog still open.
void ExpectRefused(CDialog& dlg, CScriptedPrompter& prompter, const char* message, int id) {
    // The prompter collects texts across calls, so it is emptied first. The list comparison below
    // then demands exactly one message from this one click.
    prompter.Clear();
    QTest::mouseClick(dlg.ControlAs<QPushButton>(kIdOk), Qt::LeftButton);
    EXPECT_EQ(prompter.Texts(), QStringList{QString::fromLatin1(message)});
    // The focus can only be observed because OpenDialog made the dialog the active window; call
    // that first.
    EXPECT_EQ(QApplication::focusWidget(), dlg.Control(id)) << message;
    EXPECT_TRUE(dlg.isVisible());
}

// Presses OK and expects the dialog to close without a message. Closing only hides it, so callers
// can still read the getters of the same object.
void ExpectAccepted(CDialog& dlg, CScriptedPrompter& prompter) {
    prompter.Clear();
    QTest::mouseClick(dlg.ControlAs<QPushButton>(kIdOk), Qt::LeftButton);
    EXPECT_TRUE(prompter.Texts().isEmpty()) << prompter.Texts().join(u'|').toStdString();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// One dialog goes through its refusals in turn, and each step corrects just the field refused
// before. The single-field ranges speak before the checks that compare fields with each other.
TEST(DialogTest, NewMapStartsWithItsDefaultsAndNeedsASize) {
    CScriptedPrompter prompter;
    CNewMapDlg dlg;
    OpenDialog(dlg);
    EXPECT_EQ(dlg.windowTitle(), "New Map Properties");
    // There is no Cancel button, so the way out without OK is Escape, as the next test shows.
    EXPECT_EQ(dlg.Control(kIdCancel), nullptr);
    const std::pair<int, const char*> shown[] = {
        {1008, ""}, {1012, "24"}, {1013, "72"}, {1014, "3"},
        {1004, "0"}, {1005, "0"}, {1016, "21"}, {1015, "10"},
    };
    for (auto [id, text] : shown) EXPECT_EQ(Edit(dlg, id)->text(), text) << id;
    for (int id : {1014, 1016, 1015}) {
        EXPECT_TRUE(Edit(dlg, id)->isReadOnly()) << id;
        // Read-only boxes must also be skipped by Tab, so that the key moves only between fields
        // that can be edited.
        EXPECT_FALSE(Edit(dlg, id)->focusPolicy() & Qt::TabFocus) << id;
    }
    EXPECT_TRUE(dlg.ControlAs<QCheckBox>(1034)->isChecked());

    // Both sizes are still 0 and out of range, but one message is given and the focus goes to the
    // first of them, 1004.
    ExpectRefused(dlg, prompter, "Please enter an integer between 1 and 1000.", 1004);
    SetEdit(dlg, 1004, "37");
    ExpectRefused(dlg, prompter, "Please enter an integer between 1 and 1000.", 1005);
    SetEdit(dlg, 1005, "1001");
    ExpectRefused(dlg, prompter, "Please enter an integer between 1 and 1000.", 1005);
    SetEdit(dlg, 1005, "37");
    SetEdit(dlg, 1012, "0");
    ExpectRefused(dlg, prompter, "Please enter an integer between 1 and 1000.", 1012);
    SetEdit(dlg, 1012, "25");
    SetEdit(dlg, 1013, "3001");
    ExpectRefused(dlg, prompter, "Please enter an integer between 1 and 3000.", 1013);
    // Text that is no number gets its own message, without a range.
    SetEdit(dlg, 1013, "seventy");
    ExpectRefused(dlg, prompter, "Please enter an integer.", 1013);
    SetEdit(dlg, 1013, "75");
    SetEdit(dlg, 1008, "Isles");
    dlg.ControlAs<QCheckBox>(1034)->setChecked(false);
    // 25 cities need 1275 cells, 35 x 35 playable ones hold 1225: refused
    // with the values kept, then 36 x 36 fit.
    ExpectRefused(dlg, prompter, "Map is too small for given number of cities and villages", 1012);
    EXPECT_EQ(Edit(dlg, 1004)->text(), "37");
    // 25 x 3 = 75, so 74 villages do not match. The map is also still too small, as 25 x 21 + 74 x
    // 10 = 1265 cells exceed 1225, so this message shows that the product is checked before the
    // size.
    SetEdit(dlg, 1013, "74");
    ExpectRefused(dlg, prompter, "Number of cities * VillPerCity != number of villages", 1012);
    SetEdit(dlg, 1013, "75");
    // The border takes one cell on each side: 38 - 2 = 36, and 36 x 36 = 1296 cells cover the 1275
    // needed.
    SetEdit(dlg, 1004, "38");
    SetEdit(dlg, 1005, "38");
    ExpectAccepted(dlg, prompter);
    EXPECT_EQ(dlg.Name(), "Isles");
    EXPECT_EQ(dlg.Cities(), 25);
    EXPECT_EQ(dlg.Villages(), 75);
    EXPECT_EQ(dlg.VillPerCity(), 3);
    EXPECT_EQ(dlg.SizeX(), 38);
    EXPECT_EQ(dlg.SizeY(), 38);
    EXPECT_EQ(dlg.AreaPerCity(), 21);
    EXPECT_EQ(dlg.AreaPerVill(), 10);
    EXPECT_FALSE(dlg.MakeRandom());
}

// The size fields still hold 0, which OK would refuse. The empty message list therefore proves
// that Escape skips the checks.
TEST(DialogTest, EscapeCancelsWithoutValidating) {
    CScriptedPrompter prompter;
    CNewMapDlg dlg;
    OpenDialog(dlg);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

// The bad numbers lie just outside 1 to 10000 on either side. Type 1 corresponds to button 1019
// and type 0 to button 1018.
TEST(DialogTest, GotoRangeAndObjectType) {
    CScriptedPrompter prompter;
    for (const char* bad : {"0", "10001"}) {
        CGotoDlg dlg;
        dlg.SetObjectType(1);
        OpenDialog(dlg);
        EXPECT_FALSE(dlg.ControlAs<QRadioButton>(1018)->isChecked());
        EXPECT_TRUE(dlg.ControlAs<QRadioButton>(1019)->isChecked());
        SetEdit(dlg, 1017, bad);
        ExpectRefused(dlg, prompter, "Please enter an integer between 1 and 10000.", 1017);
    }
    CGotoDlg dlg;
    OpenDialog(dlg);
    // No type preset: neither button is checked.
    EXPECT_FALSE(dlg.ControlAs<QRadioButton>(1018)->isChecked());
    EXPECT_FALSE(dlg.ControlAs<QRadioButton>(1019)->isChecked());
    // The number field takes digits only.
    Edit(dlg, 1017)->clear();
    // Typed key by key, because the filter works on input: the minus sign and the x are dropped,
    // and the remaining 1 and 0000 make 10000, the largest number accepted.
    QTest::keyClicks(Edit(dlg, 1017), "-1x0000");
    EXPECT_EQ(Edit(dlg, 1017)->text(), "10000");
    QTest::mouseClick(dlg.ControlAs<QRadioButton>(1018), Qt::LeftButton);
    ExpectAccepted(dlg, prompter);
    EXPECT_EQ(dlg.Number(), 10000);
    EXPECT_EQ(dlg.ObjectType(), 0);
}

// The four sides get different values, -1, 1, 20 and -20, so a getter that read the wrong field
// would be noticed. The last two are also the ends of the permitted range.
TEST(DialogTest, ChangeMapSidesAreLimitedToTwentyAndReadBack) {
    CScriptedPrompter prompter;
    CChangeMapDlg dlg;
    dlg.SetName(QStringLiteral("Untitled"));
    dlg.SetCities(24);
    dlg.SetVillages(72);
    dlg.SetOldSize(60, 40);
    OpenDialog(dlg);
    EXPECT_EQ(Edit(dlg, 1031)->text(), "60");
    EXPECT_TRUE(Edit(dlg, 1031)->isReadOnly());
    for (int id : {1029, 1006, 1030, 1007}) EXPECT_EQ(Edit(dlg, id)->text(), "0") << id;

    SetEdit(dlg, 1029, "21");  // under "left"
    ExpectRefused(dlg, prompter, "Please enter an integer between -20 and 20.", 1029);
    SetEdit(dlg, 1029, "-1");
    // A leading plus sign is valid input and reads back as plain 1.
    SetEdit(dlg, 1006, "+1");
    SetEdit(dlg, 1030, "20");
    SetEdit(dlg, 1007, "-20");
    SetEdit(dlg, 1012, "1001");
    ExpectRefused(dlg, prompter, "Please enter an integer between 1 and 1000.", 1012);
    // 23 cities with 72 villages are accepted here, although New Map with its 3 villages per city
    // would refuse them, since 23 x 3 = 69.
    SetEdit(dlg, 1012, "23");
    ExpectAccepted(dlg, prompter);
    EXPECT_EQ(dlg.Cities(), 23);
    EXPECT_EQ(dlg.AddLeft(), -1);
    EXPECT_EQ(dlg.AddRight(), 1);
    EXPECT_EQ(dlg.AddTop(), 20);
    EXPECT_EQ(dlg.AddBottom(), -20);
    EXPECT_EQ(dlg.OldSizeX(), 60);
    EXPECT_EQ(dlg.OldSizeY(), 40);
}

// The old width of 4096 is beyond the 1000 that New Map permits. It is only shown here, so it must
// not be held to that limit, or OK could never succeed for such a map.
TEST(DialogTest, ChangeMapOfALargeOpenedMapCanBeConfirmed) {
    CScriptedPrompter prompter;
    CChangeMapDlg dlg;
    dlg.SetCities(24);
    dlg.SetVillages(72);
    dlg.SetOldSize(4096, 12);
    OpenDialog(dlg);
    ExpectAccepted(dlg, prompter);
}

TEST(DialogTest, NameFieldsRefuseFileSeparatorsAsTyped) {
    CNameValidator v;
    int pos = 0;
    // The length 3 is passed explicitly because the last string contains a null character, which
    // would otherwise end it after the first letter.
    for (const char16_t* bad : {u"a$b", u"a\rb", u"a\nb", u"a\u0000b"}) {
        QString s = QString::fromUtf16(bad, 3);
        EXPECT_EQ(v.validate(s, pos), QValidator::Invalid);
    }
    QString ok = QStringLiteral("Quarn-holm 2 (north)");
    EXPECT_EQ(v.validate(ok, pos), QValidator::Acceptable);

    CScriptedPrompter prompter;
    CObjectPropertiesDlg obj;
    CChangeMapDlg change;
    CNewMapDlg fresh;
    // The casts give the list one element type; pointers to three different classes could not be
    // deduced to a common one.
    for (CDialog* dlg : {static_cast<CDialog*>(&obj), static_cast<CDialog*>(&change),
                         static_cast<CDialog*>(&fresh)}) {
        OpenDialog(*dlg);
        QLineEdit* name = Edit(*dlg, 1008);
        name->clear();
        // Only the refused key is lost: the dollar sign disappears and the letters around it stay.
        QTest::keyClicks(name, "Nor$th");
        EXPECT_EQ(name->text(), "North") << dlg->windowTitle().toStdString();
        // 5 letters plus 40 make 45, of which the field keeps 30.
        QTest::keyClicks(name, QString(40, u'x'));
        EXPECT_EQ(name->text().size(), 30);
        dlg->hide();
    }
}

TEST(DialogTest, ObjectPropertiesShowsTheObjectAndReturnsTheName) {
    CScriptedPrompter prompter;
    CObjectPropertiesDlg dlg;
    // The arguments are the type, x, y, two further numbers and the number text. They must be set
    // before opening, and the table below ties each to its read-only field.
    dlg.SetObjectProps(QStringLiteral("City"), -12, 7, 3, 0, QStringLiteral("52"));
    // A name that could not be written back shows blanks, cut to 30.
    dlg.SetName(QStringLiteral("Old$Town") + QString(30, u'.'));
    OpenDialog(dlg);
    const std::pair<int, const char*> shown[] = {
        {1032, "City"}, {1033, "52"}, {1004, "-12"}, {1005, "7"}, {1006, "3"}, {1007, "0"},
    };
    for (auto [id, text] : shown) {
        EXPECT_EQ(Edit(dlg, id)->text(), text) << id;
        EXPECT_TRUE(Edit(dlg, id)->isReadOnly()) << id;
    }
    // The dollar sign became a space, and the 8 characters of the name leave room for 22 of the 30
    // dots.
    EXPECT_EQ(Edit(dlg, 1008)->text(), QStringLiteral("Old Town") + QString(22, u'.'));
    SetEdit(dlg, 1008, "Quarnholm");
    ExpectAccepted(dlg, prompter);
    EXPECT_EQ(dlg.Name(), "Quarnholm");
    EXPECT_EQ(dlg.X(), -12);
}

TEST(DialogTest, FieldPropertiesPassableBox) {
    struct Case {
        bool show, changeable, passable;
    };
    const Case cases[] = {
        {false, false, true},  // forest: no box
        {true, false, true},   // open pass that may not toggle: visible, checked, greyed
        {true, true, false},   // closed pass that may toggle
    };
    CScriptedPrompter prompter;
    for (const Case& c : cases) {
        CFieldPropertiesDlg dlg;
        dlg.SetFieldProps(QStringLiteral("Pass"), 4, -3, 2, 5);
        dlg.SetShowPassable(c.show);
        dlg.SetPassableChangeable(c.changeable);
        dlg.SetPassable(c.passable);
        OpenDialog(dlg);
        auto* box = dlg.ControlAs<QCheckBox>(1033);
        // A child counts as visible only once its window is shown, so this must come after
        // OpenDialog.
        EXPECT_EQ(box->isVisible(), c.show);
        EXPECT_EQ(box->isEnabled(), c.changeable);
        EXPECT_EQ(box->isChecked(), c.passable);
        EXPECT_EQ(Edit(dlg, 1008)->text(), "Pass");
        EXPECT_EQ(Edit(dlg, 1005)->text(), "-3");
        if (c.changeable) QTest::mouseClick(box, Qt::LeftButton);
        ExpectAccepted(dlg, prompter);
        // A click turns the closed pass from false to true. In the other two cases the value that
        // was set must come back unchanged, even when its box is hidden.
        EXPECT_EQ(dlg.Passable(), c.changeable ? !c.passable : c.passable);
    }
}

TEST(DialogTest, ReportShowsLinesAndKeepsItsText) {
    CScriptedPrompter prompter;
    const QString text = QStringLiteral("Rule 0: ok\r\nRule 1: failed\r\n");
    CMapCheckDlg check;
    CMapStatisticsDlg stats;
    for (CReportDlg* dlg : {static_cast<CReportDlg*>(&check), static_cast<CReportDlg*>(&stats)}) {
        dlg->SetText(text);
        OpenDialog(*dlg);
        auto* edit = dlg->ControlAs<QPlainTextEdit>(1025);
        EXPECT_TRUE(edit->isReadOnly());
        // Each of the two line ends starts a new block, so an empty third one follows the last
        // line.
        EXPECT_EQ(edit->document()->blockCount(), 3);
        EXPECT_EQ(edit->document()->findBlockByNumber(1).text(), "Rule 1: failed");
        // The window resizes, never below its designed size; the report
        // grows with it and the button stays centred below.
        const QSize designed = dlg->size();
        const QRect report = edit->geometry();
        dlg->resize(designed + QSize(300, 200));
        // The layout acts on the resize through events, so they are processed before any geometry
        // is read.
        QApplication::processEvents();
        EXPECT_EQ(dlg->size(), designed + QSize(300, 200));
        EXPECT_EQ(edit->geometry(), report.adjusted(0, 0, 300, 200));
        QWidget* ok = dlg->Control(kIdOk);
        // Integer halves may round differently, hence the tolerance of one pixel.
        EXPECT_NEAR(ok->geometry().center().x(), dlg->width() / 2, 1);
        EXPECT_GT(ok->y(), edit->geometry().bottom());
        dlg->resize(100, 100);
        EXPECT_EQ(dlg->size(), designed);
        ExpectAccepted(*dlg, prompter);
        // The text comes back with its CR LF line ends, although QPlainTextEdit itself would
        // return line feeds only.
        EXPECT_EQ(dlg->Text(), text);
    }
    // Both windows were shrunk back to their designed sizes above, so this compares the designs.
    EXPECT_GT(check.height(), stats.height());
}

TEST(DialogTest, ProgressWindowCancelsOnlyWhenAskedAndOnlyTheCallerEndsIt) {
    CScriptedPrompter prompter;
    QWidget frame;
    frame.resize(800, 600);
    frame.show();
    // Created with new because the caller decides when the window ends; the test does so with
    // delete.
    auto* dlg = new CProgressDlg(&frame);
    int requests = 0;
    // The counter lives through both windows: the first raises it to 1 and the second to 2.
    QObject::connect(dlg, &CProgressDlg::cancelRequested, [&] { ++requests; });
    dlg->Create();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    dlg->SetCaptions(QStringLiteral("Retries"), QStringLiteral("Percentes of allocated space"));
    EXPECT_EQ(Edit(*dlg, 1029)->text(), "Retries");
    EXPECT_EQ(Edit(*dlg, 1028)->text(), "Percentes of allocated space");
    EXPECT_EQ(dlg->UpperBar(), dlg->Control(1027));
    EXPECT_EQ(dlg->LowerBar(), dlg->Control(1026));

    // Esc and the close box ask; a No keeps the computation going.
    prompter.QueueAnswer(MsgAnswer::No);
    QTest::keyClick(dlg, Qt::Key_Escape);
    prompter.QueueAnswer(MsgAnswer::No);
    dlg->close();
    EXPECT_EQ(prompter.Messages().size(), 2);
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(dlg->isVisible());
    // Yes only sends the request. The window stays visible until its owner deletes it, so the
    // computation can first come to a stop.
    prompter.QueueAnswer(MsgAnswer::Yes);
    dlg->close();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(dlg->isVisible());
    delete dlg;

    // The button cancels at once, once.
    prompter.Clear();
    // A new window is needed, since the first one has already sent its request.
    dlg = new CProgressDlg(&frame);
    QObject::connect(dlg, &CProgressDlg::cancelRequested, [&] { ++requests; });
    dlg->Create();
    auto* cancel = dlg->ControlAs<QPushButton>(kIdCancel);
    ASSERT_TRUE(cancel);
    EXPECT_EQ(cancel->text(), "Cancel");
    // The button asks no question, and the second click must not send another request: the count
    // goes from 1 to 2, not to 3.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(requests, 2);
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_TRUE(dlg->IsCancelling());
    delete dlg;
}

}  // namespace
