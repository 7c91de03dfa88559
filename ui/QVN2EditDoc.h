// The editor's one document: owns the open map and the tileset, and holds
// the editing state that the map view, the tool tree, the mini-map and the
// main frame share. The views hear of every change through UpdateAllViews.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/GameMap.h"
#include "render/MapPainter.h"
#include "ui/DocView.h"

class CGameMap;
class CMapHistory;
class CTileSet;

// How an opened file is read: a map file, or the directory of the old
// format's data files that it lies in.
enum class OpenAs { MapFile, OldFormat };

// The names of the steps that painting and the mountain tools make.
QString PaintStepName(int code);
QString ToolStepName(ToolKind kind);

class CQVN2EditDoc : public QObject {
    Q_OBJECT
public:
    CQVN2EditDoc();
    ~CQVN2EditDoc() override;

    // ---- Document basics --------------------------------------------------
    virtual bool IsModified() const { return modified; }
    virtual void SetModifiedFlag(bool on = true);
    const QString& GetPathName() const { return pathName; }
    void SetPathName(const QString& path, bool addToRecent = true);
    const QString& GetTitle() const { return title; }
    void SetTitle(const QString& text);

    void AddView(IDocView* view);
    void RemoveView(IDocView* view);
    void UpdateAllViews(IDocView* sender, int hint);
    void InitialUpdateAllViews();

    // ---- The document's file operations ------------------------------------
    // Who makes the New Map dialog's complete map (the main window, under
    // its progress window); none: it is made plainly.
    void SetCompleteMapMaker(std::function<void(CGameMap&)> make) { completeMap = std::move(make); }
    virtual int OnNewDocument();
    virtual int OnOpenDocument(const QString& path, OpenAs as = OpenAs::MapFile);
    virtual int OnSaveDocument(const QString& path);
    // Save (path = current path) or Save As (empty path); replace: adopt the
    // chosen name as the document's path.
    virtual int DoSave(const QString& path, bool replace = true);
    // Asks whether to save a modified map: 1 go on (saved or not wanted),
    // 0 the user cancelled or the save failed.
    int SaveModified();
    // Save command: as Save As when there is no path yet.
    int DoFileSave();

    // ---- Editing -----------------------------------------------------------
    int ApplyToolAt(int x, int y);
    // Why the last ApplyToolAt refused, for the status bar.
    const QString& LastRefusal() const { return refusal; }
    void ResetEditState();
    int CenterViewOn(int col, int row);

    EditMode GetEditMode() const { return editMode; }
    void SetEditMode(EditMode mode) { editMode = mode; }
    int GetBrushCode() const { return brushCode; }
    void SetBrushCode(int code) { brushCode = code; }
    ToolKind GetToolKind() const { return toolKind; }
    void SetToolKind(ToolKind kind) { toolKind = kind; }
    int GetTileset() const;
    int SetTileset(int n);

    void SetPoliticalView();
    void SetPhysicalView();
    bool IsPoliticalView() const { return politicalView != 0; }
    bool IsPhysicalView() const { return politicalView == 0; }
    int SetVisor(int on, int redraw);
    int GetVisor() const { return showVisor; }
    int SetLines(int on);
    int GetLines() const { return showLines; }

    CGameMap* GetMap() const { return map.get(); }
    CTileSet* GetTileSet() const { return tileSet.get(); }
    // Replaces the map as a whole (a new, opened or imported map).
    void ReplaceMap(std::unique_ptr<CGameMap> newMap);

    // ---- Undo and redo ------------------------------------------------------
    // Every change to the map becomes a step when it is done: CommitStep
    // records what changed since the last step. Between BeginStep and its
    // EndStep (a painted stroke) the commits wait, so the whole becomes one
    // step. A resize passes where the kept cells moved in storage.
    void BeginStep() { ++stepDepth; }
    void EndStep(const QString& name, int shiftColumns = 0, int shiftRows = 0);
    void CommitStep(const QString& name, int shiftColumns = 0, int shiftRows = 0);
    bool InStep() const { return stepDepth > 0; }
    // 0 nothing to do, 1 done, 2 done and the map's size changed.
    int Undo();
    int Redo();
    const CMapHistory& History() const { return *history; }
    // The one place a computation's result enters the document: the map
    // replaced in one step, marked modified, the view left where it was and
    // the user's selection kept only while it still names the same object.
    void ApplyComputedMap(std::unique_ptr<CGameMap> result);

    // While a long computation runs nothing may change or replace the map.
    bool IsBusy() const { return busy; }
    void SetBusy(bool on) { busy = on; }

    // Fields, shared with the views.
    int32_t viewOriginCol = 0;
    int32_t viewOriginRow = 0;
    int32_t viewCols = 0;
    int32_t viewRows = 0;
    int imported = 0;
    EditMode editMode = kModeSelectOwner;
    int32_t brushCode = 3;
    int politicalView = 0;
    int showVisor = 1;
    int showLines = 0;
    ToolKind toolKind = kToolNone;

signals:
    void titleChanged();
    // A map file was opened or saved under this path, for the recent files.
    void fileNamed(const QString& path);
    void modifiedChanged(bool modified);
    // After every UpdateAllViews, for the frame's status bar and menus.
    void viewsUpdated(int hint);
    // The steps to undo or redo changed.
    void historyChanged();

private:
    QString SuggestedSaveName() const;
    void ResetHistory();
    int AfterHistoryMove(int outcome, const std::string& oldName);

    std::function<void(CGameMap&)> completeMap;
    std::unique_ptr<CGameMap> map;
    std::unique_ptr<CTileSet> tileSet;
    std::vector<IDocView*> views;
    QString pathName;
    QString title;
    bool modified = false;
    bool busy = false;
    std::unique_ptr<CMapHistory> history;
    int stepDepth = 0;
    QString refusal;
};
