// qvn2map export: the picture export with the Export dialog's choices.
#ifdef QVN2_HAVE_RENDER

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include "cli/CliCommands.h"
#include "cli/ExitStatus.h"
#include "cli/MapEdits.h"
#include "compute/CommandRules.h"
#include "model/EditorRules.h"
#include "model/GameMap.h"
#include "model/Messages.h"
#include "render/Export.h"
#include "render/TileSet.h"

namespace {

// The caption needs the application's fonts, so the tool makes one GUI
// application, on the offscreen platform unless the user chose another.
// Qt's own diagnostics would mix with the message lines on standard error.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        abort();
    }
}

void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    qInstallMessageHandler(DropQtMessages);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "qvn2map";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

}  // namespace

int RunExport(CliContext& c, CGameMap& map, const std::string& pngPath, const ExportChoices& choices) {
    if (!CommandAllowed(MapCommand::Export, &map)) {
        c.err << "not available for this map\n";
        return kCliFailed;
    }
    // The dialog's fields: the scale, then the file name.
    if (!kExportScaleField.Holds(choices.scale)) {
        ShowMessage(FieldRangeMessage(kExportScaleField));
        return kCliFailed;
    }
    EnsureGuiApplication();
    CTileSet tiles;
    tiles.SetTileset(choices.tileset);
    if (choices.political) map.ColourCities();
    RenderDocument doc;
    doc.map = &map;
    doc.tileSet = &tiles;
    doc.politicalView = choices.political ? 1 : 0;
    doc.showLines = choices.lines ? 1 : 0;
    doc.mapPath = choices.mapPath;
    ExportOptions options;
    options.fileName = pngPath.substr(0, kMaxExportFileName);
    options.mini = choices.mini ? 1 : 0;
    options.scale = static_cast<int>(choices.scale);
    options.border = choices.border ? 1 : 0;
    return ExportMapPicture(doc, options) ? kCliOk : kCliFailed;
}

#endif
