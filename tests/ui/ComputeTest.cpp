// The long computations on their worker: the same result as the command run
// directly, a cancel that leaves the map as it was, and a window that can be
// closed while one runs.
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include "bench/BenchMaps.h"
#include "files/MapFile.h"
#include "generate/Random.h"
#include "tests/ui/MainFixture.h"
#include "ui/ComputeWorker.h"
#include "ui/dialogs/ProgressDlg.h"

namespace {

QByteArray Saved(CGameMap& map, const QString& path) {
    EXPECT_TRUE(SaveToFile(map, path.toStdString(), 1));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

std::unique_ptr<CGameMap> CompactMap(int size) {
    bench::MapInfo info;
    return bench::MakeCompactMap(bench::kSizes[size], 1, &info);
}

// 1000 x 1000 land in tiles of one city each, its areas removed: City Areas
// runs for more than half a second there.
std::unique_ptr<CGameMap> LongRunMap() {
    bench::MapInfo info;
    auto map = bench::MakeTiledMap(bench::kSizes[2], 1, &info);
    map->RemoveAllAreas();
    return map;
}

// Runs the job to its end in a local event loop, as the window does.
void RunToEnd(CComputeJob& job) {
    QEventLoop loop;
    QObject::connect(&job, &CComputeJob::finished, &loop, &QEventLoop::quit);
    job.Start();
    loop.exec();
    job.Wait();
}

TEST_F(EditorTest, AComputationOnItsWorkerGivesTheCommandsOwnResult) {
    auto map = CompactMap(0);
    auto direct = CopyGameMap(*map);
    EXPECT_EQ(Saved(*direct, Path("copy.qv2")), Saved(*map, Path("original.qv2")));

    SeedRandom(11);
    CAreaCalculator calculator(direct.get());
    const char* error = nullptr;
    ASSERT_TRUE(RunCityAreasCommand(calculator, &error, nullptr, nullptr));

    SeedRandom(11);
    CComputeJob job(ComputeKind::CityAreas, CopyGameMap(*map));
    int reports = 0;
    QObject::connect(&job, &CComputeJob::progress, [&] { ++reports; });
    RunToEnd(job);
    ASSERT_TRUE(job.Result());
    EXPECT_FALSE(job.Cancelled());
    EXPECT_GT(reports, 0);
    auto computed = job.TakeMap();
    EXPECT_EQ(Saved(*computed, Path("worker.qv2")), Saved(*direct, Path("direct.qv2")));
}

// Presses the progress window's Cancel as soon as it shows.
void CancelWhenShown(CMainFrame* frame, bool* pressed) {
    if (auto* progress = frame->findChild<CProgressDlg*>()) {
        if (progress->isVisible()) {
            QTest::mouseClick(progress->ControlAs<QPushButton>(kIdCancel), Qt::LeftButton);
            *pressed = true;
            return;
        }
    }
    QTimer::singleShot(1, frame, [frame, pressed] { CancelWhenShown(frame, pressed); });
}

TEST_F(EditorTest, CancellingAComputationLeavesTheMapExactlyAsItWas) {
    UseMap(LongRunMap());
    Map()->SelectObject(Map()->cities[1].x, Map()->cities[1].y);
    doc->CenterViewOn(500, 500);
    const QPoint scroll = view->ScrollPosition();
    const QByteArray before = Saved(*Map(), Path("before.qv2"));
    const CGameMap* shown = Map();

    bool pressed = false;
    CancelWhenShown(frame, &pressed);
    frame->Action(ID_CITY_AREAS)->trigger();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(prompter.Messages().size(), 1) << prompter.Texts().join("|").toStdString();  // the question only
    EXPECT_EQ(Map(), shown);
    EXPECT_EQ(Saved(*Map(), Path("after.qv2")), before);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_EQ(view->ScrollPosition(), scroll);
    EXPECT_EQ(frame->statusBar()->currentMessage(), "Calculation cancelled: the map is unchanged");
    EXPECT_TRUE(Enabled(ID_CITY_AREAS));
    EXPECT_EQ(frame->findChild<CProgressDlg*>(), nullptr);
}

TEST_F(EditorTest, AfterAComputationTheViewStaysAndNothingNewIsSelected) {
    auto map = CompactMap(0);
    // A selection on an empty cell where a village may well be placed.
    UseMap(std::move(map));
    ASSERT_TRUE(Enabled(ID_CITY_AREAS));
    frame->Action(ID_CITY_AREAS)->trigger();
    ASSERT_EQ(prompter.Texts().value(1), "Dependencies Calculated");
    // The whole playable area as selection candidates: any empty passable
    // cell is where the user's (non-object) selection may point.
    int x = 0, y = 0;
    for (int c = Map()->left + 1; c < Map()->right && !x; ++c)
        for (int r = Map()->bottom + 1; r < Map()->top && !x; ++r)
            if (Map()->IsLand(c, r) && !Map()->IsObject(c, r))
                x = c, y = r;
    Map()->selectedX = x;
    Map()->selectedY = y;
    doc->CenterViewOn(Map()->columns - 1, Map()->rows - 1);
    const QPoint scroll = view->ScrollPosition();
    ASSERT_NE(scroll, QPoint(0, 0));
    prompter.Clear();
    frame->Action(ID_PLACE_VILLAGES)->trigger();
    ASSERT_EQ(prompter.Texts().value(1), "Villages are placed");
    EXPECT_EQ(view->ScrollPosition(), scroll);
    EXPECT_FALSE(Map()->SelectionIsObject());
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EditorTest, ClosingTheWindowDuringAComputationAsksToCancelFirst) {
    UseMap(LongRunMap());
    const QByteArray before = Saved(*Map(), Path("before.qv2"));
    bool stillRunning = false;
    bool scrolled = false;
    QTimer::singleShot(0, frame, [&] {
        // The window scrolls while the worker runs.
        scrolled = view->OnScrollBy(66, 33) && view->ScrollPosition() == QPoint(66, 33);
        // No: the computation goes on and the window stays.
        prompter.QueueAnswer(MsgAnswer::No);
        frame->close();
        stillRunning = doc->IsBusy() && frame->isVisible();
        // Yes: cancelled, and the window closes once the worker stopped.
        prompter.QueueAnswer(MsgAnswer::Yes);
        frame->Action(ID_APP_EXIT)->trigger();
    });
    frame->Action(ID_CITY_AREAS)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(stillRunning);
    EXPECT_TRUE(scrolled);
    EXPECT_FALSE(frame->isVisible());
    ASSERT_EQ(prompter.Messages().size(), 3);
    EXPECT_EQ(prompter.Messages()[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Saved(*Map(), Path("after.qv2")), before);
}

}  // namespace
