// qvn2shots: pictures of the editor for the README. It starts the real
// editor window, makes a random map with its cities, runs the three
// computations through the Map menu, and grabs the window at three sizes:
//   qvn2shots <output directory>
// Run it under a display (tools/screenshots.sh uses Xvfb) so that the
// desktop style draws the window as a user sees it.
#include <QApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/BenchMaps.h"
#include "ui/MainFrame.h"
#include "ui/MapEditorApp.h"
#include "ui/QVN2EditDoc.h"
#include "ui/QVN2EditView.h"
#include "ui/framework/ScriptedPrompter.h"

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The designer's sequence on a fresh map: every question answered with its
// first button, every report closed.
bool Compute(CMainFrame* frame) {
    for (int id : {ID_CITY_AREAS, ID_PLACE_VILLAGES, ID_VILLAGE_AREAS}) {
        frame->UpdateCommandUI(true);
        if (!frame->Action(id)->isEnabled()) return false;
        frame->Action(id)->trigger();
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qvn2shots <output directory>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.absolutePath());
    QTemporaryDir scratch;
    QSettings settings(scratch.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    CScriptedPrompter prompter;

    struct Shot {
        const char* file;
        int width, height;
        int mapSize;      // index into the benchmark sizes
        bool political;
        bool fit;
    } shots[] = {
        {"editor-small.png", 900, 620, 0, false, false},
        {"editor-medium.png", 1280, 800, 0, true, false},
        {"editor-large.png", 1600, 1000, 0, false, true},
    };
    int failures = 0;
    for (const Shot& shot : shots) {
        CMapEditorApp app(&settings);
        if (!app.InitInstance({}, false)) return 1;
        CMainFrame* frame = app.MainFrame();
        CQVN2EditDoc* doc = app.Document();
        frame->resize(shot.width, shot.height);
        frame->show();
        Settle();
        bench::MapInfo info;
        std::unique_ptr<CGameMap> map =
            shot.mapSize == 0 ? bench::MakeMap(bench::kSizes[0], 1, &info)
                              : bench::MakeFamilyMap(3, bench::kSizes[shot.mapSize], 1, &info);
        map->name = "Sample";
        doc->ReplaceMap(std::move(map));
        doc->ResetEditState();
        doc->InitialUpdateAllViews();
        Settle();
        if (!Compute(frame)) {
            std::fprintf(stderr, "%s: a computation was refused\n", shot.file);
            ++failures;
        }
        if (shot.political) {
            frame->OnPoliticalView();
            frame->OnLines();
        }
        CGameMap* m = doc->GetMap();
        if (m->cityCount > 0) m->SelectObject(m->cities[1].x, m->cities[1].y);
        if (shot.fit) frame->MapView()->ZoomToFit();
        else doc->CenterViewOn(m->cities[1].x - m->left, m->top - m->cities[1].y);
        doc->SetModifiedFlag(false);
        Settle();
        const QString path = out.filePath(QString::fromLatin1(shot.file));
        if (!frame->grab().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
        std::printf("%s\n", qPrintable(path));
        if (&shot == &shots[0]) {
            // The printed page as the preview shows it, fitted to its pane.
            QPrinter printer(QPrinter::HighResolution);
            QPrintPreviewWidget preview(&printer);
            QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                             [frame](QPrinter* p) { frame->MapView()->Print(p); });
            preview.resize(900, 700);
            preview.show();
            preview.fitInView();
            Settle();
            const QString previewPath = out.filePath(QStringLiteral("print-preview.png"));
            if (!preview.grab().save(previewPath)) ++failures;
            std::printf("%s\n", qPrintable(previewPath));
        }
    }
    return failures ? 1 : 0;
}
