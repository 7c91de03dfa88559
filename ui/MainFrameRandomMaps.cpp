// The Map menu's Place Cities and the New Map dialog's complete map, which
// runs every step of a finished map under one progress window.
#include <QApplication>
#include <QProgressBar>

#include <string>

#include "generate/CompleteMap.h"
#include "generate/PlaceCities.h"
#include "model/GameMap.h"
#include "ui/MainFrame.h"
#include "ui/QVN2EditDoc.h"
#include "ui/dialogs/ProgressDlg.h"
#include "ui/dialogs/ReportDlg.h"
#include "ui/framework/Prompter.h"
#include "ui/framework/WaitCursor.h"

namespace {

struct CompleteProgress {
    CProgressDlg* window;
    ProgressBars* bars;
};

// Each step shows the captions and bars of the command it stands for.
void OnCompleteStep(void* data, int step) {
    auto* p = static_cast<CompleteProgress*>(data);
    const char* upper = "";
    const char* lower = "";
    int upperRange = 100;
    switch (step) {
        case kCompleteLand: upper = "Land in one piece"; break;
        case kCompleteCities: upper = "Place Cities"; break;
        case kCompleteCityAreas:
            upper = "Retries";
            lower = "Percentes of allocated space";
            upperRange = 40;
            break;
        case kCompleteVillages:
            upper = "Cities";
            lower = "Percentes in city area";
            break;
        case kCompleteVillageAreas: lower = "Percentes complete"; break;
        case kCompleteCheck: upper = "Check Map Validity"; break;
    }
    p->window->SetCaptions(QString::fromLatin1(upper), QString::fromLatin1(lower));
    *p->bars = ProgressBars{p->bars->upper, p->bars->lower};
    p->bars->upper->setRange(0, upperRange);
    p->bars->upper->setValue(0);
    p->bars->lower->setRange(0, 100);
    p->bars->lower->setValue(0);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void OnCompleteCityAreasPhase(void* data, int which) {
    auto* p = static_cast<CompleteProgress*>(data);
    // The polish passes report every 64th call, as in the command; a phase
    // without captions of its own keeps the ones shown.
    if (which != kPhaseImprove && which != kPhaseRemoveIsolated)
        return;
    p->bars->skipMask = 63;
    p->window->SetCaptions(
        QString::fromLatin1(which == kPhaseImprove ? kImproveCaptionUpper : kRemoveIsolatedCaptionUpper),
        QString::fromLatin1(kSwapsCaptionLower));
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
    document->UpdateAllViews(nullptr, kHintReinit);
    MessageBox(QString::fromLatin1(kCitiesPlaced));
}

int CMainFrame::MakeCompleteMap(CGameMap& map) {
    // The map is not the document's yet; the open one stays shown and must
    // not change meanwhile.
    document->SetBusy(true);
    UpdateCommandUI(false);
    std::string message;
    std::string report;
    int failed = 0;
    int ok = 0;
    {
        CWaitCursor wait;
        CProgressDlg progress(this);
        progress.Create();
        ProgressBars bars;
        bars.upper = progress.UpperBar();
        bars.lower = progress.LowerBar();
        CompleteProgress steps{&progress, &bars};
        CompleteMapCallbacks callbacks;
        callbacks.step = OnCompleteStep;
        callbacks.stepData = &steps;
        callbacks.cityAreas = CityAreasProgress;
        callbacks.cityAreasData = &bars;
        callbacks.cityAreasPhase = OnCompleteCityAreasPhase;
        callbacks.cityAreasPhaseData = &steps;
        callbacks.villages = VillagePlacementProgress;
        callbacks.villagesData = &bars;
        callbacks.villageAreas = VillageAreasProgress;
        callbacks.villageAreasData = bars.lower;
        ok = CompleteMap(map, callbacks, &message, &failed, &report);
    }
    document->SetBusy(false);
    UpdateCommandUI(true);
    if (ok)
        return 1;
    if (failed == kCompleteCheck) {
        CMapCheckDlg dialog(this);
        dialog.SetText(report);
        dialog.DoModal();
    } else {
        MessageBox(QString::fromLocal8Bit(message.c_str()));
    }
    return 0;
}
