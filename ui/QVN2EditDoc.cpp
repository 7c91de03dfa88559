#include "ui/QVN2EditDoc.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <new>

#include "files/MapFile.h"
#include "files/OldFormat.h"
#include "model/GameMap.h"
#include "model/MapLimits.h"
#include "render/TileSet.h"
#include "generate/LandGenerator.h"
#include "ui/MapEditorApp.h"
#include "ui/dialogs/NewMapDlg.h"
#include "ui/framework/Dialog.h"
#include "ui/framework/Prompter.h"

CQVN2EditDoc::CQVN2EditDoc(CMapEditorApp* application)
    : app(application), tileSet(std::make_unique<CTileSet>()) {}

CQVN2EditDoc::~CQVN2EditDoc() = default;

void CQVN2EditDoc::SetModifiedFlag(bool on) {
    if (modified == on)
        return;
    modified = on;
    emit modifiedChanged(on);
}

void CQVN2EditDoc::SetPathName(const QString& path, bool addToRecent) {
    pathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    if (addToRecent && app)
        app->AddToRecentFileList(pathName);
}

void CQVN2EditDoc::SetTitle(const QString& text) {
    title = text;
    emit titleChanged();
}

void CQVN2EditDoc::AddView(IDocView* view) {
    if (std::find(views.begin(), views.end(), view) == views.end())
        views.push_back(view);
}

void CQVN2EditDoc::RemoveView(IDocView* view) {
    views.erase(std::remove(views.begin(), views.end(), view), views.end());
}

void CQVN2EditDoc::UpdateAllViews(IDocView* sender, int hint) {
    // A copy: a view may register or leave while it updates.
    std::vector<IDocView*> all = views;
    for (IDocView* view : all)
        if (view != sender)
            view->OnUpdate(sender, hint);
    emit viewsUpdated(hint);
}

void CQVN2EditDoc::InitialUpdateAllViews() {
    std::vector<IDocView*> all = views;
    for (IDocView* view : all)
        view->OnInitialUpdate();
    emit viewsUpdated(kHintReinit);
}

void CQVN2EditDoc::ReplaceMap(std::unique_ptr<CGameMap> newMap) {
    map = std::move(newMap);
}

// ---- File operations --------------------------------------------------------

int CQVN2EditDoc::OnNewDocument() {
    if (busy)
        return 0;
    // What the framework does first: the document loses its path and its
    // modified flag even when the dialog is cancelled afterwards.
    pathName.clear();
    SetModifiedFlag(false);
    SetTitle(QStringLiteral("Untitled"));

    if (!map) {
        map = std::make_unique<CGameMap>(60, 40, -30, -20, 24, 72, 3, 21, 10);
        map->name = "Untitled";
        map->hasName = true;
    } else {
        CNewMapDlg dialog(QApplication::activeWindow());
        if (dialog.DoModal() != kIdOk)
            return 0;
        const int cities = dialog.Cities();
        const int villages = dialog.Villages();
        const int villPerCity = dialog.VillPerCity();
        const int sizeX = dialog.SizeX();
        const int sizeY = dialog.SizeY();
        const std::string refusal = CheckMapShape(sizeX, sizeY, cities, villages, villPerCity,
                                                  dialog.AreaPerCity(), dialog.AreaPerVill());
        if (!refusal.empty()) {
            MessageBox(QString::fromStdString(refusal));
            return 0;
        }
        // The two area sizes are the game's, whatever the dialog shows.
        auto fresh = std::make_unique<CGameMap>(sizeX, sizeY, -(sizeX / 2), -(sizeY / 2), cities,
                                                villages, villPerCity, 21, 10);
        fresh->name = dialog.Name().toStdString();
        fresh->hasName = true;
        map = std::move(fresh);
        if (dialog.MakeRandom()) {
            // The map keeps whatever land the run produced.
            CLandGenerator generator(*map, nullptr);
            generator.Generate();
        }
        SetModifiedFlag(true);
    }
    imported = 0;
    ResetEditState();
    UpdateAllViews(nullptr, kHintReinit);
    return 1;
}

int CQVN2EditDoc::OnOpenDocument(const QString& path) {
    if (busy)
        return 0;
    std::unique_ptr<CGameMap> opened;
    bool fromOldFormat = false;
    if (app && app->importNext) {
        app->importNext = 0;
        fromOldFormat = true;
        // The old format is five fixed file names in one directory; only the
        // directory of the chosen file matters.
        QString directory = QFileInfo(path).absolutePath();
        if (!directory.endsWith(QLatin1Char('/')))
            directory += QLatin1Char('/');
        opened = ImportOldFormat(directory.toStdString());
    } else {
        opened = LoadFromFile(path.toStdString());
    }
    if (!opened)
        return 0;
    map = std::move(opened);
    imported = fromOldFormat ? 1 : 0;
    ResetEditState();
    UpdateAllViews(nullptr, kHintReinit);
    return 1;
}

