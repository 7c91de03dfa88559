// The menus from one table of commands: each item's text, help, keys,
// handler, and the rule that enables it or the state that checks it.
#include <QMenuBar>

#include "model/GameMap.h"
#include "render/TileSet.h"
#include "ui/FrameHost.h"
#include "ui/MainFrame.h"
#include "ui/QVN2EditDoc.h"
#include "ui/QVN2EditView.h"

// Builds the menus, their keys and their states from one table. CommandTable describes the
// commands, and CreateMenus turns each into a QAction, filed by id in actions, and moves its
// description into commands. UpdateCommandUI later walks commands to set check marks and enabled
// states from the document, its busy flag and the map rules. Allowed runs that refresh for one id
// and reads the action's state, so menus and handlers follow the same rules. CreateMenus has to
// run before the other two have anything to work on.
std::vector<CMainFrame::CommandMenu> CMainFrame::CommandTable() {
    // Handlers: the host's and the frame's own commands; a guarded one runs
    // only when its rule still allows it.
    auto hostCommand = [this](int id, std::function<void(IFrameHost&)> run) {
        // The returned lambda copies id and run, since both are gone once the table is built. The
        // host is looked up when the command fires, not when the table is made, and without a host
        // the command does nothing.
        return [this, id, run] {
            if (host && Allowed(id))
                run(*host);
        };
    };
    // Adds no check of its own: handlers such as OnCheckMap and OnEditUndo call Allowed
    // themselves.
    auto own = [this](void (CMainFrame::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    // For actions that are a direct call on the document or the view. The rule is asked again at
    // the moment of use because a shortcut key can fire without a menu having been opened, when
    // the item's state may be out of date.
    auto guarded = [this](int id, std::function<void()> run) {
        return [this, id, run] {
            if (Allowed(id))
                run();
        };
    };
    // The check mark is worked out from the document's current tileset at each refresh, so
    // choosing another set moves the mark without the handler having to clear the other items.
    auto tileset = [this](int id, const char* text, const char* prompt, int n) {
        return Command(id, text, prompt, Gate::Always, {}, [this, n] { OnTileset(n); }, {},
                       [this, n] { return document->GetTileset() == n; });
    };
    // Value-initialised, so its id is 0; CreateMenus knows a separator by that, and a real command
    // must therefore have a nonzero id.
    const Command separator{};

    // The part of a text after the tab is just what the menu shows as the key; the key list is
    // what binds, so the two must be kept in step by hand. Undo shows Ctrl+Z but also answers
    // Alt+Backspace. Gate::Idle needs a document that is not busy, and the item's rule too if it
    // has one. Gate::Own leaves the state to UpdateUndoCommands. The last group has no title: its
    // commands get keys but no menu.
    return {
        {"&File",
         {
             {ID_FILE_NEW, "&New\tCtrl+N", "Create a new document\nNew", Gate::Idle,
              {Qt::CTRL | Qt::Key_N}, hostCommand(ID_FILE_NEW, &IFrameHost::OnFileNew)},
             {ID_FILE_OPEN, "&Open...\tCtrl+O", "Open an existing document\nOpen", Gate::Idle,
              {Qt::CTRL | Qt::Key_O}, hostCommand(ID_FILE_OPEN, &IFrameHost::OnFileOpen)},
             {ID_FILE_IMPORT, "&Import", "Import an old format map\nImport", Gate::Idle, {},
              hostCommand(ID_FILE_IMPORT, &IFrameHost::OnFileImport)},
             {ID_FILE_EXPORT, "&Export", "Export map as picture", Gate::Idle, {},
              hostCommand(ID_FILE_EXPORT, &IFrameHost::OnFileExport), MapCommand::Export},
             {ID_FILE_SAVE, "&Save\tCtrl+S", "Save the active document\nSave", Gate::Idle,
              {Qt::CTRL | Qt::Key_S}, guarded(ID_FILE_SAVE, [this] { document->DoFileSave(); })},
             {ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name\nSave As",
              Gate::Idle, {},
              guarded(ID_FILE_SAVE_AS, [this] { document->DoSave(QString(), true); })},
             separator,
             {ID_FILE_PRINT, "&Print...\tCtrl+P", "Print the active document\nPrint", Gate::Idle,
              {Qt::CTRL | Qt::Key_P}, guarded(ID_FILE_PRINT, [this] { editView->OnFilePrint(); })},
             {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "Display full pages\nPrint Preview",
              Gate::Idle, {},
              guarded(ID_FILE_PRINT_PREVIEW, [this] { editView->OnFilePrintPreview(); })},
             {ID_FILE_PRINT_SETUP, "P&rint Setup...",
              "Change the printer and printing options\nPrint Setup", Gate::Idle, {},
              hostCommand(ID_FILE_PRINT_SETUP, &IFrameHost::OnFilePrintSetup)},
             separator,
             // The recent-file entries go between this place holder and the
             // separator after it.
             {ID_FILE_MRU_FILE1, "Recent File", "Open this document", Gate::Never},
             separator,
             {ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents\nExit",
              Gate::Always, {}, [this] { close(); }},
         }},
        {"&Edit",
         {
             {ID_EDIT_UNDO, "&Undo\tCtrl+Z", "Undo the last action\nUndo", Gate::Own,
              {Qt::CTRL | Qt::Key_Z, Qt::ALT | Qt::Key_Backspace}, own(&CMainFrame::OnEditUndo)},
             {ID_EDIT_REDO, "&Redo\tCtrl+Y", "Redo the previously undone action\nRedo", Gate::Own,
              {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y},
              own(&CMainFrame::OnEditRedo)},
             separator,
             // The clipboard commands have no handler and stay disabled.
             {ID_EDIT_CUT, "Cu&t\tCtrl+X", "Cut the selection and put it on the Clipboard\nCut",
              Gate::Never, {Qt::CTRL | Qt::Key_X, Qt::SHIFT | Qt::Key_Delete}},
             {ID_EDIT_COPY, "&Copy\tCtrl+C",
              "Copy the selection and put it on the Clipboard\nCopy", Gate::Never,
              {Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_Insert}},
             {ID_EDIT_PASTE, "&Paste\tCtrl+V", "Insert Clipboard contents\nPaste", Gate::Never,
              {Qt::CTRL | Qt::Key_V, Qt::SHIFT | Qt::Key_Insert}},
         }},
        {"&View",
         {
             {ID_VIEW_TOOLBAR, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar",
              Gate::Always, {}, {}, {}, {}, true},
             {ID_VIEW_STATUS_BAR, "&Status Bar", "Show or hide the status bar\nToggle StatusBar",
              Gate::Always, {}, {}, {}, {}, true},
             {ID_WINDOW_SPLIT, "S&plit", "Split the active window into panes\nSplit",
              Gate::Always, {}, own(&CMainFrame::OnWindowSplit)},
             separator,
             // Zoom: the map view's own commands; they change nothing in the map.
             {ID_ZOOM_IN, "Zoom &In\tCtrl++", "Show the map larger\nZoom In", Gate::Always,
              {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal, QKeySequence::ZoomIn},
              [this] { editView->ZoomIn(); }},
             {ID_ZOOM_OUT, "Zoom &Out\tCtrl+-", "Show more of the map\nZoom Out", Gate::Always,
              {Qt::CTRL | Qt::Key_Minus}, [this] { editView->ZoomOut(); }},
             {ID_ZOOM_FIT, "&Fit Map to Window",
              "Show the whole map in the window\nFit Map to Window", Gate::Always, {},
              [this] { editView->ZoomToFit(); }},
             {ID_ZOOM_ACTUAL, "&Actual Size\tCtrl+0",
              "Show the tiles at their own size\nActual Size", Gate::Always,
              {Qt::CTRL | Qt::Key_0}, [this] { editView->ZoomActual(); }},
             separator,
             {ID_GOTO_START, "Go to &Top-Left Corner\tCtrl+Home",
              "Show the map's top-left corner\nTop-Left Corner", Gate::Always,
              {Qt::CTRL | Qt::Key_Home}, [this] { editView->GoToCorner(false); }},
             {ID_GOTO_END, "Go to &Bottom-Right Corner\tCtrl+End",
              "Show the map's bottom-right corner\nBottom-Right Corner", Gate::Always,
              {Qt::CTRL | Qt::Key_End}, [this] { editView->GoToCorner(true); }},
         }},
        {"&Tileset",
         {
             tileset(ID_TILESET_WINTER, "&Winter", "Select winter tileset", CTileSet::kWinterSet),
             tileset(ID_TILESET_SUMMER, "&Summer", "Select summer tileset", CTileSet::kSummerSet),
             tileset(ID_TILESET_DESERT, "&Desert", "Select desert tileset", CTileSet::kDesertSet),
         }},
        {"Min&iMap",
         {
             // Switching views recolours the cities: not while a computation runs.
             {ID_PHYSICAL_VIEW, "&Physical View", "Switch mini-map to physical view", Gate::Idle,
              {}, own(&CMainFrame::OnPhysicalView), {},
              [this] { return document->IsPhysicalView(); }},
             {ID_POLITICAL_VIEW, "P&olitical View", "Switch mini-map to political view",
              Gate::Idle, {}, own(&CMainFrame::OnPoliticalView), {},
              [this] { return document->IsPoliticalView(); }},
             separator,
             {ID_VISOR, "&Visor", "Switch on/off mini-map visor", Gate::Always, {},
              own(&CMainFrame::OnVisor), {}, [this] { return document->GetVisor() != 0; }},
             {ID_LINES, "&Lines", "Lines between cities and it's villages", Gate::Always, {},
              own(&CMainFrame::OnLines), {}, [this] { return document->GetLines() != 0; }},
         }},
        {"&Map",
         {
             {ID_CHECK_MAP, "&Check Map Validity", "Verify the map is matching QVN2 rules",
              Gate::Idle, {}, own(&CMainFrame::OnCheckMap), MapCommand::CheckMap},
             {ID_CHECK_CITY_AREAS, "Check only City Areas", "Check size of the city control areas",
              Gate::Idle, {}, own(&CMainFrame::OnCheckCityAreas), MapCommand::CheckCityAreas},
             {ID_CITY_STATISTICS, "City &statistics", "Statistics of cities mutual position",
              Gate::Idle, {}, own(&CMainFrame::OnCityStatistics), MapCommand::CityStatistics},
             {ID_VILLAGE_STATISTICS, "&Village statistics",
              "Statistics of villages mutual position", Gate::Idle, {},
              own(&CMainFrame::OnVillageStatistics), MapCommand::VillageStatistics},
             {ID_MAP_STATISTIC, "&Map Statistic", "Statistic of map cell types", Gate::Idle, {},
              own(&CMainFrame::OnMapStatistic), MapCommand::MapStatistic},
             separator,
             {ID_PLACE_CITIES, "Place Cities", "Place the missing cities on the largest land mass",
              Gate::Idle, {}, own(&CMainFrame::OnPlaceCities), MapCommand::PlaceCities},
             {ID_CITY_AREAS, "Calculate City Areas", "Calculate cities dominition areas",
              Gate::Idle, {}, own(&CMainFrame::OnCityAreas), MapCommand::CityAreas},
             {ID_PLACE_VILLAGES, "Place Villages", "Calculate village positions", Gate::Idle, {},
              own(&CMainFrame::OnPlaceVillages), MapCommand::PlaceVillages},
             {ID_VILLAGE_AREAS, "Calculate Village Areas", "Calculate villagies dominition areas",
              Gate::Idle, {}, own(&CMainFrame::OnVillageAreas), MapCommand::VillageAreas},
             separator,
             {ID_GOTO_CITY, "&Goto City", "Goto to city by number", Gate::Idle, {},
              own(&CMainFrame::OnGotoCity), MapCommand::GotoCity},
             {ID_GOTO_VILLAGE, "Goto Village", "Goto to village by number", Gate::Idle, {},
              own(&CMainFrame::OnGotoVillage), MapCommand::GotoVillage},
             separator,
             {ID_PROPERTIES, "&Properties", "Map properties", Gate::Idle, {},
              own(&CMainFrame::OnProperties), MapCommand::Properties},
             {ID_REMOVE_AREAS, "&Remove all areas", "Remove all object areas", Gate::Idle, {},
              own(&CMainFrame::OnRemoveAllAreas), MapCommand::RemoveAreas},
         }},
        {"&Help",
         {
             {ID_APP_ABOUT, "&About QVN2Map...",
              "Display program information, version number and copyright\nAbout", Gate::Idle,
              {}, hostCommand(ID_APP_ABOUT, &IFrameHost::OnAppAbout)},
         }},
        // Keys of the window outside the menus.
        {nullptr,
         {
             {ID_NEXT_PANE, "Next Pane", "Switch to the next window pane\nNext Pane",
              Gate::Always, {Qt::Key_F6}, [this] { OnNextPane(1); }},
             {ID_PREV_PANE, "Previous Pane",
              "Switch back to the previous window pane\nPrevious Pane", Gate::Always,
              {Qt::SHIFT | Qt::Key_F6}, [this] { OnNextPane(-1); }},
         }},
    };
}

// Meant to run once per window: a second call would add the menus again and append the commands a
// second time.
void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    // The table is a temporary that lives as long as the loop, and the non-const reference lets
    // the commands be moved out of it.
    for (CommandMenu& group : CommandTable()) {
        QMenu* menu = group.title ? bar->addMenu(QString::fromLatin1(group.title)) : nullptr;
        // Menus show their rules as they open; only a menu with a rule that
        // checks the whole map runs the checks.
        bool heavy = false;
        for (Command& command : group.items) {
            // The group without a title has no menu to put a separator in, so it must not contain
            // one.
            if (command.id == 0) {
                menu->addSeparator();
                continue;
            }
            QAction* action = new QAction(QString::fromLatin1(command.text), this);
            action->setData(command.id);
            // The help text's part after the line feed is the tool tip.
            const QString prompt = QString::fromLatin1(command.prompt);
            // "Save the active document\nSave" gives the status tip its first part and the tool
            // tip "Save". Without a line feed indexOf returns -1: the whole prompt becomes the
            // status tip, and the tool tip stays the one Qt derives from the item's text.
            const int feed = prompt.indexOf(QLatin1Char('\n'));
            action->setStatusTip(feed < 0 ? prompt : prompt.left(feed));
            if (feed >= 0)
                action->setToolTip(prompt.mid(feed + 1));
            action->setShortcuts(command.keys);
            // Place holders, clipboard items and the two bar toggles have no function here, and an
            // empty one must not be connected. The connection keeps its own copy, so moving the
            // command away below does not disturb it.
            if (command.run)
                connect(action, &QAction::triggered, this, command.run);
            // Items with a checked function start unmarked and get their mark from the first
            // UpdateCommandUI; toggles start marked and are not touched by it afterwards.
            action->setCheckable(command.checked || command.toggle);
            action->setChecked(command.toggle);
            // This is final for Gate::Never, because UpdateCommandUI has no branch that touches
            // such an item. The others start enabled until the first refresh.
            action->setEnabled(command.gate != Gate::Never);
            // An action has to belong to a widget for its shortcut to work, so one without a menu
            // is added to the window itself.
            if (menu)
                menu->addAction(action);
            else
                addAction(action);
            actions.insert(command.id, action);
            // Reads the rule before the next line moves the command away. One rule over the whole
            // map is enough to mark the menu.
            heavy = heavy || (command.rule && RuleChecksWholeMap(*command.rule));
            commands.push_back(std::move(command));
        }
        // Connected after the loop over the items, so that heavy, captured by value, is final for
        // this menu.
        if (menu)
            connect(menu, &QMenu::aboutToShow, this, [this, heavy] { UpdateCommandUI(heavy); });
    }
    // Looked up by its exact title, ampersand included: renaming the menu in the table means
    // changing this text too, since the result is used without a test for null.
    fileMenu = Menu(QStringLiteral("&File"));
    const QList<QAction*> fileItems = fileMenu->actions();
    // Relies on the table placing a separator straight after the Recent File place holder.
    // QList::value gives null instead of failing if nothing follows it.
    recentSeparator = fileItems.value(fileItems.indexOf(actions.value(ID_FILE_MRU_FILE1)) + 1);
}

// Compares whole titles, mnemonic mark included, so "File" does not find "&File". Only menus
// directly under the bar are searched, and the result is null when none matches.
QMenu* CMainFrame::Menu(const QString& title) const {
    for (QMenu* menu : menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (menu->title() == title)
            return menu;
    return nullptr;
}

// Brings all the commands in line with the document. With mapChecks false it stays cheap: an item
// whose rule checks the whole map keeps its last state, unless the document is busy or has no map,
// which switches it off. Callers that need such an item's true state must pass true.
void CMainFrame::UpdateCommandUI(bool mapChecks) {
    const CGameMap* map = document->GetMap();
    // Nothing that could change, replace or write the map while a
    // computation runs; the views and the view options stay.
    const bool free = !document->IsBusy();
    // One rules object serves the whole pass. The map may be null here.
    CCommandRules rules(map);
    for (const Command& command : commands) {
        QAction* action = actions.value(command.id);
        if (!action)
            continue;
        // Done ahead of the gates, so marks follow the document even while a computation runs.
        if (command.checked)
            action->setChecked(command.checked());
        // Gate::Own and Gate::Never items without a rule match none of these branches: Undo and
        // Redo are set by UpdateUndoCommands at the end, and the disabled ones stay as CreateMenus
        // left them.
        if (command.gate == Gate::Always) {
            action->setEnabled(true);
        } else if (command.gate == Gate::Idle && !command.rule) {
            action->setEnabled(free);
        } else if (command.rule) {
            // The rules that run a check over the whole map wait for
            // mapChecks; meanwhile they only go off.
            if (!RuleChecksWholeMap(*command.rule) || mapChecks)
                action->setEnabled(free && rules.Allowed(*command.rule));
            else if (!free || !map)
                action->setEnabled(false);
        }
    }
    // The recent files are not entries of commands, so the loop above does not reach them; opening
    // one would replace the map.
    for (QAction* action : recentActions)
        action->setEnabled(free);
    UpdateUndoCommands(free);
}

// Tells whether a command may run now. It is more than a query: the whole menu is refreshed on the
// way, which is how it also gives the right answer for Undo and Redo, whose state comes from
// UpdateUndoCommands.
bool CMainFrame::Allowed(int id) {
    bool heavy = false;
    for (const Command& command : commands)
        if (command.id == id && command.rule)
            heavy = RuleChecksWholeMap(*command.rule);
    // The checks over the whole map run only when this command's own rule is one of them. With
    // false, such a command would be judged by the state left from an earlier refresh.
    UpdateCommandUI(heavy);
    QAction* action = actions.value(id);
    // An id that has no action counts as not allowed.
    return action && action->isEnabled();
}
