// The editor's main window: the mini-map, the tool tree and the map view in
// two splitters, the toolbar, the menus with their enable and check rules,
// the status bar, and the Map, Tileset and MiniMap commands with the driver
// of the long computations.
#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <optional>
#include <vector>

#include "compute/CommandRules.h"

class CGameMap;
class IFrameHost;
class CLeftView;
class CComputeJob;
class CProgressDlg;
class CQVN2EditDoc;
class CQVN2EditView;
class CSmallView;
class QLabel;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;

// Command ids of the menus.
enum CommandId {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_WINDOW_SPLIT = 57653,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_CHECK_MAP = 32771,
    ID_GOTO_CITY = 32772,
    ID_GOTO_VILLAGE = 32773,
    ID_CITY_AREAS = 32774,
    ID_CITY_STATISTICS = 32775,
    ID_PLACE_VILLAGES = 32776,
    ID_VILLAGE_AREAS = 32777,
    ID_CHECK_CITY_AREAS = 32778,
    ID_PROPERTIES = 32779,
    ID_VILLAGE_STATISTICS = 32780,
    ID_TILESET_WINTER = 32781,
    ID_TILESET_SUMMER = 32782,
    ID_TILESET_DESERT = 32784,
    ID_PHYSICAL_VIEW = 32785,
    ID_POLITICAL_VIEW = 32786,
    ID_VISOR = 32787,
    ID_FILE_IMPORT = 32788,
    ID_REMOVE_AREAS = 32789,
    ID_FILE_EXPORT = 32791,
    ID_LINES = 32793,
    ID_MAP_STATISTIC = 32794,
    ID_PLACE_CITIES = 32795,
    ID_ZOOM_IN = 32801,
    ID_ZOOM_OUT = 32802,
    ID_ZOOM_FIT = 32803,
    ID_ZOOM_ACTUAL = 32804,
    ID_GOTO_START = 32805,
    ID_GOTO_END = 32806,
};

// The progress window's captions for a City Areas pass (CityAreasPhase).
const char* PhaseCaption(int phase);
const char* PhaseLowerCaption(int phase);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // host: the File commands, recent files and printer that are the
    // program's (not owned; null: those commands do nothing).
    CMainFrame(IFrameHost* host, CQVN2EditDoc* document);
    ~CMainFrame() override;

    // Refreshes the land, unclaimed and selection panes; 1 when a map was
    // shown.
    int UpdateStatusBar();
    // Re-evaluates every command's enable and check rule. The rules that run
    // a check over the whole map are evaluated only with mapChecks (when the
    // Map menu opens, and before such a command runs).
    void UpdateCommandUI(bool mapChecks = true);

    QAction* Action(int id) const { return actions.value(id, nullptr); }
    QMenu* Menu(const QString& title) const;
    QString PaneText(int index) const;
    // The cell under the pointer in its pane (inside false: the pointer left).
    void ShowCellInfo(int x, int y, bool inside = true);
    // Why a click did nothing, in the message pane for a while.
    void ShowRefusal(const QString& text);
    bool PaneEnabled(int index) const;
    // Lists the host's recent files in the File menu again; the host calls
    // it when its list changed.
    void RebuildRecentFiles();

    CQVN2EditDoc* Document() const { return document; }
    CQVN2EditView* MapView() const { return editView; }
    CLeftView* ToolTree() const { return leftView; }
    CSmallView* MiniMap() const { return smallView; }
    QSplitter* OuterSplitter() const { return outerSplitter; }
    QSplitter* InnerSplitter() const { return innerSplitter; }

    // Commands (also reachable through the actions).
    void OnCheckMap();
    void OnCheckCityAreas();
    void OnCityStatistics();
    void OnVillageStatistics();
    void OnMapStatistic();
    void OnCityAreas();
    void OnPlaceVillages();
    void OnVillageAreas();
    void OnPlaceCities();
    // Makes a new map complete under one progress window; shows the failing
    // step's message (the check's report when the check fails). 1 when the
    // map ends valid.
    int MakeCompleteMap(CGameMap& map);
    void OnGotoCity() { Goto(0); }
    void OnGotoVillage() { Goto(1); }
    void OnProperties();
    void OnRemoveAllAreas();
    void OnTileset(int n);
    void OnPhysicalView();
    void OnPoliticalView();
    void OnVisor();
    void OnLines();
    void OnWindowSplit();
    // The tool column as wide as its labels need, when it is narrower.
    void FitToolColumn();
    // The panes' sizes came back from the settings: they stay as they were.
    void SetPanesRestored() { panesRestored = true; }
    void OnEditUndo();
    void OnEditRedo();
    void OnNextPane(int step);

    // Status bar pane indices.
    int selectionPane = 0;
    int unclaimedPane = 0;
    int landPane = 0;
    int cellPane = 0;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // How a command's enabled state follows the editor.
    enum class Gate {
        Always,  // on whatever happens
        Idle,    // off while a computation runs; a rule may switch it off too
        Never,   // no handler: always off
        Own,     // updated by its own code (Undo and Redo)
    };
    // One item of the command table (MainFrameMenus.cpp); id 0 is a separator.
    struct Command {
        Command(int id = 0, const char* text = "", const char* prompt = "",
                Gate gate = Gate::Always, QList<QKeySequence> keys = {},
                std::function<void()> run = {}, std::optional<MapCommand> rule = {},
                std::function<bool()> checked = {}, bool toggle = false)
            : id(id), text(text), prompt(prompt), gate(gate), keys(std::move(keys)),
              run(std::move(run)), rule(rule), checked(std::move(checked)), toggle(toggle) {}
        int id;
        const char* text;
        const char* prompt;  // the status bar's help, a line feed, the tool tip
        Gate gate;
        QList<QKeySequence> keys;
        std::function<void()> run;
        std::optional<MapCommand> rule;  // the map's rule that enables it
        std::function<bool()> checked;   // the state its check mark shows
        bool toggle;                     // checkable, starts checked, follows its clicks
    };
    // A menu's items; no title: keys of the window outside the menus.
    struct CommandMenu {
        const char* title;
        std::vector<Command> items;
    };
    std::vector<CommandMenu> CommandTable();
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreatePanes();
    void UpdateCaption();
    // Runs a command only when its rule still allows it (a keyboard shortcut
    // or a stale menu must not slip past the rule).
    bool Allowed(int id);
    void Goto(int type);
    void RunComputation(int id);
    // Runs a worker's job under its progress window until it ends.
    void RunJob(CComputeJob& job, CProgressDlg& progress);
    // Undo and redo (MainFrameUndo.cpp).
    void UpdateUndoCommands(bool free);
    void AfterHistoryMove(int outcome);

    IFrameHost* host;
    CQVN2EditDoc* document;
    QSplitter* outerSplitter = nullptr;
    QSplitter* innerSplitter = nullptr;
    QToolBar* toolBar = nullptr;
    CSmallView* smallView = nullptr;
    CLeftView* leftView = nullptr;
    CQVN2EditView* editView = nullptr;
    QMenu* fileMenu = nullptr;
    QAction* recentSeparator = nullptr;
    QList<QAction*> recentActions;
    QHash<int, QAction*> actions;
    std::vector<Command> commands;  // the table's items, for their rules
    QList<QLabel*> panes;  // index 0 is the message pane's place holder
    CProgressDlg* runningProgress = nullptr;  // the running computation's window
    bool closeAfterRun = false;               // the user chose to cancel and exit
    bool panesRestored = false;
};
