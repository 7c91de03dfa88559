/*
 * Drives the export dialog through its controls, with a scripted prompter answering in place of
 * message boxes and file prompts. An export asks the starter for a task, the dialog runs that task
 * on a worker, and ExportFinished carries the outcome back. FakeExport and small lambdas stand in
 * for the real export, which only the last test runs. Tests that start a run call WaitForExport
 * before they check its outcome, and the objects a task refers to are declared before the dialog
 * so that they outlive it.
 */
#include <atomic>
#include <semaphore>

#include <QCheckBox>
#include <QImage>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "model/GameMap.h"
#include "render/TileSet.h"
#include "support/MapParams.h"
#include "support/ScratchDir.h"
#include "tests/ui/DialogTestUtil.h"
#include "ui/dialogs/ExportDlg.h"
#include "ui/framework/ScriptedPrompter.h"

namespace {

// A starter that records what it was given and hands out a task that waits
// until the test lets it go.
struct FakeExport {
    QList<ExportSettings> started;
    // Starts at 0, so the task blocks in acquire until the test releases it; that holds the dialog
    // in its running state for as long as the checks need. One release lets one task finish.
    std::binary_semaphore go{0};
    // Written on the worker and read by the test's thread, hence atomic.
    std::atomic<bool> ranOnWorker{false};
    ExportResult result{1, {"Complete export map."}};

