/*
 * Starts the editor, runs its file commands and ends it again. InitInstance builds the document
 * first, then the main window and the autosave that work on it, and then fills the document from a
 * recovery copy, the command line or a new map, in that order. New and Open follow one path:
 * refuse while the document is busy, let the user save changes, have the document make or load the
 * map, then refresh the views. A path set on the document comes back through its fileNamed signal
 * and lands in the recent file list.
 */
#include "ui/MapEditorApp.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>

#include "files/MapFile.h"
#include "generate/Random.h"
#include "model/EditorRules.h"
#include "model/GameMap.h"
#include "ui/Autosave.h"
#include "ui/Settings.h"
#include "ui/dialogs/RecoveryDlg.h"
#include "ui/MainFrame.h"
#include "ui/QVN2EditDoc.h"
#include "ui/RenderBridge.h"
#include "ui/dialogs/ExportDlg.h"
#include "ui/framework/Dialog.h"
#include "ui/framework/Prompter.h"
#include "ui/framework/RecentFileList.h"

// ownSettings is declared before settings in the class, so it is built first and can stand in when
// no settings are given. The document, the window and the autosave stay null until InitInstance.
CMapEditorApp::CMapEditorApp(QSettings* given, const QString& recovery)
    : ownSettings(given ? nullptr
                        : std::make_unique<QSettings>(QString::fromLatin1(kSettingsName),
                                                      QString::fromLatin1(kSettingsName))),
      settings(given ? given : ownSettings.get()),
      recoveryDir(recovery.isEmpty()
                      ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                            QStringLiteral("/recovery")
                      : recovery),
      recentFiles(std::make_unique<CRecentFileList>(settings)) {}

// The autosave holds a pointer to the document, so it goes first. Left to the members' own reverse
// order it would outlive the document, since it is declared ahead of it.
CMapEditorApp::~CMapEditorApp() {
    // The frame's views talk to the document while they go.
    autosave.reset();
    mainFrame.reset();
    document.reset();
}

bool CMapEditorApp::InitInstance(const QStringList& arguments, bool show) {
    // The icon lives in the editor's library; make sure its resources are in.
    Q_INIT_RESOURCE(qvn2edit);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/qvn2edit/qvn2edit.png")));

    SeedRandom(static_cast<double>(StartupSeedNow()));

    document = std::make_unique<CQVN2EditDoc>();
    // Connected before any map is opened, so that a file from the command line reaches the recent
    // list too.
    connect(document.get(), &CQVN2EditDoc::fileNamed, this, &CMapEditorApp::AddToRecentFileList);
    mainFrame = std::make_unique<CMainFrame>(this, document.get());
    connect(this, &CMapEditorApp::recentFilesChanged, mainFrame.get(), &CMainFrame::RebuildRecentFiles);
    RestoreViewSettings(*settings, *mainFrame, *document);
    const bool placed = RestoreWindowSettings(*settings, *mainFrame);
    autosave = std::make_unique<CAutosave>(document.get(), recoveryDir);
    autosave->SetInterval(static_cast<int>(AutosaveMinutes(*settings) * 60000));
    // Needs the autosave, which takes over a restored copy, and the window, which is the parent of
    // the recovery dialog. A recovered map wins over a file named on the command line.
    const bool recovered = OfferRecovery();

    // The first argument that is not an option names a map to open.
    QString file;
    for (const QString& argument : arguments)
        if (!argument.startsWith(QLatin1Char('-'))) {
            file = argument;
            break;
        }
    bool opened = recovered;
    if (!opened && !file.isEmpty())
        opened = OpenDocumentFile(file) != 0;
    // Without a map the editor has nothing to show: a file that cannot be
    // read leaves the default map (its reader has said why).
    if (!opened && !OnFileNew())
        return false;

    // A restored placement is shown as it is; only a window without one is maximised. With show
    // false the window is made but not shown here.
    if (show && placed) {
        mainFrame->show();
        mainFrame->raise();
    } else if (show) {
        // Without a window manager "maximised" means nothing: fill the screen.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            mainFrame->setGeometry(screen->availableGeometry());
        mainFrame->showMaximized();
        mainFrame->raise();
    }
    return true;
}

int CMapEditorApp::OnFileNew() {
    if (!document || document->IsBusy())
        return 0;
    // Asked first, because OnNewDocument drops the path and the modified flag at once, and the
    // question and the save depend on them.
    if (!document->SaveModified())
        return 0;
    if (!document->OnNewDocument())
        return 0;
    document->InitialUpdateAllViews();
    return 1;
}

int CMapEditorApp::OpenDocumentFile(const QString& path, OpenAs as) {
    if (!document || document->IsBusy())
        return 0;
    if (!document->SaveModified())
        return 0;
    const int result = document->OnOpenDocument(path, as);
    if (!result)
        return 0;
    // Only a file that was read gives its name to the document. This also emits fileNamed, which
    // puts the path in the recent list.
    document->SetPathName(path);
    // Answering No to the save question leaves the flag set, and the history was reset with it.
    // This clears the flag and marks the map just read as the clean state.
    document->SetModifiedFlag(false);
    document->InitialUpdateAllViews();
    return 1;
}

void CMapEditorApp::OnFileOpen() {
    if (!document || document->IsBusy())
        return;
    FilePrompt prompt;
    prompt.title = QStringLiteral("Open");
    prompt.filters = QStringList{QStringLiteral("QVN Map Files (*.qv2)"),
                                 QStringLiteral("All Files (*.*)")};
    prompt.mustExist = true;
    const QString path = Prompter().OpenFile(prompt);
    if (path.isEmpty())
        return;
    OpenDocumentFile(path);
}

