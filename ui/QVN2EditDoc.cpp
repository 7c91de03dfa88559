/*
 * Holds the open map and carries changes from files, tools, computations and undo to the history
 * and the views. Tools change the map in place and close with CommitStep, which lets the history
 * record what differs; New and Open build a map aside, swap it in and start the history afresh.
 * ResetHistory passes on whether the map is unmodified, so the flag has to be right before it
 * runs. Undo and redo refuse while a computation runs or a step is open.
 */
#include "ui/QVN2EditDoc.h"

#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <new>

#include "compute/Validity.h"
#include "files/MapFile.h"
#include "files/OldFormat.h"
#include "model/GameMap.h"
#include "model/MapHistory.h"
#include "model/EditorRules.h"
#include "render/TileSet.h"
#include "generate/CompleteMap.h"
#include "generate/LandGenerator.h"
#include "ui/dialogs/NewMapDlg.h"
#include "ui/framework/Dialog.h"
#include "ui/framework/Prompter.h"

// The map stays null until one is made, opened or handed in, so methods that can run earlier check
// for it.
CQVN2EditDoc::CQVN2EditDoc()
    : tileSet(std::make_unique<CTileSet>()),
      history(std::make_unique<CMapHistory>()) {}

CQVN2EditDoc::~CQVN2EditDoc() = default;

void CQVN2EditDoc::SetModifiedFlag(bool on) {
    // A map marked unmodified equals its file: undo comes back to "clean"
    // at this step.
    if (!on)
        history->MarkClean();
    // Tested only after MarkClean: a flag that is already off must still move the clean mark to
    // the present step. The signal is kept for real changes.
    if (modified == on)
        return;
    modified = on;
    emit modifiedChanged(on);
}

