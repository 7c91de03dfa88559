/*
 * Runs editors one after another on the same folder and checks what the next one finds there: a
 * recovery copy of unsaved work, or the window and view settings. For the copy, the test program
 * starts itself again as a child process, lets it work until a copy is written, kills it and then
 * starts an editor on its folder. The child and a reference editor make the same edits, so the
 * restored cells can be compared with known ones. The other tests stay in one process and end each
 * editor by leaving its scope before the next one starts.
 */
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <QStandardPaths>

#include <csignal>
#include <cstdio>

#include <signal.h>

#include "support/MapParams.h"
#include "support/ScratchDir.h"
#include "tests/ui/MainFixture.h"
#include "ui/Autosave.h"
#include "ui/SmallView.h"
#include "ui/dialogs/RecoveryDlg.h"

namespace {

// The parent passes its scratch folder to the child in this variable. Without it the child test
// skips itself, so running the disabled tests by hand does no harm.
const char kDirVariable[] = "QVN2_RECOVERY_TEST_DIR";
// The child prints this text, followed by its process id, and the parent waits for it on the
// child's output.
const char kWritten[] = "recovery copy written";

// An editor of its own on the settings and recovery folder of `dir`.
struct Editor {
    // The app takes the address of the settings, so they are declared first and outlive it. The
    // sink is installed in the body, once all members exist.
    explicit Editor(const QString& dir)
        : settings(dir + QStringLiteral("/settings.ini"), QSettings::IniFormat),
          app(&settings, dir + QStringLiteral("/recovery")) {
        previousSink = SetMessageSink(&sink);
    }
    // Puts the former sink back before the members go, so nothing is left pointing at this
    // editor's sink. Editors that overlap must therefore end in the reverse order of their start.
    ~Editor() { SetMessageSink(previousSink); }
    CQVN2EditDoc* Doc() { return app.Document(); }

    QSettings settings;
    CScriptedPrompter prompter;
    CPrompterMessageSink sink;
    IMessageSink* previousSink = nullptr;
    CMapEditorApp app;
};

// The work both the killed editor and the test do.
void Work(CQVN2EditDoc& doc) {
    doc.SetEditMode(kModePaintTerrain);
    doc.SetBrushCode(kForest);
    // Seven forest cells, x from -10 to -4 in row 3. The child later paints over the first of
    // them, (-10, 3), to tell work before the copy from work after it.
    for (int x = -10; x <= -4; ++x)
        doc.ApplyToolAt(x, 3);
    doc.SetBrushCode(kSea);
    doc.ApplyToolAt(8, -6);
    doc.SetBrushCode(kCity);
    doc.ApplyToolAt(2, 2);
}

// Presses a button of the recovery dialog if it opens during `run`.
bool AnswerRecovery(int button, const std::function<void()>& run) {
    // The dialog blocks `run` in its own event loop, so the click has to come from a timer. The
    // state is shared by pointer because a timer may still be pending when this function has
    // returned.
    struct State {
        bool active = true;
        bool seen = false;
        int button = 0;
    };
    auto state = std::make_shared<State>();
    state->button = button;
    struct Poll {
        static void Run(const std::shared_ptr<State>& s) {
            if (!s->active)
                return;
            // Another modal window, or none, fails the cast, and the poll tries again 5 ms later.
            if (auto* dialog = qobject_cast<CRecoveryDlg*>(QApplication::activeModalWidget())) {
                s->seen = true;
                dialog->ControlAs<QPushButton>(s->button)->click();
                // No new timer after the click, so at most one dialog is answered per call.
                return;
            }
            QTimer::singleShot(5, [s] { Run(s); });
        }
    };
    QTimer::singleShot(0, [state] { Poll::Run(state); });
    run();
    // A timer still pending finds this flag cleared and stops, so it can't press a button in a
    // dialog opened later.
    state->active = false;
    return state->seen;
}

// Writes code, city and village of each cell as text, so two maps compare as strings and a
// mismatch can be printed.
std::string Cells(const CGameMap& map) {
    std::string out;
    for (const auto& column : map.cells)
        for (const MapCell& cell : column)
            out += std::to_string(cell.code) + ':' + std::to_string(cell.city) + ':' +
                   std::to_string(cell.village) + ' ';
    return out;
}

// Looks for both maps and ini files, so an ini file left without its map also counts as a
// leftover. A folder that doesn't exist gives an empty list.
QStringList RecoveryFiles(const QString& dir) {
    return QDir(dir + QStringLiteral("/recovery"))
        .entryList({QStringLiteral("*.qv2"), QStringLiteral("*.ini")}, QDir::Files);
}

}  // namespace