void CMapEditorApp::OnFileImport() {
    if (!document || document->IsBusy())
        return;
    FilePrompt prompt;
    prompt.title = QStringLiteral("Import an old format map");
    prompt.filters = QStringList{QStringLiteral("QVN Map Files old format (geo.dta)"),
                                 QStringLiteral("All Files (*.*)")};
    prompt.mustExist = true;
    const QString path = Prompter().OpenFile(prompt);
    if (path.isEmpty())
        return;
    // The path is set as for a map file, so the data file has just gone into the recent list. The
    // document remembers the import and asks for a new name at the first save.
    if (OpenDocumentFile(path, OpenAs::OldFormat)) {
        // The old data file must not stay in the list as if it were a map.
        recentFiles->Remove(0);
        emit recentFilesChanged();
    }
}

void CMapEditorApp::OnFileExport() {
    if (!document || document->IsBusy() || !document->GetMap())
        return;
    CQVN2EditDoc* doc = document.get();
    CExportDlg dialog(
        [doc] {
            RenderDocument described = DescribeDocument(doc);
            described.mapPath = doc->GetPathName().toLocal8Bit().toStdString();
            return described;
        },
        mainFrame.get());
    dialog.DoModal();
}

// Made on first use and then kept, so that what Print Setup changes is still there for later
// calls.
QPrinter& CMapEditorApp::Printer() {
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

void CMapEditorApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(&Printer(), mainFrame.get());
    dialog.exec();
}

namespace {
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(QWidget* parent)
        : CDialog(parent, QStringLiteral("About QVN2Map"), 217, 55) {
        QLabel* icon = AddPicture(0, 11, 17, 20, 20);
        icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
        AddStatic(0, QStringLiteral("Quivarne Map Editor. Version"), 40, 10, 100, 8);
        QLineEdit* version = AddEdit(1000, 142, 8, 20, 12, kEditReadOnly);
        version->setText(QStringLiteral("%1.%2")
                             .arg(CMapEditorApp::kVersionMajor, 1)
                             .arg(CMapEditorApp::kVersionMinor, 2));
        AddStatic(0, QStringLiteral("Use zlib, libpng."), 40, 25, 119, 8);
        AddButton(kIdOk, QStringLiteral("OK"), 178, 7, 32, 14, true);
    }
};
}  // namespace

void CMapEditorApp::OnAppAbout() {
    CAboutDlg dialog(mainFrame.get());
    dialog.DoModal();
}

void CMapEditorApp::OnOpenRecentFile(int index) {
    if (index < 0 || index >= recentFiles->Count())
        return;
    const QString path = recentFiles->Entry(index);
    // An entry stays when its file exists but was not opened, for instance because the user
    // cancelled the save question.
    if (!OpenDocumentFile(path) && !QFileInfo::exists(path)) {
        // A file that has gone leaves the list.
        recentFiles->Remove(index);
        emit recentFilesChanged();
    }
}

// Goes through the copies until one leads to an open map and returns true then; the copies after
// it are left untouched. False means that start-up must still find a map.
bool CMapEditorApp::OfferRecovery() {
    for (const CAutosave::LeftBehind& copy : CAutosave::Find(recoveryDir)) {
        const QFileInfo saved(copy.mapPath);
        // A map saved after its copy was written holds the newer work.
        if (!copy.mapPath.isEmpty() && saved.exists() &&
            saved.lastModified() >= copy.written) {
            // A copy written at 10:00 goes when its map was saved at 10:05, and also at 10:00
            // exactly. A copy without a map path is not dropped here.
            CAutosave::Discard(copy.info);
            continue;
        }
        const QString title = copy.title.isEmpty() ? QString::fromLatin1(kUntitledName) : copy.title;
        CRecoveryDlg dialog(mainFrame.get(), title,
                            QLocale().toString(copy.written.toLocalTime(), QLocale::ShortFormat),
                            saved.exists() ? copy.mapPath : QString());
        dialog.DoModal();
        switch (dialog.Result()) {
        case CRecoveryDlg::kRestore: {
            // Modified first, so that undo never calls the restored map clean.
            document->SetModifiedFlag(true);
            // Reads the copy but leaves the document's path alone, so the copy's own location does
            // not become the place to save to.
            if (!document->OnOpenDocument(copy.copy)) {
                document->SetModifiedFlag(false);
                continue;  // its reader has said why; the copy stays
            }
            if (copy.mapPath.isEmpty()) {
                document->SetTitle(title);
            } else {
                // Save then goes to the map's own file, and false keeps it out of the recent list.
                // SetPathName also sets the title from the file name, which is why the copy's
                // title is put back further down.
                document->SetPathName(copy.mapPath, false);
            }
            document->InitialUpdateAllViews();
            if (!copy.title.isEmpty())
                document->SetTitle(copy.title);
            // Kept until this editor has written its own copy.
            autosave->Adopt(copy.info);
            return true;
        }
        case CRecoveryDlg::kOpenSaved:
            CAutosave::Discard(copy.info);
            if (OpenDocumentFile(copy.mapPath))
                return true;
            continue;
        case CRecoveryDlg::kDiscard:
            CAutosave::Discard(copy.info);
            continue;
        case CRecoveryDlg::kLater:
            continue;
        }
    }
    return false;
}

void CMapEditorApp::OnCleanClose() {
    if (mainFrame && document)
        SaveEditorSettings(*settings, *mainFrame, *document);
    if (autosave)
        autosave->Remove();
}

void CMapEditorApp::AddToRecentFileList(const QString& path) {
    recentFiles->Add(path);
    emit recentFilesChanged();
}
