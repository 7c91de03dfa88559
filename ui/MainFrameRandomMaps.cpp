// The Map menu's Place Cities and the New Map dialog's complete map, which
// runs every step of a finished map under one progress window.
#include <QApplication>
#include <QEventLoop>
#include <QProgressBar>
#include <QStatusBar>

#include <string>

#include "generate/CompleteMap.h"
#include "generate/PlaceCities.h"
#include "model/GameMap.h"
#include "ui/ComputeWorker.h"
#include "ui/MainFrame.h"
#include "ui/QVN2EditDoc.h"
#include "ui/dialogs/ProgressDlg.h"
#include "ui/dialogs/ReportDlg.h"
#include "ui/framework/Prompter.h"
#include "ui/framework/WaitCursor.h"

namespace {

// Each step shows the captions and the bars' ranges of the command it
// stands for.
struct StepTexts {
    const char* upper;
    const char* lower;
    int upperRange;
};

StepTexts TextsOf(int step) {
    switch (step) {
    case kCompleteLand:
        return {"Land in one piece", "", 100};
    case kCompleteCities:
        return {"Place Cities", "", 100};
    case kCompleteCityAreas:
        return {"Retries", "Percentes of allocated space", 40};
    case kCompleteVillages:
        return {"Cities", "Percentes in city area", 100};
    case kCompleteVillageAreas:
        return {"", "Percentes complete", 100};
    default:
        return {"Check Map Validity", "", 100};
    }
}

}  // namespace

void CMainFrame::OnPlaceCities() {
    if (!Allowed(ID_PLACE_CITIES))
        return;
    CGameMap* map = document->GetMap();
    std::string message;
    int ok = 0;
    {
        CWaitCursor wait;
        ok = PlaceCities(*map, &message);
    }
    if (!ok) {
        MessageBox(QString::fromStdString(message));
        return;
    }
    document->SetModifiedFlag(true);
    if (document->IsPoliticalView())
        map->ColourCities();
    document->CommitStep(QStringLiteral("Place Cities"));
    document->UpdateAllViews(nullptr, kHintReinit);
    MessageBox(QString::fromLatin1(kCitiesPlaced));
}

int CMainFrame::MakeCompleteMap(CGameMap& map) {
    // The map is not the document's yet; the open one stays shown and must
    // not change meanwhile. The steps run on a worker over a copy.
    document->SetBusy(true);
    UpdateCommandUI(false);
    CComputeJob job(ComputeKind::CompleteMap, CopyGameMap(map));
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        CProgressDlg progress(this);
        progress.Create();
        QProgressBar* upper = progress.UpperBar();
        QProgressBar* lower = progress.LowerBar();
        int step = kCompleteLand;
        auto show = [&, upper, lower](int which) {
            step = which;
            const StepTexts t = TextsOf(which);
            progress.SetCaptions(QString::fromLatin1(t.upper), QString::fromLatin1(t.lower));
            upper->setRange(0, t.upperRange);
            lower->setRange(0, 100);
            upper->setValue(0);
            lower->setValue(0);
        };
        show(kCompleteLand);
        connect(&job, &CComputeJob::stepChanged, &progress, show);
        connect(&job, &CComputeJob::progress, &progress, [&step, upper, lower](int first, int second) {
            if (step == kCompleteVillageAreas) {
                lower->setValue(first % 101);
                return;
            }
            upper->setValue(first % (upper->maximum() + 1));
            lower->setValue(second % 100);
        });
        RunJob(job, progress);
        QApplication::restoreOverrideCursor();
    }
    document->SetBusy(false);
    UpdateCommandUI(true);
    if (job.Cancelled()) {
        statusBar()->showMessage(QStringLiteral("Calculation cancelled: the map is unchanged"), 8000);
        return 0;
    }
    // What the steps made, all or up to the failing one, is the new map.
    std::unique_ptr<CGameMap> made = job.TakeMap();
    if (made && !job.OutOfMemory()) map = std::move(*made);
    if (job.Result())
        return 1;
    if (job.FailedStep() == kCompleteCheck) {
        CMapCheckDlg dialog(this);
        dialog.SetText(job.Report());
        dialog.DoModal();
    } else {
        MessageBox(QString::fromLocal8Bit(job.Error()));
    }
    return 0;
}