// Run by the test below in a process of its own, which it kills.
TEST(RecoveryChild, DISABLED_WorksUntilKilled) {
    const QString dir = qEnvironmentVariable(kDirVariable);
    if (dir.isEmpty())
        GTEST_SKIP();
    Editor editor(dir);
    ASSERT_TRUE(editor.app.InitInstance({}, false));
    editor.app.MainFrame()->show();
    Work(*editor.Doc());
    // The interval is in milliseconds, so a copy is due almost at once.
    editor.app.Autosave()->SetInterval(50);
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the event loop running, which timers need. The limit of 20 seconds is shorter
    // than the parent's 30, so the child gives up first.
    while (!editor.app.Autosave()->HasCopy() && clock.elapsed() < 20000)
        QTest::qWait(10);
    ASSERT_TRUE(editor.app.Autosave()->HasCopy());
    // Work after the copy is lost with the kill.
    editor.app.Autosave()->SetInterval(3600 * 1000);
    // The parent needs the id because under xvfb-run the process it started is the wrapper and not
    // this editor. The flush is needed as output to a pipe is buffered and would stay here during
    // the long wait below.
    std::printf("%s %lld\n", kWritten, static_cast<long long>(QCoreApplication::applicationPid()));
    std::fflush(stdout);
    editor.Doc()->SetBrushCode(kLand);
    // Turns the forest cell (-10, 3) into land. It must come back as forest, since the copy is
    // older than this edit.
    editor.Doc()->ApplyToolAt(-10, 3);
    // Stays alive, waiting to be killed.
    QTest::qWait(60000);
}

