// The Map menu's commands: the checks, the statistics, the three long
// computations with their progress window, Goto and Properties.
#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

#include "compute/AreaCalculator.h"
#include "compute/CellStatistics.h"
#include "compute/CityAreasCommand.h"
#include "compute/Statistics.h"
#include "compute/Validity.h"
#include "model/GameMap.h"
#include "model/MapState.h"
#include "ui/ComputeWorker.h"
#include "model/EditorRules.h"
#include "ui/LeftView.h"
#include "ui/MainFrame.h"
#include "ui/QVN2EditDoc.h"
#include "ui/RenderBridge.h"
#include "ui/dialogs/CellTypesDlg.h"
#include "ui/dialogs/ChangeMapDlg.h"
#include "ui/dialogs/GotoDlg.h"
#include "ui/dialogs/ProgressDlg.h"
#include "ui/dialogs/ReportDlg.h"
#include "ui/framework/Prompter.h"
#include "ui/framework/WaitCursor.h"

// Carries out the Map menu's commands on the open document, each behind a call to Allowed, which
// refreshes the menu and reads back the item's state. The checks and statistics read the
// document's map directly and show their text in a dialog. The three long computations share
// RunComputation: it marks the document busy, gives a CComputeJob a copy of the map, lets RunJob
// spin a nested event loop until the job ends, and then puts the result into the document as one
// step. Goto and OnProperties work on the document's own map once their dialogs have closed.
const char* PhaseCaption(int phase) {
    return phase == kPhaseImprove ? kImproveCaptionUpper
           : phase == kPhaseBalance ? kBalanceCaptionUpper
                                    : kRemoveIsolatedCaptionUpper;
}

// The balance phase has a lower caption of its own; the other phases share the one about swaps.
const char* PhaseLowerCaption(int phase) {
    return phase == kPhaseBalance ? kBalanceCaptionLower : kSwapsCaptionLower;
}

// ---- Checks and statistics ---------------------------------------------------------

void CMainFrame::OnCheckMap() {
    if (!Allowed(ID_CHECK_MAP))
        return;
    std::string text;
    {
        // The inner block ends the wait cursor's life before the modal dialog opens; text is
        // declared outside so that it outlives the block.
        CWaitCursor wait;
        CheckValidity(*document->GetMap(), &text);
    }
    CMapCheckDlg dialog(this);
    dialog.SetText(text);
    dialog.DoModal();
}

void CMainFrame::OnCheckCityAreas() {
    if (!Allowed(ID_CHECK_CITY_AREAS))
        return;
    std::string text;
    {
        CWaitCursor wait;
        CheckCityAreas(*document->GetMap(), &text, 0);
    }
    CMapCheckDlg dialog(this);
    dialog.SetText(text);
    dialog.DoModal();
}

void CMainFrame::OnCityStatistics() {
    if (!Allowed(ID_CITY_STATISTICS))
        return;
    std::string text;
    int ok = 0;
    {
        CAreaCalculator calculator(document->GetMap());
        CWaitCursor wait;
        ok = CityStatistics(calculator, &text);
    }
    // The same text serves both outcomes: the report when ok is nonzero, the reason for the
    // failure when it is zero.
    if (!ok) {
        MessageBox(QStringLiteral("Error in city statistics calculation\r\n") +
                   QString::fromStdString(text));
        return;
    }
    CMapStatisticsDlg dialog(this);
    dialog.SetText(text);
    dialog.DoModal();
}

void CMainFrame::OnVillageStatistics() {
    if (!Allowed(ID_VILLAGE_STATISTICS))
        return;
    std::string text;
    int ok = 0;
    {
        CAreaCalculator calculator(document->GetMap());
        CWaitCursor wait;
        ok = VillageStatistics(calculator, &text);
    }
    if (!ok) {
        MessageBox(QStringLiteral("Error in village statistics calculation\r\n") +
                   QString::fromStdString(text));
        return;
    }
    CMapStatisticsDlg dialog(this);
    dialog.SetText(text);
    dialog.DoModal();
}

void CMainFrame::OnMapStatistic() {
    // The map is dereferenced below, so a document without one must stop here.
    if (!Allowed(ID_MAP_STATISTIC) || !document->GetMap())
        return;
    CCellTypesDlg dialog(*document->GetTileSet(), this);
    dialog.SetStatistics(ComputeCellStatistics(*document->GetMap()));
    dialog.DoModal();
}

// ---- The three computations ----------------------------------------------------------

void CMainFrame::OnCityAreas() { RunComputation(ID_CITY_AREAS); }
void CMainFrame::OnPlaceVillages() { RunComputation(ID_PLACE_VILLAGES); }
void CMainFrame::OnVillageAreas() { RunComputation(ID_VILLAGE_AREAS); }