void CQVN2EditDoc::SetPathName(const QString& path, bool addToRecent) {
    pathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    if (addToRecent)
        emit fileNamed(pathName);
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

// Steps of the former map are dropped. The modified flag is taken as it stands and no view is
// told, so the caller sets the flag before and updates the views after.
void CQVN2EditDoc::ReplaceMap(std::unique_ptr<CGameMap> newMap) {
    map = std::move(newMap);
    ResetHistory();
}

// An open stroke is forgotten along with the former steps. An unmodified map makes its first state
// the clean one; a modified map starts without that mark.
void CQVN2EditDoc::ResetHistory() {
    stepDepth = 0;
    if (map)
        history->Reset(*map, !modified);
    emit historyChanged();
}

void CQVN2EditDoc::EndStep(const QString& name, int shiftColumns, int shiftRows) {
    // Only the outermost end records. A stroke goes from 0 to 1 at BeginStep; each CommitStep
    // inside goes to 2, back to 1 and returns here; the stroke's own EndStep reaches 0 and
    // commits.
    if (stepDepth > 0 && --stepDepth > 0)
        return;
    if (!map || !history->Commit(*map, name.toStdString(), shiftColumns, shiftRows))
        return;
    SetModifiedFlag(true);
    emit historyChanged();
}

// Outside a stroke the depth goes 0, 1, 0 and the step is recorded at once. Inside one this is
// only a nested pair, and the name given here is not used.
void CQVN2EditDoc::CommitStep(const QString& name, int shiftColumns, int shiftRows) {
    BeginStep();
    EndStep(name, shiftColumns, shiftRows);
}

// Refused in the middle of a stroke, whose changes are not yet a step.
int CQVN2EditDoc::Undo() {
    if (!map || busy || stepDepth > 0 || !history->CanUndo())
        return 0;
    const std::string oldName = map->name;
    return AfterHistoryMove(history->Undo(*map), oldName);
}

int CQVN2EditDoc::Redo() {
    if (!map || busy || stepDepth > 0 || !history->CanRedo())
        return 0;
    const std::string oldName = map->name;
    return AfterHistoryMove(history->Redo(*map), oldName);
}

int CQVN2EditDoc::AfterHistoryMove(int outcome, const std::string& oldName) {
    if (outcome == CMapHistory::kNothing)
        return 0;
    // Undoing back to the saved step turns the flag off again, and undoing past it turns it on.
    SetModifiedFlag(!history->IsClean());
    if (politicalView)
        map->ColourCities();
    // The title follows only a name that this move changed, so a title taken from the file name
    // survives other steps.
    if (map->name != oldName && map->hasName && !map->name.empty())
        SetTitle(QString::fromStdString(map->name));
    emit historyChanged();
    // 2 tells the caller that the size changed as well. The views are not updated here.
    return outcome == CMapHistory::kDoneNewGeometry ? 2 : 1;
}

// A null result changes nothing. The view origin is not touched, so the map stays where the user
// was looking.
void CQVN2EditDoc::ApplyComputedMap(std::unique_ptr<CGameMap> result) {
    if (!result)
        return;
    // What the user had selected, by kind and number.
    int selectedCity = 0;
    int selectedVillage = 0;
    if (map && map->SelectionIsObject()) {
        if (map->IsCity(map->selectedX, map->selectedY))
            selectedCity = map->FindCityAt(map->selectedX, map->selectedY);
        else
            selectedVillage = map->FindVillageAt(map->selectedX, map->selectedY);
    }
    const int sx = result->selectedX;
    const int sy = result->selectedY;
    // With city 5 selected before, the selection survives only if the result's selected cell is
    // also city 5; city 6 or village 5 clears it. 0 means that nothing of that kind was selected,
    // so without an earlier selection the result's own is cleared too.
    const bool same = (selectedCity && result->IsCity(sx, sy) &&
                       result->FindCityAt(sx, sy) == selectedCity) ||
                      (selectedVillage && result->IsVillage(sx, sy) &&
                       result->FindVillageAt(sx, sy) == selectedVillage);
    if (!same)
        result->ClearSelection();
    map = std::move(result);
    SetModifiedFlag(true);
    if (politicalView)
        map->ColourCities();
    UpdateAllViews(nullptr, kHintMapChanged);
}

// ---- File operations --------------------------------------------------------

namespace {
// Without a maker (a document on its own) the map is made plainly.
void MakeCompleteMap(const std::function<void(CGameMap&)>& maker, CGameMap& fresh) {
    if (maker) {
        maker(fresh);
        return;
    }
    std::string message;
    if (!CompleteMap(fresh, CompleteMapCallbacks{}, &message, nullptr, nullptr))
        MessageBox(QString::fromLocal8Bit(message.c_str()));
}
}  // namespace

int CQVN2EditDoc::OnNewDocument() {
    if (busy)
        return 0;
    // What the framework does first: the document loses its path and its
    // modified flag even when the dialog is cancelled afterwards.
    pathName.clear();
    SetModifiedFlag(false);
    SetTitle(QString::fromLatin1(kUntitledName));

    // The very first call makes the startup map without a dialog, and that map stays unmodified.
    // Later calls ask for the numbers and the name.
    if (!map) {
        map = MakeStartupMap();
    } else {
        CNewMapDlg dialog(QApplication::activeWindow());
        if (dialog.DoModal() != kIdOk)
            return 0;
        // The dialog has checked the numbers; it stays open until they fit.
        if (!dialog.CheckNumbers().isEmpty())
            return 0;
        auto fresh = MakeNewMap(dialog.Numbers(), dialog.Name().toStdString());
        if (dialog.CompleteMap()) {
            // Made before it replaces the open map, which the windows keep
            // showing meanwhile; a failed step leaves what the steps before
            // it made, and its message has been shown.
            MakeCompleteMap(completeMap, *fresh);
        } else if (dialog.MakeRandom()) {
            // The map keeps whatever land the run produced.
            CLandGenerator generator(*fresh, nullptr, dialog.LandInOnePiece());
            generator.Generate();
        }
        map = std::move(fresh);
        // A map made from the dialog is in no file yet. The flag is set before ResetHistory, which
        // reads it.
        SetModifiedFlag(true);
    }
    imported = 0;
    ResetEditState();
    ResetHistory();
    UpdateAllViews(nullptr, kHintReinit);
    return 1;
}

// Takes over only the map. Path, title and modified flag belong to the caller, and the flag as it
// stands beforehand decides whether the new history starts clean.
int CQVN2EditDoc::OnOpenDocument(const QString& path, OpenAs as) {
    if (busy)
        return 0;
    std::unique_ptr<CGameMap> opened;
    const bool fromOldFormat = as == OpenAs::OldFormat;
    if (fromOldFormat) {
        // The old format is five fixed file names in one directory; only the
        // directory of the chosen file matters.
        QString directory = QFileInfo(path).absolutePath();
        // "/maps/old/geo.dta" gives "/maps/old/"; the root directory already ends in a slash and
        // gets no second one.
        if (!directory.endsWith(QLatin1Char('/')))
            directory += QLatin1Char('/');
        opened = ImportOldFormat(directory.toStdString());
    } else {
        opened = LoadFromFile(path.toStdString());
    }
    // Nothing has been changed so far, so a file that cannot be read leaves the open map and its
    // history as they were.
    if (!opened)
        return 0;
    map = std::move(opened);
    imported = fromOldFormat ? 1 : 0;
    ResetEditState();
    ResetHistory();
    UpdateAllViews(nullptr, kHintReinit);
    return 1;
}

int CQVN2EditDoc::OnSaveDocument(const QString& path) {
    // Not in the middle of a stroke (a key pressed while painting): the file
    // would hold half a step.
    if (!map || stepDepth > 0)
        return 0;
    // Running out of memory in the check or the writer keeps the document
    // as it is; the old file stays too.
    int valid = 0;
    try {
        valid = CheckValidity(*map, nullptr);
    } catch (const std::bad_alloc&) {
        MessageBox(QString::fromStdString(SaveOutOfMemoryMessage(path.toStdString())));
        return 0;
    }
    if (!valid &&
        Question(QStringLiteral("Map is invalid. \nDo you wish to save invalid map ?"), QString(),
                 MsgButtons::YesNo, MsgIcon::Exclamation) != MsgAnswer::Yes)
        return 0;
    const int saved = SaveToFile(*map, path.toStdString(), valid ? 0 : 1);
    // Saving renumbers the cities and villages; that belongs to the last
    // step, so that undoing it still finds the numbers it knew.
    history->Amend(*map);
    emit historyChanged();
    if (!saved) {
        MessageBox(QStringLiteral("Error save map"));
        return 0;
    }
    imported = 0;
    // Marks the amended step as the clean one, so this has to come after Amend.
    SetModifiedFlag(false);
    return 1;
}

QString CQVN2EditDoc::SuggestedSaveName() const {
    if (!pathName.isEmpty())
        return pathName;
    // The title "North/South" gives "North South.qv2"; "Isle.QV2" is kept, since the ending is
    // compared without regard to case.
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
    // Also overrides a path handed in. With pathName cleared the suggestion comes from the title:
    // after importing geo.dta it is "geo.dta.qv2". Cancelling leaves imported set, so the next
    // save asks again.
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
    const QString name = title.isEmpty() ? QString::fromLatin1(kUntitledName) : title;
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

QString PaintStepName(int code) {
    // Cities and villages fall in the land class, so within it the code itself tells them apart. A
    // class that no case names counts as mountain.
    switch (TerrainClass(code)) {
    case kNoLand:
        return QStringLiteral("Paint No Land");
    case kLand:
        return code == kCity      ? QStringLiteral("Place City")
               : code == kVillage ? QStringLiteral("Place Village")
                                  : QStringLiteral("Paint Land");
    case kDesert:
        return QStringLiteral("Paint Desert");
    case kSwamp:
        return QStringLiteral("Paint Swamp");
    case kForest:
        return QStringLiteral("Paint Forest");
    case kSea:
        return QStringLiteral("Paint Sea");
    default:
        return QStringLiteral("Paint Mountain");
    }
}

QString ToolStepName(ToolKind kind) {
    switch (kind) {
    case kToolMountainSingle:
        return QStringLiteral("Place Mountain Single");
    case kToolMountain2x2:
        return QStringLiteral("Place Mountain 2x2");
    case kToolMountain3x2:
        return QStringLiteral("Place Mountain 3x2");
    case kToolMountain2x3:
        return QStringLiteral("Place Mountain 2x3");
    case kToolMountain3x3:
        return QStringLiteral("Place Mountain 3x3");
    case kToolTogglePass:
        return QStringLiteral("Toggle Pass");
    default:
        return QStringLiteral("Edit");
    }
}

int CQVN2EditDoc::ApplyToolAt(int x, int y) {
    // A general text is set on each call and replaced where the reason is known. It stays after a
    // success too, so it counts only after a 0.
    refusal = QStringLiteral("Can't do this");
    if (!map || busy)
        return 0;
    const bool inside = map->IsInside(x, y);
    switch (editMode) {
    case kModePaintTerrain: {
        SetModifiedFlag(true);
        const int result = map->SetCellCode(x, y, brushCode);
        // A stroke recolours once for all the cells of a mouse move.
        if (politicalView && stepDepth == 0)
            map->ColourCities();
        if (!result)
            refusal = inside ? QStringLiteral("Can't do this: the terrain rules refuse it here")
                             : QStringLiteral("Can't do this: the border ring stays No Land");
        CommitStep(PaintStepName(brushCode));
        return result;
    }
    case kModeMountains: {
        // Asked first, so that a tool that does not fit returns before the flag or the map is
        // touched.
        if (!map->CanApplyTool(toolKind, x, y)) {
            refusal = inside ? QStringLiteral("Can't do this: the tool does not fit on this cell")
                             : QStringLiteral("Can't do this: the border ring stays No Land");
            return 0;
        }
        SetModifiedFlag(true);
        const int result = map->ApplyTool(toolKind, x, y);
        CommitStep(ToolStepName(toolKind));
        return result;
    }
    case kModeLinkOwner: {
        if (!map->SelectionIsObject()) {
            refusal = QStringLiteral("At first select owner object");
            return 0;
        }
        SetModifiedFlag(true);
        const int result = map->AssignCell(x, y);
        if (politicalView)
            map->ColourCities();
        if (!result)
            refusal = QStringLiteral("Can't do this: only passable cells outside cities can be linked");
        CommitStep(QStringLiteral("Link Cell"));
        return result;
    }
    // Selecting makes no step and does not set the modified flag. A click on the cell already
    // selected skips the redraw.
    case kModeSelectOwner:
        if (x == map->selectedX && y == map->selectedY)
            return 1;
        // A click beside every object clears the selection.
        if (!map->SelectObject(x, y))
            map->ClearSelection();
        UpdateAllViews(nullptr, kHintRedraw);
        return 1;
    default:
        return 0;
    }
}

// Runs for each new or opened map. The visor, the lines and the political view stay as chosen, and
// a political view that is on needs the new map coloured.
void CQVN2EditDoc::ResetEditState() {
    brushCode = 3;
    editMode = kModeSelectOwner;
    toolKind = kToolNone;
    viewOriginCol = 0;
    viewOriginRow = 0;
    if (politicalView && map)
        map->ColourCities();
}

int CQVN2EditDoc::CenterViewOn(int col, int row) {
    if (!map || col < 0 || col >= map->columns || row < 0 || row >= map->rows)
        return 0;
    // With 100 columns, 20 of them visible, column 50 gives origin 40. Column 95 gives 85, which
    // would end at 105, so it is pulled back to 80.
    int c = col - viewCols / 2;
    int r = row - viewRows / 2;
    if (c + viewCols >= map->columns)
        c = map->columns - viewCols;
    if (r + viewRows >= map->rows)
        r = map->rows - viewRows;
    // A map smaller than the view gives a negative origin, as 15 columns in a view of 20 give -5;
    // the view then starts at 0.
    viewOriginCol = std::max(c, 0);
    viewOriginRow = std::max(r, 0);
    UpdateAllViews(nullptr, kHintRedraw);
    return 1;
}

int CQVN2EditDoc::GetTileset() const { return tileSet->GetTileset(); }

int CQVN2EditDoc::SetTileset(int n) { return tileSet->SetTileset(n); }

// The flag is set even without a map; ResetEditState colours the one that comes later. Colours are
// made before the views are told.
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

// With redraw 0 the flag changes without an update of the views.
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