TEST(Recovery, AKilledEditorsWorkComesBackAndGoesOnACleanClose) {
    ScratchDir dir;
    // The editor runs on a display of its own where one can be started,
    // else on the offscreen platform.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    QByteArray output;
    for (const bool onXvfb : {true, false}) {
        if (onXvfb && xvfb.isEmpty())
            continue;
        QProcess child;
        // Starts from the parent's environment, so without xvfb the child gets the platform that
        // the main function set for this run.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kDirVariable), QString::fromStdString(dir.Path()));
        QString program = QCoreApplication::applicationFilePath();
        // The child test is disabled to keep it out of normal runs, so it has to be both named and
        // allowed here.
        QStringList arguments{QStringLiteral("--gtest_filter=RecoveryChild.DISABLED_WorksUntilKilled"),
                              QStringLiteral("--gtest_also_run_disabled_tests")};
        if (onXvfb) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            // With -a the wrapper looks for a free display number. The test program and its own
            // arguments follow the wrapper's options.
            arguments = QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                    QStringLiteral("-screen 0 1280x1024x24"), program} +
                        arguments;
            program = xvfb;
        }
        child.setProcessEnvironment(environment);
        child.start(program, arguments);
        ASSERT_TRUE(child.waitForStarted());
        output.clear();
        QElapsedTimer clock;
        clock.start();
        // Ends on the marker, after 30 seconds, or as soon as the child has exited, for instance
        // because it found no usable platform.
        while (!output.contains(kWritten) && clock.elapsed() < 30000 &&
               child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            output += child.readAllStandardOutput();
        }
        if (!output.contains(kWritten)) {
            child.kill();
            child.waitForFinished();
            continue;  // no display to be had: the offscreen platform next
        }
        // Killed in the middle of its work, without a chance to tidy up.
        const QList<QByteArray> words =
            output.mid(output.indexOf(kWritten)).split('\n').value(0).split(' ');
        const qint64 pid = words.last().toLongLong();
        ASSERT_GT(pid, 0);
        // SIGKILL can't be caught, so none of the editor's closing code runs.
        ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        EXPECT_TRUE(child.waitForFinished(30000));
        break;
    }
    ASSERT_TRUE(output.contains(kWritten)) << output.toStdString();

    // What the killed editor had when it wrote its copy.
    CGameMap expected = MakeMap();
    {
        // Has a folder of its own, so the killed editor's copy is not offered to it.
        Editor reference(QString::fromStdString(dir.File("reference")));
        ASSERT_TRUE(reference.app.InitInstance({}, false));
        Work(*reference.Doc());
        expected.cells = reference.Doc()->GetMap()->cells;
        reference.Doc()->SetModifiedFlag(false);
    }

    Editor editor(QString::fromStdString(dir.Path()));
    bool started = false;
    // True means that the dialog did open. The result of InitInstance goes out through `started`,
    // since the callback returns nothing.
    EXPECT_TRUE(AnswerRecovery(CRecoveryDlg::kIdRestore,
                               [&] { started = editor.app.InitInstance({}, false); }));
    ASSERT_TRUE(started);
    CGameMap* map = editor.Doc()->GetMap();
    EXPECT_EQ(Cells(*map), Cells(expected));
    EXPECT_EQ(map->cityCount, 1);
    // The restored work was never saved, so it counts as modified and has neither a path nor a
    // title.
    EXPECT_TRUE(editor.Doc()->IsModified());
    EXPECT_EQ(editor.Doc()->GetTitle(), "Untitled");
    EXPECT_TRUE(editor.Doc()->GetPathName().isEmpty());
    // The copy stays until this editor has one of its own, or closes.
    EXPECT_FALSE(RecoveryFiles(QString::fromStdString(dir.Path())).isEmpty());

    // Closing without saving is a clean close: no copy is left.
    editor.prompter.QueueAnswer(MsgAnswer::No);
    editor.app.MainFrame()->show();
    EXPECT_TRUE(editor.app.MainFrame()->close());
    EXPECT_TRUE(RecoveryFiles(QString::fromStdString(dir.Path())).isEmpty()) << RecoveryFiles(QString::fromStdString(dir.Path())).join(' ').toStdString();
}