// Runs a job to its end while the window stays alive. The nested loop keeps this call from
// returning before the job has finished, so job and progress, which the lambdas hold by reference,
// stay valid throughout. MakeCompleteMap uses it too.
void CMainFrame::RunJob(CComputeJob& job, CProgressDlg& progress) {
    // With progress as the context object, Qt runs the lambda in that window's thread and drops
    // the connection when the window is destroyed.
    connect(&job, &CComputeJob::phaseChanged, &progress, [&progress](int phase) {
        progress.SetCaptions(QString::fromLatin1(PhaseCaption(phase)),
                             QString::fromLatin1(PhaseLowerCaption(phase)));
    });
    connect(&progress, &CProgressDlg::cancelRequested, &job, [&job] { job.Cancel(); });
    // The window keeps painting and scrolling while the worker runs.
    QEventLoop loop;
    // Connected before Start: a job that ended at once would otherwise emit finished with nobody
    // listening, and exec would not return.
    connect(&job, &CComputeJob::finished, &loop, &QEventLoop::quit);
    // Set just for the time of the nested loop and cleared before the caller destroys the window,
    // so it does not dangle.
    runningProgress = &progress;
    job.Start();
    loop.exec();
    job.Wait();
    runningProgress = nullptr;
}

void CMainFrame::RunComputation(int id) {
    if (!Allowed(id))
        return;
    struct Texts {
        const char* question;
        const char* questionCaption;
        const char* upper;
        const char* lower;
        const char* success;
        const char* successCaption;
        const char* errorCaption;
    };
    static const Texts kCityAreas = {
        "City dependence areas will be calculated. All old dependencies will be erased.\n"
        "Do you wish to continue ?",
        "City Areas Calculation", "Retries", "Percentes of allocated space",
        "Dependencies Calculated", "Dependence", "Dependencies Calculation Error"};
    static const Texts kPlaceVillages = {
        "Villages will be automaticaly placed. All old villages will be deleted.\n"
        "Do you wish to continue ?",
        "Auto Place Villages", "Cities", "Percentes in city area", "Villages are placed",
        "Auto Place Villages", "Auto Place Villages Error"};
    static const Texts kVillageAreas = {
        "Village dependence areas will be calculated. All old dependencies will be erased.\n"
        "Do you wish to continue ?",
        "Village Areas Calculation", "", "Percentes complete", "Village Areas Calculated",
        "Village Areas", "Village Areas Calculation Error"};
    // An id that is neither of the first two counts as village areas; the kind and the step name
    // below are chosen the same way.
    const Texts& texts = id == ID_CITY_AREAS ? kCityAreas
                         : id == ID_PLACE_VILLAGES ? kPlaceVillages
                                                   : kVillageAreas;

    // Declining returns before the document is marked busy, so there is nothing to put back.
    if (Question(QString::fromLatin1(texts.question), QString::fromLatin1(texts.questionCaption),
                 MsgButtons::OkCancel, MsgIcon::Exclamation) != MsgAnswer::Ok)
        return;

    // Tells whether a failed run left its copy changed.
    const uint64_t before = MapStateFingerprint(*document->GetMap());
    // Nothing may change or replace the map until the computation ends; the
    // windows keep painting and scrolling meanwhile, and the worker has a
    // copy of its own.
    document->SetBusy(true);
    // Must follow SetBusy, since it reads IsBusy to switch the commands off. False is enough: the
    // rules that check the whole map go off without being run while the document is busy.
    UpdateCommandUI(false);
    const ComputeKind kind = id == ID_CITY_AREAS       ? ComputeKind::CityAreas
                             : id == ID_PLACE_VILLAGES ? ComputeKind::PlaceVillages
                                                       : ComputeKind::VillageAreas;
    // Declared outside the block below because its outcome and its map are read after the progress
    // window is gone.
    CComputeJob job(kind, CopyGameMap(*document->GetMap()));
    {
        // Override cursors form a stack in Qt, so this one needs its restoreOverrideCursor below;
        // a return added in between would leave the busy cursor on.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        CProgressDlg progress(this);
        progress.SetCaptions(QString::fromLatin1(texts.upper), QString::fromLatin1(texts.lower));
        progress.Create();
        QProgressBar* upper = progress.UpperBar();
        QProgressBar* lower = progress.LowerBar();
        upper->setRange(0, id == ID_CITY_AREAS ? 40 : 100);
        lower->setRange(0, 100);
        upper->setValue(0);
        lower->setValue(0);
        // The job outlives the window, and the lambda holds plain pointers to the bars. The
        // context object ends the connection together with the window.
        connect(&job, &CComputeJob::progress, &progress, [=](int first, int second) {
            // Village areas report a single figure, and it goes to the lower bar.
            if (kind == ComputeKind::VillageAreas) {
                lower->setValue(first);
                return;
            }
            // The counts wrap to stay inside the bars: for city areas a first value of 57 shows as
            // 57 % 40 = 17, and 40 starts again at 0.
            upper->setValue(first % (kind == ComputeKind::CityAreas ? 40 : 100));
            lower->setValue(second % 100);
        });
        RunJob(job, progress);
        // The wrapping above lets the lower bar reach 99 at most, so it is filled here, whatever
        // the outcome was.
        lower->setValue(100);
        QApplication::restoreOverrideCursor();
    }
    // Must come before the closing UpdateCommandUI(true), which would otherwise still find the
    // document busy and leave the commands off.
    document->SetBusy(false);
    // Whatever the run wrote, all of it or a part, is one step.
    const QString stepName = id == ID_CITY_AREAS       ? QStringLiteral("Calculate City Areas")
                             : id == ID_PLACE_VILLAGES ? QStringLiteral("Place Villages")
                                                       : QStringLiteral("Calculate Village Areas");

    // Asked first, so a cancelled run is dropped even if the job also has a result.
    if (job.Cancelled()) {
        // The worker's copy goes; the document's map was never touched.
        statusBar()->showMessage(QStringLiteral("Calculation cancelled: the map is unchanged"),
                                 8000);
    } else if (job.Result()) {
        // The new map goes in before CommitStep, so the step covers the change.
        document->ApplyComputedMap(job.TakeMap());
        document->CommitStep(stepName);
        MessageBox(QString::fromLatin1(texts.success), QString::fromLatin1(texts.successCaption));
    } else {
        // The computation may have written part of its result: what is shown
        // must be what the map holds, as when it ran on the map itself.
        std::unique_ptr<CGameMap> partial = job.TakeMap();
        // A copy left by a lack of memory is thrown away, and one with the old fingerprint is not
        // applied, so a run that failed before writing anything adds no step.
        if (partial && !job.OutOfMemory() && MapStateFingerprint(*partial) != before) {
            document->ApplyComputedMap(std::move(partial));
            document->CommitStep(stepName);
        }
        MessageBox(QString::fromLocal8Bit(job.Error() ? job.Error() : ""),
                   QString::fromLatin1(texts.errorCaption));
    }
    UpdateStatusBar();
    // The rules that were switched off for the run come back at once.
    UpdateCommandUI(true);
    // The zero timer puts the close off until control is back in the event loop, after this
    // function has unwound. The flag is cleared first so that one request closes once.
    if (closeAfterRun) {
        closeAfterRun = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// ---- Goto and Properties ----------------------------------------------------------

void CMainFrame::Goto(int type) {
    if (!Allowed(type == 0 ? ID_GOTO_CITY : ID_GOTO_VILLAGE))
        return;
    CGotoDlg dialog(this);
    dialog.SetObjectType(type);
    if (dialog.DoModal() != kIdOk)
        return;
    CGameMap* map = document->GetMap();
    const int n = dialog.Number();
    int x = 0;
    int y = 0;
    // The dialog is asked again because its type may differ from the one it was opened with.
    if (dialog.ObjectType() == 1) {
        if (!map->GetVillagePos(n, &x, &y)) {
            MessageBox(QStringLiteral("Invalid village number"));
            return;
        }
    } else if (!map->GetCityPos(n, &x, &y)) {
        MessageBox(QStringLiteral("Invalid city number"));
        return;
    }
    map->SelectObject(x, y);
    document->SetEditMode(kModeSelectOwner);
    // Turns map coordinates, whose y grows upwards, into a column and row from the top-left
    // corner: with left -10 and top 20, the cell (-3, 15) gives column 7, row 5.
    document->CenterViewOn(x - map->left, map->top - y);
    document->UpdateAllViews(nullptr, kHintGoto);
    UpdateStatusBar();
}

void CMainFrame::OnProperties() {
    if (!Allowed(ID_PROPERTIES))
        return;
    CGameMap* map = document->GetMap();
    CChangeMapDlg dialog(this);
    dialog.SetName(QString::fromStdString(map->name));
    dialog.SetNumbers(PropertiesOf(*map));
    if (dialog.DoModal() == kIdCancel)
        return;
    const PropertiesNumbers& change = dialog.Numbers();
    // Checked before anything is written, so a refusal leaves the old name in place as well.
    const std::string refusal = CheckPropertiesChange(*map, change);
    if (!refusal.empty()) {
        MessageBox(QString::fromStdString(refusal));
        return;
    }
    const std::string name = dialog.Name().toStdString();
    // A map without a name gets one even when the text is equal, because hasName has to become
    // true.
    if (name != map->name || !map->hasName) {
        map->name = name;
        map->hasName = true;
        document->SetModifiedFlag(true);
    }
    if (PropertiesResizes(*map, change)) {
        const int left = dialog.AddLeft();
        const int top = dialog.AddTop();
        // With 3 columns added west and 2 rows north, a resize that succeeds commits the shift 3,
        // 2; if Resize returns 0, the shift is 0, 0.
        const bool resized = map->Resize(dialog.Cities(), dialog.Villages(), left, dialog.AddRight(),
                                         top, dialog.AddBottom()) != 0;
        document->SetModifiedFlag(true);
        // The kept cells moved by the columns and rows added west and north.
        document->CommitStep(QStringLiteral("Change Map Properties"), resized ? left : 0,
                             resized ? top : 0);
        document->UpdateAllViews(nullptr, kHintReinit);
    } else {
        document->CommitStep(QStringLiteral("Change Map Properties"));
    }
}