int CQVN2EditDoc::OnSaveDocument(const QString& path) {
    if (!map)
        return 0;
    // Running out of memory in the check or the writer keeps the document
    // as it is; the old file stays too.
    int valid = 0;
    try {
        valid = map->CheckValidity(nullptr);
    } catch (const std::bad_alloc&) {
        MessageBox(QStringLiteral("Not enough memory to save map %1.").arg(path));
        return 0;
    }
    if (!valid &&
        Question(QStringLiteral("Map is invalid. \nDo you wish to save invalid map ?"), QString(),
                 MsgButtons::YesNo, MsgIcon::Exclamation) != MsgAnswer::Yes)
        return 0;
    if (!map->SaveToFile(path.toStdString(), valid ? 0 : 1)) {
        MessageBox(QStringLiteral("Error save map"));
        return 0;
    }
    imported = 0;
    SetModifiedFlag(false);
    return 1;
}

QString CQVN2EditDoc::SuggestedSaveName() const {
    if (!pathName.isEmpty())
        return pathName;
    QString base = title.isEmpty() ? QStringLiteral("QVNMap") : title;
    // Characters a file name cannot carry become blanks.
    for (QChar& c : base)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            c = QLatin1Char(' ');
    if (!base.endsWith(QStringLiteral(".qv2"), Qt::CaseInsensitive))
        base += QStringLiteral(".qv2");
    return base;
}

int CQVN2EditDoc::DoSave(const QString& path, bool replace) {
    QString target = path;
    if (imported) {
        // An imported map never goes back over the old data files.
        pathName.clear();
        target.clear();
    }
    if (target.isEmpty()) {
        FilePrompt prompt;
        prompt.title = QStringLiteral("Save As");
        prompt.filters = QStringList{QStringLiteral("QVN Map Files (*.qv2)"),
                                     QStringLiteral("All Files (*.*)")};
        prompt.defaultSuffix = QStringLiteral("qv2");
        prompt.initialName = SuggestedSaveName();
        prompt.overwritePrompt = true;
        target = Prompter().SaveFile(prompt);
        if (target.isEmpty())
            return 0;
        if (QFileInfo(target).suffix().isEmpty())
            target += QStringLiteral(".qv2");
    }
    if (!OnSaveDocument(target))
        return 0;
    if (replace)
        SetPathName(target);
    return 1;
}

int CQVN2EditDoc::DoFileSave() {
    if (busy)
        return 0;
    return DoSave(pathName, true);
}

int CQVN2EditDoc::SaveModified() {
    if (!IsModified())
        return 1;
    const QString name = title.isEmpty() ? QStringLiteral("Untitled") : title;
    switch (Question(QStringLiteral("Save changes to %1?").arg(name), QString(),
                     MsgButtons::YesNoCancel, MsgIcon::Exclamation)) {
    case MsgAnswer::Yes:
        return DoFileSave();
    case MsgAnswer::No:
        return 1;
    default:
        return 0;
    }
}

// ---- Editing ------------------------------------------------------------------

int CQVN2EditDoc::ApplyToolAt(int x, int y) {
    if (!map || busy)
        return 0;
    switch (editMode) {
    case 1: {
        SetModifiedFlag(true);
        const int result = map->SetCellCode(x, y, brushCode);
        if (politicalView)
            map->ColourCities();
        return result;
    }
    case 2:
        if (!map->CanApplyTool(toolKind, x, y))
            return 0;
        SetModifiedFlag(true);
        return map->ApplyTool(toolKind, x, y);
    case 3: {
        if (!map->SelectionIsObject()) {
            MessageBox(QStringLiteral("At first select owner object"));
            return 0;
        }
        SetModifiedFlag(true);
        const int result = map->AssignCell(x, y);
        if (politicalView)
            map->ColourCities();
        return result;
    }
    case 4:
        if (x == map->selectedX && y == map->selectedY)
            return 1;
        if (!map->SelectObject(x, y))
            return 0;
        UpdateAllViews(nullptr, kHintRedraw);
        return 1;
    default:
        return 0;
    }
}

void CQVN2EditDoc::ResetEditState() {
    brushCode = 3;
    editMode = 4;
    toolKind = 0;
    viewOriginCol = 0;
    viewOriginRow = 0;
    if (politicalView && map)
        map->ColourCities();
}

int CQVN2EditDoc::CenterViewOn(int col, int row) {
    if (!map || col < 0 || col >= map->columns || row < 0 || row >= map->rows)
        return 0;
    int c = col - viewCols / 2;
    int r = row - viewRows / 2;
    if (c + viewCols >= map->columns)
        c = map->columns - viewCols;
    if (r + viewRows >= map->rows)
        r = map->rows - viewRows;
    viewOriginCol = std::max(c, 0);
    viewOriginRow = std::max(r, 0);
    UpdateAllViews(nullptr, kHintRedraw);
    return 1;
}

int CQVN2EditDoc::GetTileset() const { return tileSet->GetTileset(); }

int CQVN2EditDoc::SetTileset(int n) { return tileSet->SetTileset(n); }

void CQVN2EditDoc::SetPoliticalView() {
    politicalView = 1;
    if (map) {
        map->ColourCities();
        UpdateAllViews(nullptr, kHintReinit);
    }
}

void CQVN2EditDoc::SetPhysicalView() {
    politicalView = 0;
    if (map)
        UpdateAllViews(nullptr, kHintReinit);
}

int CQVN2EditDoc::SetVisor(int on, int redraw) {
    showVisor = on;
    if (map && redraw)
        UpdateAllViews(nullptr, kHintRedraw);
    return 1;
}

int CQVN2EditDoc::SetLines(int on) {
    showLines = on;
    if (map)
        UpdateAllViews(nullptr, kHintRedraw);
    return 1;
}