TEST(Recovery, TheSavedMapWinsWhenNewerOrWhenChosen) {
    ScratchDir dir;
    const QString mapPath = QString::fromStdString(dir.File("island.qv2"));
    // An editor that saved its map, worked on and wrote a copy, then
    // ended without closing.
    auto leaveCopy = [&] {
        Editor editor(QString::fromStdString(dir.Path()));
        ASSERT_TRUE(editor.app.InitInstance({}, false));
        // Saved before the work, so the file has no city and the copy has one. The city count
        // later tells which of the two was opened.
        ASSERT_EQ(editor.Doc()->DoSave(mapPath), 1);
        Work(*editor.Doc());
        // Writes at once instead of waiting for the interval. The editor then goes out of scope
        // without a close, which leaves the copy behind.
        ASSERT_TRUE(editor.app.Autosave()->WriteNow());
        // A running editor's copy is nobody else's to offer.
        EXPECT_TRUE(CAutosave::Find(QString::fromStdString(dir.File("recovery"))).isEmpty());
    };

    leaveCopy();
    {
        Editor editor(QString::fromStdString(dir.Path()));
        bool started = false;
        EXPECT_TRUE(AnswerRecovery(CRecoveryDlg::kIdOpenSaved,
                                   [&] { started = editor.app.InitInstance({}, false); }));
        ASSERT_TRUE(started);
        EXPECT_EQ(editor.Doc()->GetPathName(), mapPath);
        EXPECT_EQ(editor.Doc()->GetMap()->cityCount, 0);
        EXPECT_FALSE(editor.Doc()->IsModified());
        EXPECT_TRUE(RecoveryFiles(QString::fromStdString(dir.Path())).isEmpty());
    }

    // Saved again after the copy: the copy goes without a question.
    leaveCopy();
    {
        QFile file(mapPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // A minute ahead makes the saved map clearly newer than the copy, even where file times
        // are coarse.
        file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    }
    {
        Editor editor(QString::fromStdString(dir.Path()));
        // False means that no dialog appeared, so the button named here is never pressed.
        EXPECT_FALSE(AnswerRecovery(CRecoveryDlg::kIdRestore,
                                    [&] { ASSERT_TRUE(editor.app.InitInstance({}, false)); }));
        EXPECT_TRUE(RecoveryFiles(QString::fromStdString(dir.Path())).isEmpty());
    }

    // Discarded: the default map.
    leaveCopy();
    {
        Editor editor(QString::fromStdString(dir.Path()));
        EXPECT_TRUE(AnswerRecovery(CRecoveryDlg::kIdDiscard,
                                   [&] { ASSERT_TRUE(editor.app.InitInstance({}, false)); }));
        // An empty path shows that discarding doesn't fall back to the saved map.
        EXPECT_TRUE(editor.Doc()->GetPathName().isEmpty());
        EXPECT_TRUE(RecoveryFiles(QString::fromStdString(dir.Path())).isEmpty());
    }
}

TEST(Settings, TheWindowPanesAndViewSurviveARestart) {
    ScratchDir dir;
    QList<int> outer;
    {
        Editor editor(QString::fromStdString(dir.Path()));
        ASSERT_TRUE(editor.app.InitInstance({}, false));
        CMainFrame* frame = editor.app.MainFrame();
        frame->resize(900, 650);
        frame->show();
        QApplication::processEvents();
        frame->OuterSplitter()->setSizes({310, 590});
        frame->InnerSplitter()->setSizes({220, 300});
        QApplication::processEvents();
        // Read back rather than taken from the call, because a splitter fits the requested sizes
        // to the room it has.
        outer = frame->OuterSplitter()->sizes();
        frame->OnTileset(3);
        frame->OnPoliticalView();
        frame->OnVisor();  // off
        frame->OnLines();  // on
        frame->MapView()->SetZoom(16, QPoint(0, 0));
        // Set directly in the settings, for the next editor to read at its start: 5 minutes there
        // become 300000 ms in its autosave.
        editor.settings.setValue(QStringLiteral("Autosave/Minutes"), 5);
        ASSERT_TRUE(frame->close());
    }
    Editor editor(QString::fromStdString(dir.Path()));
    ASSERT_TRUE(editor.app.InitInstance({}, false));
    CMainFrame* frame = editor.app.MainFrame();
    frame->show();
    QApplication::processEvents();
    EXPECT_EQ(frame->size(), QSize(900, 650));
    EXPECT_EQ(frame->OuterSplitter()->sizes(), outer);
    EXPECT_EQ(frame->InnerSplitter()->sizes().value(0), 220);
    EXPECT_EQ(editor.Doc()->GetTileset(), 3);
    EXPECT_TRUE(editor.Doc()->IsPoliticalView());
    // Visor and lines were each toggled once, so 0 and 1 both differ from the state of a fresh
    // editor.
    EXPECT_EQ(editor.Doc()->GetVisor(), 0);
    EXPECT_EQ(editor.Doc()->GetLines(), 1);
    EXPECT_EQ(frame->MapView()->ZoomLevel(), 16);
    EXPECT_TRUE(frame->Action(ID_TILESET_DESERT)->isChecked());
    EXPECT_EQ(editor.app.Autosave()->Interval(), 5 * 60000);
}
