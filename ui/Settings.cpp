/*
 * Copies the editor's view and window state between a QSettings store and the live frame and
 * document. The key strings are shared by the restore and save functions, so renaming one abandons
 * the value already stored under it. A missing value falls back to a default, and a window restore
 * gives up early when the geometry is unusable.
 */
#include "ui/Settings.h"

#include <QSettings>
#include <QSplitter>

#include "render/TileSet.h"
#include "ui/Autosave.h"
#include "ui/MainFrame.h"
#include "ui/QVN2EditDoc.h"
#include "ui/QVN2EditView.h"

namespace {
const QString kGeometry = QStringLiteral("Window/Geometry");
const QString kState = QStringLiteral("Window/State");
const QString kOuter = QStringLiteral("Window/OuterPanes");
const QString kInner = QStringLiteral("Window/InnerPanes");
const QString kTileset = QStringLiteral("View/Tileset");
const QString kPolitical = QStringLiteral("View/Political");
const QString kVisor = QStringLiteral("View/Visor");
const QString kLines = QStringLiteral("View/Lines");
const QString kZoom = QStringLiteral("View/Zoom");
const QString kMinutes = QStringLiteral("Autosave/Minutes");
}  // namespace

void RestoreViewSettings(QSettings& settings, CMainFrame& frame, CQVN2EditDoc& document) {
    const int tileset = settings.value(kTileset, 0).toInt();
    // A number outside the known range leaves the present tileset alone.
    if (tileset >= CTileSet::kWinterSet && tileset <= CTileSet::kDesertSet)
        frame.OnTileset(tileset);
    // Only a stored true acts here; false leaves the document's view as it is.
    if (settings.value(kPolitical, false).toBool())
        document.SetPoliticalView();
    document.SetVisor(settings.value(kVisor, true).toBool() ? 1 : 0, 0);
    document.SetLines(settings.value(kLines, false).toBool() ? 1 : 0);
    bool zoomOk = false;
    const int zoomLevel = settings.value(kZoom, 0).toInt(&zoomOk);
    // Zero can mean "nothing stored" because ZoomLevel gives a positive cell size or, for several
    // cells a pixel, a negative count: -4 is four cells a pixel.
    if (zoomOk && zoomLevel != 0 && frame.MapView())
        frame.MapView()->SetZoom(zoomLevel, QPoint(0, 0));
    frame.UpdateCommandUI(false);
}

bool RestoreWindowSettings(QSettings& settings, CMainFrame& frame) {
    const QByteArray geometry = settings.value(kGeometry).toByteArray();
    // Returning here leaves the panes untouched and SetPanesRestored uncalled.
    if (geometry.isEmpty() || !frame.restoreGeometry(geometry))
        return false;
    frame.restoreState(settings.value(kState).toByteArray());
    frame.OuterSplitter()->restoreState(settings.value(kOuter).toByteArray());
    frame.InnerSplitter()->restoreState(settings.value(kInner).toByteArray());
    frame.SetPanesRestored();
    return true;
}

void SaveEditorSettings(QSettings& settings, const CMainFrame& frame,
                        const CQVN2EditDoc& document) {
    settings.setValue(kGeometry, frame.saveGeometry());
    settings.setValue(kState, frame.saveState());
    settings.setValue(kOuter, frame.OuterSplitter()->saveState());
    settings.setValue(kInner, frame.InnerSplitter()->saveState());
    settings.setValue(kTileset, document.GetTileset());
    settings.setValue(kPolitical, document.IsPoliticalView());
    settings.setValue(kVisor, document.GetVisor() != 0);
    settings.setValue(kLines, document.GetLines() != 0);
    if (frame.MapView())
        settings.setValue(kZoom, frame.MapView()->ZoomLevel());
    // Written out so that a user can find and change it.
    settings.setValue(kMinutes, AutosaveMinutes(settings));
    settings.sync();
}

double AutosaveMinutes(QSettings& settings) {
    bool ok = false;
    const double minutes = settings.value(kMinutes, CAutosave::kDefaultMinutes).toDouble(&ok);
    // Text that is no number, zero and negatives give the default; 0.5 stays half a minute.
    return ok && minutes > 0 ? minutes : CAutosave::kDefaultMinutes;
}