    ExportStarter Starter() {
        // Both lambdas keep a pointer to this object, so it must stay in place until the task has
        // ended.
        return [this](const ExportSettings& s) -> ExportTask {
            started.append(s);
            return [this] {
                // Compared inside the task, since only there is the current thread the one that
                // runs the export.
                ranOnWorker = QThread::currentThread() != qApp->thread();
                go.acquire();
                return result;
            };
        };
    }
};

QPushButton* Button(const CDialog& dlg, int id) { return dlg.ControlAs<QPushButton>(id); }

TEST(DialogExportTest, DefaultsAndScaleRange) {
    CScriptedPrompter prompter;
    FakeExport fake;
    CExportDlg dlg(fake.Starter());
    OpenDialog(dlg);
    EXPECT_EQ(Edit(dlg, 1041)->text(), "6");
    EXPECT_EQ(Edit(dlg, 1039)->text(), "");
    EXPECT_TRUE(dlg.ControlAs<QRadioButton>(1021)->isChecked());
    EXPECT_FALSE(dlg.ControlAs<QRadioButton>(1022)->isChecked());
    EXPECT_TRUE(dlg.ControlAs<QCheckBox>(1042)->isChecked());
    EXPECT_TRUE(Button(dlg, 1038)->isDefault());

    // The nearest values outside the range of 2 to 32. Each is refused with a message, the focus
    // goes back to the field, and the starter is not even asked.
    for (const char* bad : {"1", "33"}) {
        prompter.Clear();
        SetEdit(dlg, 1041, bad);
        QTest::mouseClick(Button(dlg, 1038), Qt::LeftButton);
        EXPECT_EQ(prompter.Texts(), QStringList{"Please enter an integer between 2 and 32."});
        EXPECT_EQ(QApplication::focusWidget(), dlg.Control(1041));
        EXPECT_TRUE(fake.started.isEmpty());
        EXPECT_FALSE(IsExportRunning());
    }
}

TEST(DialogExportTest, ExportRunsOnAWorkerAndLocksTheDialogMeanwhile) {
    CScriptedPrompter prompter;
    FakeExport fake;
    CExportDlg dlg(fake.Starter());
    // Neither outcome is -1, so a signal that never came cannot pass for a 0 or a 1.
    int finished = -1;
    QObject::connect(&dlg, &CExportDlg::ExportFinished, [&](int r) { finished = r; });
    OpenDialog(dlg);
    SetEdit(dlg, 1041, "2");
    SetEdit(dlg, 1039, "/tmp/out.png");
    QTest::mouseClick(dlg.ControlAs<QRadioButton>(1022), Qt::LeftButton);
    dlg.ControlAs<QCheckBox>(1042)->setChecked(false);
    QTest::keyClick(Edit(dlg, 1039), Qt::Key_Return);  // Enter is "Export Map"

    ASSERT_EQ(fake.started.size(), 1);
    // Each control arrives in its own setting: the text of 1039 as the file name, "2" in 1041 as
    // the scale, radio button 1022 as mini, and the cleared box 1042 as no border.
    EXPECT_EQ(fake.started[0].fileName, "/tmp/out.png");
    EXPECT_EQ(fake.started[0].scale, 2);
    EXPECT_TRUE(fake.started[0].mini);
    EXPECT_FALSE(fake.started[0].border);
    EXPECT_TRUE(IsExportRunning());
    EXPECT_FALSE(Button(dlg, 1038)->isEnabled());
    EXPECT_FALSE(Button(dlg, kIdCancel)->isEnabled());

    // Neither a second export nor closing while it runs.
    dlg.OnExport();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    dlg.close();
    // OnExport was called directly, past the disabled button, so a count still at 1 shows that the
    // handler itself refuses a second run.
    EXPECT_EQ(fake.started.size(), 1);
    EXPECT_TRUE(dlg.isVisible());

    // Has to come before the wait: the task sits in acquire until then and could not end.
    fake.go.release();
    dlg.WaitForExport();
    EXPECT_TRUE(fake.ranOnWorker);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(IsExportRunning());
    EXPECT_TRUE(Button(dlg, 1038)->isEnabled());
    EXPECT_TRUE(Button(dlg, kIdCancel)->isEnabled());
    EXPECT_EQ(prompter.Texts(), QStringList{"Complete export map."});
    QTest::mouseClick(Button(dlg, kIdCancel), Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
}

// An export with a control shows how far it got, and Stop ends it without
// a message; the dialog is free again afterwards.
TEST(DialogExportTest, ProgressShowsAndStopEndsTheExport) {
    CScriptedPrompter prompter;
    // Shared by the test's lambdas and the task, so it lives until the last of them is gone,
    // whichever thread that is on.
    auto control = std::make_shared<ExportControl>();
    CExportDlg dlg([control](const ExportSettings&) -> ExportTask {
        ExportTask task = [control] {
            // Reports one value, then sleeps in steps of a millisecond until cancel is set, so
            // this task can end only through Stop.
            control->percent = 37;
            while (!control->cancel.load()) QThread::msleep(1);
            ExportResult r;
            r.cancelled = 1;
            return r;
        };
        // Attaching the control is what links the dialog to the run: the bar shows its percent,
        // and Stop reaches the task through its cancel flag.
        task.control = control;
        return task;
    });
    int finished = -1;
    QObject::connect(&dlg, &CExportDlg::ExportFinished, [&](int r) { finished = r; });
    OpenDialog(dlg);
    SetEdit(dlg, 1039, "/tmp/out.png");
    EXPECT_FALSE(Button(dlg, 1044)->isEnabled());
    dlg.OnExport();
    auto* bar = dlg.ControlAs<QProgressBar>(1043);
    ASSERT_TRUE(bar);
    // Waits at most 200 times 10 ms, about two seconds, and stops early once the value shows.
    // qWait keeps the event loop turning, which the bar needs in order to be updated.
    for (int i = 0; i < 200 && bar->value() != 37; ++i) QTest::qWait(10);
    EXPECT_EQ(bar->value(), 37);
    EXPECT_FALSE(Button(dlg, kIdCancel)->isEnabled());
    ASSERT_TRUE(Button(dlg, 1044)->isEnabled());
    QTest::mouseClick(Button(dlg, 1044), Qt::LeftButton);
    dlg.WaitForExport();
    // A cancelled run reports 0, as a failed one does, but it shows no message.
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(prompter.Texts().isEmpty());
    EXPECT_TRUE(Button(dlg, kIdCancel)->isEnabled());
    EXPECT_FALSE(Button(dlg, 1044)->isEnabled());
}

// A task that shows its own messages (from the worker, through the message
// sink) and answers just its success.
TEST(DialogExportTest, TaskShowingItsOwnMessages) {
    CScriptedPrompter prompter;
    CPrompterMessageSink sink;
    // Set before the export starts, so that the worker's ShowMessage reaches the prompter.
    IMessageSink* old = SetMessageSink(&sink);
    int finished = -1;
    CExportDlg dlg([](const ExportSettings&) -> ExportTask {
        // A bare 0 serves as the result: no success and no texts, so the one message expected
        // below is the task's own.
        return [] {
            ShowMessage("There was errors in export map.");
            return 0;
        };
    });
    QObject::connect(&dlg, &CExportDlg::ExportFinished, [&](int r) { finished = r; });
    OpenDialog(dlg);
    dlg.OnExport();
    dlg.WaitForExport();
    // Put back before sink goes out of scope; otherwise the global setting would point to a
    // destroyed object.
    SetMessageSink(old);
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(prompter.Texts(), QStringList{"There was errors in export map."});
    EXPECT_TRUE(Button(dlg, 1038)->isEnabled());
}

TEST(DialogExportTest, NothingStartsWithoutAMap) {
    CScriptedPrompter prompter;
    int asked = 0;
    // An empty task is the starter's way to say that there is nothing to run: it is asked once,
    // and the dialog stays free.
    CExportDlg dlg([&](const ExportSettings&) {
        ++asked;
        return ExportTask();
    });
    OpenDialog(dlg);
    dlg.OnExport();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(IsExportRunning());
    EXPECT_TRUE(Button(dlg, 1038)->isEnabled());
}

TEST(DialogExportTest, ChooseAsksForAPngFileAndShowsIt) {
    CScriptedPrompter prompter;
    FakeExport fake;
    CExportDlg dlg(fake.Starter());
    dlg.SetFileName(QStringLiteral("old.png"));
    OpenDialog(dlg);
    SetEdit(dlg, 1041, "40");  // refused, but the prompt opens all the same
    // One answer is queued for two clicks; the second prompt finds none left and counts as
    // cancelled.
    prompter.QueueFile(QStringLiteral("/maps/new.png"));
    QTest::mouseClick(Button(dlg, 1040), Qt::LeftButton);
    EXPECT_EQ(prompter.Texts(), QStringList{"Please enter an integer between 2 and 32."});
    ASSERT_EQ(prompter.FilePrompts().size(), 1);
    const FilePrompt p = prompter.FilePrompts()[0];
    EXPECT_EQ(p.title, "Export map as picture");
    EXPECT_EQ(p.filters, QStringList({"PNG image file (*.png)", "All Files (*.*)"}));
    EXPECT_EQ(p.defaultSuffix, "png");
    // The name set before the dialog opened is offered as the starting point.
    EXPECT_EQ(p.initialName, "old.png");
    EXPECT_TRUE(p.overwritePrompt);
    EXPECT_EQ(Edit(dlg, 1039)->text(), "/maps/new.png");
    EXPECT_EQ(dlg.FileName(), "/maps/new.png");

    // A cancelled prompt changes nothing.
    QTest::mouseClick(Button(dlg, 1040), Qt::LeftButton);
    EXPECT_EQ(Edit(dlg, 1039)->text(), "/maps/new.png");
    EXPECT_TRUE(fake.started.isEmpty());
}

// The real export of the document's map, on the worker.
TEST(DialogExportTest, ExportsTheDocumentsMapAsPng) {
    CScriptedPrompter prompter;
    ScratchDir dir;
    CGameMap map = MakeMap();
    CTileSet tiles;
    RenderDocument doc;
    doc.map = &map;
    doc.tileSet = &tiles;
    // The dialog gets a function, not a document, and the lambda reads doc at the time of each
    // call. That is why clearing doc.map at the end takes effect without a new dialog.
    CExportDlg dlg([&] { return doc; });
    OpenDialog(dlg);

    struct Case {
        const char* file;
        const char* scale;
        bool mini, border;
        QSize size;
        const char* message;
    };
    // The map has 60 x 40 cells. At scale 2 the mini map is 120 x 80; at 6 it is 360 x 240, and
    // the border adds 66 each way: 426 x 306. The full picture takes 33 pixels a cell, 1980 x
    // 1320, plus the same 66: 2046 x 1386. The last path lies in a folder that does not exist, so
    // no file is written and loading it gives a null image of size 0 x 0.
    const Case cases[] = {
        {"mini.png", "2", true, false, QSize(120, 80), "Complete export map."},
        {"mini6.png", "6", true, true, QSize(426, 306), "Complete export map."},
        {"full.png", "6", false, true, QSize(2046, 1386), "Complete export map."},
        {"no/such/dir/x.png", "6", false, false, QSize(0, 0), "There was errors in export map."},
    };
    for (const Case& c : cases) {
        prompter.Clear();
        const QString path = QString::fromStdString(dir.File(c.file));
        Edit(dlg, 1039)->setText(path);
        SetEdit(dlg, 1041, c.scale);
        dlg.ControlAs<QRadioButton>(c.mini ? 1022 : 1021)->setChecked(true);
        dlg.ControlAs<QCheckBox>(1042)->setChecked(c.border);
        dlg.OnExport();
        dlg.WaitForExport();
        // With no message at all the index is -1, for which value() gives an empty string, so the
        // check fails instead of reading outside the list.
        EXPECT_EQ(prompter.Texts().value(prompter.Texts().size() - 1), c.message) << c.file;
        EXPECT_EQ(QImage(path).size(), c.size) << c.file;
        EXPECT_TRUE(Button(dlg, 1038)->isEnabled());
        EXPECT_FALSE(IsExportRunning());
    }

    doc.map = nullptr;  // no map: nothing starts
    prompter.Clear();
    dlg.OnExport();
    EXPECT_FALSE(IsExportRunning());
    EXPECT_TRUE(prompter.Texts().isEmpty());
}

}  // namespace
