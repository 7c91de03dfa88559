#include "ui/MainFrame.h"

#include <QApplication>
#include <functional>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include "compute/Validity.h"
#include "model/GameMap.h"
#include "ui/CellInfo.h"
#include "ui/LeftView.h"
#include "ui/MapEditorApp.h"
#include "ui/QVN2EditDoc.h"
#include "ui/QVN2EditView.h"
#include "ui/SmallView.h"
#include "ui/dialogs/ProgressDlg.h"
#include "ui/framework/RecentFileList.h"

namespace {
const QString kWindowTitle = QStringLiteral("Quivarne Map Editor");

// Toolbar pictures that not every desktop theme has: small glyphs of our own.
QIcon DrawnIcon(int id) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case ID_EDIT_CUT:
        p.setPen(QPen(Qt::black, 1.4));
        p.drawEllipse(QRectF(2, 10, 4, 4));
        p.drawEllipse(QRectF(10, 10, 4, 4));
        p.drawLine(QPointF(5, 10), QPointF(11, 1));
        p.drawLine(QPointF(11, 10), QPointF(5, 1));
        break;
    case ID_EDIT_COPY:
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(2, 2, 8, 10);
        p.drawRect(6, 5, 8, 10);
        break;
    case ID_EDIT_PASTE:
        p.setPen(Qt::black);
        p.setBrush(QColor(190, 150, 90));
        p.drawRect(2, 3, 10, 12);
        p.setBrush(Qt::white);
        p.drawRect(7, 7, 7, 8);
        break;
    case ID_FILE_PRINT:
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 6);
        p.setBrush(QColor(160, 160, 160));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 5);
        break;
    case ID_CHECK_MAP:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(216, 236, 248));
        p.drawRect(1, 1, 14, 14);
        p.setPen(QPen(QColor(0, 140, 0), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 3)}));
        break;
    default:
        break;
    }
    return QIcon(pixmap);
}

QIcon ToolIcon(int id, QStyle* style) {
    switch (id) {
    case ID_FILE_NEW:
        return QIcon::fromTheme(QStringLiteral("document-new"),
                                style->standardIcon(QStyle::SP_FileIcon));
    case ID_FILE_OPEN:
        return QIcon::fromTheme(QStringLiteral("document-open"),
                                style->standardIcon(QStyle::SP_DialogOpenButton));
    case ID_FILE_SAVE:
        return QIcon::fromTheme(QStringLiteral("document-save"),
                                style->standardIcon(QStyle::SP_DialogSaveButton));
    case ID_EDIT_CUT:
        return QIcon::fromTheme(QStringLiteral("edit-cut"), DrawnIcon(id));
    case ID_EDIT_COPY:
        return QIcon::fromTheme(QStringLiteral("edit-copy"), DrawnIcon(id));
    case ID_EDIT_PASTE:
        return QIcon::fromTheme(QStringLiteral("edit-paste"), DrawnIcon(id));
    case ID_FILE_PRINT:
        return QIcon::fromTheme(QStringLiteral("document-print"), DrawnIcon(id));
    case ID_APP_ABOUT:
        return QIcon::fromTheme(QStringLiteral("help-about"),
                                style->standardIcon(QStyle::SP_MessageBoxInformation));
    default:
        return DrawnIcon(id);
    }
}
}  // namespace

CMainFrame::CMainFrame(CMapEditorApp* application, CQVN2EditDoc* doc)
    : app(application), document(doc) {
    setAcceptDrops(true);
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreatePanes();

    connect(document, &CQVN2EditDoc::titleChanged, this, &CMainFrame::UpdateCaption);
    connect(document, &CQVN2EditDoc::modifiedChanged, this, [this] {
        UpdateCaption();
        UpdateCommandUI(false);
    });
    connect(document, &CQVN2EditDoc::viewsUpdated, this, [this] { UpdateCommandUI(false); });
    connect(document, &CQVN2EditDoc::historyChanged, this, [this] { UpdateCommandUI(false); });
    if (app)
        connect(app, &CMapEditorApp::recentFilesChanged, this, &CMainFrame::RebuildRecentFiles);
    RebuildRecentFiles();
    UpdateCaption();
    UpdateCommandUI(false);
}

CMainFrame::~CMainFrame() {
    // The views leave the document before they go.
    delete outerSplitter;
    outerSplitter = nullptr;
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, const QString& prompt,
                                void (CMainFrame::*handler)()) {
    QAction* action = new QAction(text, this);
    action->setData(id);
    // The help text's part after the line feed is the tool tip.
    const int feed = prompt.indexOf(QLatin1Char('\n'));
    action->setStatusTip(feed < 0 ? prompt : prompt.left(feed));
    if (feed >= 0)
        action->setToolTip(prompt.mid(feed + 1));
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    if (menu)
        menu->addAction(action);
    actions.insert(id, action);
    return action;
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    // Commands the application object handles, behind the same rule check.
    auto appCommand = [this](QAction* action, void (CMapEditorApp::*handler)()) {
        const int id = action->data().toInt();
        CMapEditorApp* application = app;
        std::function<void()> run = [application, handler] { (application->*handler)(); };
        QObject::connect(action, &QAction::triggered, this, [this, id, run] {
            if (app && Allowed(id))
                run();
        });
    };

    fileMenu = bar->addMenu(QStringLiteral("&File"));
    QAction* a = AddCommand(fileMenu, ID_FILE_NEW, QStringLiteral("&New\tCtrl+N"),
                            QStringLiteral("Create a new document\nNew"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(a, &QAction::triggered, this, [this] {
        if (app && Allowed(ID_FILE_NEW))
            app->OnFileNew();
    });
    a = AddCommand(fileMenu, ID_FILE_OPEN, QStringLiteral("&Open...\tCtrl+O"),
                   QStringLiteral("Open an existing document\nOpen"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    appCommand(a, &CMapEditorApp::OnFileOpen);
    appCommand(AddCommand(fileMenu, ID_FILE_IMPORT, QStringLiteral("&Import"),
                          QStringLiteral("Import an old format map\nImport"), nullptr),
               &CMapEditorApp::OnFileImport);
    appCommand(AddCommand(fileMenu, ID_FILE_EXPORT, QStringLiteral("&Export"),
                          QStringLiteral("Export map as picture"), nullptr),
               &CMapEditorApp::OnFileExport);
    a = AddCommand(fileMenu, ID_FILE_SAVE, QStringLiteral("&Save\tCtrl+S"),
                   QStringLiteral("Save the active document\nSave"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(a, &QAction::triggered, this, [this] {
        if (Allowed(ID_FILE_SAVE))
            document->DoFileSave();
    });
    a = AddCommand(fileMenu, ID_FILE_SAVE_AS, QStringLiteral("Save &As..."),
                   QStringLiteral("Save the active document with a new name\nSave As"), nullptr);
    connect(a, &QAction::triggered, this, [this] {
        if (Allowed(ID_FILE_SAVE_AS))
            document->DoSave(QString(), true);
    });
    fileMenu->addSeparator();
    a = AddCommand(fileMenu, ID_FILE_PRINT, QStringLiteral("&Print...\tCtrl+P"),
                   QStringLiteral("Print the active document\nPrint"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(a, &QAction::triggered, this, [this] {
        if (Allowed(ID_FILE_PRINT))
            editView->OnFilePrint();
    });
    a = AddCommand(fileMenu, ID_FILE_PRINT_PREVIEW, QStringLiteral("Print Pre&view"),
                   QStringLiteral("Display full pages\nPrint Preview"), nullptr);
    connect(a, &QAction::triggered, this, [this] {
        if (Allowed(ID_FILE_PRINT_PREVIEW))
            editView->OnFilePrintPreview();
    });
    appCommand(AddCommand(fileMenu, ID_FILE_PRINT_SETUP, QStringLiteral("P&rint Setup..."),
                          QStringLiteral("Change the printer and printing options\nPrint Setup"),
                          nullptr),
               &CMapEditorApp::OnFilePrintSetup);
    fileMenu->addSeparator();
    // The recent-file entries go between these two separators.
    a = AddCommand(fileMenu, ID_FILE_MRU_FILE1, QStringLiteral("Recent File"),
                   QStringLiteral("Open this document"), nullptr);
    a->setEnabled(false);
    recentSeparator = fileMenu->addSeparator();
    a = AddCommand(fileMenu, ID_APP_EXIT, QStringLiteral("E&xit"),
                   QStringLiteral("Quit the application; prompts to save documents\nExit"),
                   nullptr);
    connect(a, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    // The clipboard commands have no handler and stay disabled.
    a = AddCommand(edit, ID_EDIT_UNDO, QStringLiteral("&Undo\tCtrl+Z"),
                   QStringLiteral("Undo the last action\nUndo"), nullptr);
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    CreateUndoCommands(edit, a);
    edit->addSeparator();
    a = AddCommand(edit, ID_EDIT_CUT, QStringLiteral("Cu&t\tCtrl+X"),
                   QStringLiteral("Cut the selection and put it on the Clipboard\nCut"), nullptr);
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    a = AddCommand(edit, ID_EDIT_COPY, QStringLiteral("&Copy\tCtrl+C"),
                   QStringLiteral("Copy the selection and put it on the Clipboard\nCopy"), nullptr);
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    a = AddCommand(edit, ID_EDIT_PASTE, QStringLiteral("&Paste\tCtrl+V"),
                   QStringLiteral("Insert Clipboard contents\nPaste"), nullptr);
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    for (int id : {ID_EDIT_UNDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE})
        actions[id]->setEnabled(false);

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    a = AddCommand(view, ID_VIEW_TOOLBAR, QStringLiteral("&Toolbar"),
                   QStringLiteral("Show or hide the toolbar\nToggle ToolBar"), nullptr);
    a->setCheckable(true);
    a->setChecked(true);
    a = AddCommand(view, ID_VIEW_STATUS_BAR, QStringLiteral("&Status Bar"),
                   QStringLiteral("Show or hide the status bar\nToggle StatusBar"), nullptr);
    a->setCheckable(true);
    a->setChecked(true);
    AddCommand(view, ID_WINDOW_SPLIT, QStringLiteral("S&plit"),
               QStringLiteral("Split the active window into panes\nSplit"),
               &CMainFrame::OnWindowSplit);
    view->addSeparator();
    // Zoom: the map view's own commands; they change nothing in the map.
    a = AddCommand(view, ID_ZOOM_IN, QStringLiteral("Zoom &In\tCtrl++"),
                   QStringLiteral("Show the map larger\nZoom In"), nullptr);
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                     QKeySequence(QKeySequence::ZoomIn)});
    connect(a, &QAction::triggered, this, [this] { editView->ZoomIn(); });
    a = AddCommand(view, ID_ZOOM_OUT, QStringLiteral("Zoom &Out\tCtrl+-"),
                   QStringLiteral("Show more of the map\nZoom Out"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(a, &QAction::triggered, this, [this] { editView->ZoomOut(); });
    a = AddCommand(view, ID_ZOOM_FIT, QStringLiteral("&Fit Map to Window"),
                   QStringLiteral("Show the whole map in the window\nFit Map to Window"), nullptr);
    connect(a, &QAction::triggered, this, [this] { editView->ZoomToFit(); });
    a = AddCommand(view, ID_ZOOM_ACTUAL, QStringLiteral("&Actual Size\tCtrl+0"),
                   QStringLiteral("Show the tiles at their own size\nActual Size"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(a, &QAction::triggered, this, [this] { editView->ZoomActual(); });
    view->addSeparator();
    a = AddCommand(view, ID_GOTO_START, QStringLiteral("Go to &Top-Left Corner\tCtrl+Home"),
                   QStringLiteral("Show the map's top-left corner\nTop-Left Corner"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    connect(a, &QAction::triggered, this, [this] { editView->GoToCorner(false); });
    a = AddCommand(view, ID_GOTO_END, QStringLiteral("Go to &Bottom-Right Corner\tCtrl+End"),
                   QStringLiteral("Show the map's bottom-right corner\nBottom-Right Corner"),
                   nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(a, &QAction::triggered, this, [this] { editView->GoToCorner(true); });

    QMenu* tileset = bar->addMenu(QStringLiteral("&Tileset"));
    a = AddCommand(tileset, ID_TILESET_WINTER, QStringLiteral("&Winter"),
                   QStringLiteral("Select winter tileset"), nullptr);
    connect(a, &QAction::triggered, this, [this] { OnTileset(1); });
    a = AddCommand(tileset, ID_TILESET_SUMMER, QStringLiteral("&Summer"),
                   QStringLiteral("Select summer tileset"), nullptr);
    connect(a, &QAction::triggered, this, [this] { OnTileset(2); });
    a = AddCommand(tileset, ID_TILESET_DESERT, QStringLiteral("&Desert"),
                   QStringLiteral("Select desert tileset"), nullptr);
    connect(a, &QAction::triggered, this, [this] { OnTileset(3); });

    QMenu* mini = bar->addMenu(QStringLiteral("Min&iMap"));
    AddCommand(mini, ID_PHYSICAL_VIEW, QStringLiteral("&Physical View"),
               QStringLiteral("Switch mini-map to physical view"), &CMainFrame::OnPhysicalView);
    AddCommand(mini, ID_POLITICAL_VIEW, QStringLiteral("P&olitical View"),
               QStringLiteral("Switch mini-map to political view"), &CMainFrame::OnPoliticalView);
    mini->addSeparator();
    AddCommand(mini, ID_VISOR, QStringLiteral("&Visor"),
               QStringLiteral("Switch on/off mini-map visor"), &CMainFrame::OnVisor);
    AddCommand(mini, ID_LINES, QStringLiteral("&Lines"),
               QStringLiteral("Lines between cities and it's villages"), &CMainFrame::OnLines);
    for (int id : {ID_TILESET_WINTER, ID_TILESET_SUMMER, ID_TILESET_DESERT, ID_PHYSICAL_VIEW,
                   ID_POLITICAL_VIEW, ID_VISOR, ID_LINES})
        actions[id]->setCheckable(true);

    QMenu* mapMenu = bar->addMenu(QStringLiteral("&Map"));
    AddCommand(mapMenu, ID_CHECK_MAP, QStringLiteral("&Check Map Validity"),
               QStringLiteral("Verify the map is matching QVN2 rules"), &CMainFrame::OnCheckMap);
    AddCommand(mapMenu, ID_CHECK_CITY_AREAS, QStringLiteral("Check only City Areas"),
               QStringLiteral("Check size of the city control areas"),
               &CMainFrame::OnCheckCityAreas);
    AddCommand(mapMenu, ID_CITY_STATISTICS, QStringLiteral("City &statistics"),
               QStringLiteral("Statistics of cities mutual position"),
               &CMainFrame::OnCityStatistics);
    AddCommand(mapMenu, ID_VILLAGE_STATISTICS, QStringLiteral("&Village statistics"),
               QStringLiteral("Statistics of villages mutual position"),
               &CMainFrame::OnVillageStatistics);
    AddCommand(mapMenu, ID_MAP_STATISTIC, QStringLiteral("&Map Statistic"),
               QStringLiteral("Statistic of map cell types"), &CMainFrame::OnMapStatistic);
    mapMenu->addSeparator();
    AddCommand(mapMenu, ID_PLACE_CITIES, QStringLiteral("Place Cities"),
               QStringLiteral("Place the missing cities on the largest land mass"),
               &CMainFrame::OnPlaceCities);
    AddCommand(mapMenu, ID_CITY_AREAS, QStringLiteral("Calculate City Areas"),
               QStringLiteral("Calculate cities dominition areas"), &CMainFrame::OnCityAreas);
    AddCommand(mapMenu, ID_PLACE_VILLAGES, QStringLiteral("Place Villages"),
               QStringLiteral("Calculate village positions"), &CMainFrame::OnPlaceVillages);
    AddCommand(mapMenu, ID_VILLAGE_AREAS, QStringLiteral("Calculate Village Areas"),
               QStringLiteral("Calculate villagies dominition areas"),
               &CMainFrame::OnVillageAreas);
    mapMenu->addSeparator();
    AddCommand(mapMenu, ID_GOTO_CITY, QStringLiteral("&Goto City"),
               QStringLiteral("Goto to city by number"), &CMainFrame::OnGotoCity);
    AddCommand(mapMenu, ID_GOTO_VILLAGE, QStringLiteral("Goto Village"),
               QStringLiteral("Goto to village by number"), &CMainFrame::OnGotoVillage);
    mapMenu->addSeparator();
    AddCommand(mapMenu, ID_PROPERTIES, QStringLiteral("&Properties"),
               QStringLiteral("Map properties"), &CMainFrame::OnProperties);
    AddCommand(mapMenu, ID_REMOVE_AREAS, QStringLiteral("&Remove all areas"),
               QStringLiteral("Remove all object areas"), &CMainFrame::OnRemoveAllAreas);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    appCommand(AddCommand(help, ID_APP_ABOUT, QStringLiteral("&About QVN2Map..."),
                          QStringLiteral("Display program information, version number and "
                                         "copyright\nAbout"),
                          nullptr),
               &CMapEditorApp::OnAppAbout);

    // Menus show their rules as they open; only the Map menu runs the checks.
    for (QMenu* menu : bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool heavy = menu == mapMenu;
        connect(menu, &QMenu::aboutToShow, this, [this, heavy] { UpdateCommandUI(heavy); });
    }

    // Next and previous pane.
    a = AddCommand(nullptr, ID_NEXT_PANE, QStringLiteral("Next Pane"),
                   QStringLiteral("Switch to the next window pane\nNext Pane"), nullptr);
    a->setShortcut(QKeySequence(Qt::Key_F6));
    connect(a, &QAction::triggered, this, [this] { OnNextPane(1); });
    addAction(a);
    a = AddCommand(nullptr, ID_PREV_PANE, QStringLiteral("Previous Pane"),
                   QStringLiteral("Switch back to the previous window pane\nPrevious Pane"),
                   nullptr);
    a->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(a, &QAction::triggered, this, [this] { OnNextPane(-1); });
    addAction(a);
}

QMenu* CMainFrame::Menu(const QString& title) const {
    for (QMenu* menu : menuBar()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        if (menu->title() == title)
            return menu;
    return nullptr;
}

void CMainFrame::CreateToolBar() {
    toolBar = addToolBar(QStringLiteral("Standard"));
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(16, 16));
    const int layout[] = {ID_FILE_NEW, ID_FILE_OPEN,  ID_FILE_SAVE, 0, ID_EDIT_CUT,
                          ID_EDIT_COPY, ID_EDIT_PASTE, 0,           ID_FILE_PRINT, 0,
                          ID_CHECK_MAP, 0,            ID_APP_ABOUT};
    for (int id : layout) {
        if (id == 0) {
            toolBar->addSeparator();
            continue;
        }
        QAction* action = actions.value(id);
        action->setIcon(ToolIcon(id, style()));
        // Menus keep to their texts; a picture beside "Check Map Validity"
        // would read as a check mark.
        action->setIconVisibleInMenu(false);
        toolBar->addAction(action);
    }
    QAction* toggle = actions.value(ID_VIEW_TOOLBAR);
    connect(toggle, &QAction::toggled, toolBar, &QWidget::setVisible);
    connect(toolBar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    panes.append(nullptr);  // the message pane is the status bar's own
    // The message pane says "Ready" whenever no command's help is shown.
    connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& text) {
        if (text.isEmpty())
            bar->showMessage(QStringLiteral("Ready"));
    });
    bar->showMessage(QStringLiteral("Ready"));
    const QString sizes[] = {QStringLiteral("Selected object area 000 (must be 000)"),
                             QStringLiteral("Ground 0000(must be 0000)"),
                             QStringLiteral("Unclaimed ground 0000")};
    for (const QString& size : sizes) {
        QLabel* label = new QLabel(QStringLiteral(" "), bar);
        label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(size) + 8);
        bar->addPermanentWidget(label);
        panes.append(label);
    }
    selectionPane = 1;
    landPane = 2;
    unclaimedPane = 3;
    // The cell under the pointer, left of the counts.
    QLabel* cell = new QLabel(QStringLiteral(" "), bar);
    cell->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    cell->setMinimumWidth(
        cell->fontMetrics().horizontalAdvance(QStringLiteral("-000, -000  Land  City 000, Village 000")) + 8);
    bar->insertPermanentWidget(0, cell);
    panes.append(cell);
    cellPane = 4;
    QAction* toggle = actions.value(ID_VIEW_STATUS_BAR);
    connect(toggle, &QAction::toggled, bar, &QWidget::setVisible);
}

void CMainFrame::CreatePanes() {
    outerSplitter = new QSplitter(Qt::Horizontal, this);
    innerSplitter = new QSplitter(Qt::Vertical, outerSplitter);
    smallView = new CSmallView(document, innerSplitter);
    leftView = new CLeftView(document, this, innerSplitter);
    editView = new CQVN2EditView(document, this, outerSplitter);
    // Print Setup and printing share one printer.
    if (app)
        editView->SetPrinterSource([this] { return &app->Printer(); });
    innerSplitter->addWidget(smallView);
    innerSplitter->addWidget(leftView);
    outerSplitter->addWidget(innerSplitter);
    outerSplitter->addWidget(editView);
    innerSplitter->setMinimumWidth(100);
    outerSplitter->setCollapsible(0, false);
    outerSplitter->setCollapsible(1, false);
    outerSplitter->setStretchFactor(1, 1);
    innerSplitter->setStretchFactor(1, 1);
    setCentralWidget(outerSplitter);
    OnWindowSplit();
}

void CMainFrame::OnWindowSplit() {
    // The panes' ideal sizes: a left column of 200 pixels or as wide as the
    // tool names need, the mini-map 160 high; the map view takes the rest.
    const int left = qMax(200, leftView ? leftView->FullWidth() : 0);
    outerSplitter->setSizes({left, qMax(100, width() - left)});
    innerSplitter->setSizes({160, qMax(100, height() - 160)});
}

void CMainFrame::FitToolColumn() {
    // Only ever wider: a width the user chose (or the settings brought back)
    // that shows the labels stays.
    if (panesRestored)
        return;
    const QList<int> sizes = outerSplitter->sizes();
    const int need = leftView ? leftView->FullWidth() : 0;
    if (sizes.size() == 2 && sizes[0] < need)
        outerSplitter->setSizes({need, qMax(100, sizes[0] + sizes[1] - need)});
}

void CMainFrame::OnNextPane(int step) {
    QWidget* order[] = {smallView, leftView, editView};
    int current = -1;
    for (int i = 0; i < 3; ++i)
        if (order[i]->hasFocus())
            current = i;
    const int next = current < 0 ? (step > 0 ? 0 : 2) : (current + step + 3) % 3;
    order[next]->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::RebuildRecentFiles() {
    for (QAction* action : recentActions) {
        actions.remove(action->data().toInt());
        delete action;
    }
    recentActions.clear();
    QAction* placeHolder = actions.value(ID_FILE_MRU_FILE1);
    const int count = app ? app->RecentFiles().Count() : 0;
    placeHolder->setVisible(count == 0);
    for (int i = 0; i < count; ++i) {
        const QString path = app->RecentFiles().Entry(i);
        QAction* action = new QAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), this);
        action->setStatusTip(path);
        action->setData(ID_FILE_MRU_FILE1 + 1 + i);
        connect(action, &QAction::triggered, this, [this, i] {
            if (app && !document->IsBusy())
                app->OnOpenRecentFile(i);
        });
        fileMenu->insertAction(recentSeparator, action);
        recentActions.append(action);
    }
}

void CMainFrame::UpdateCaption() {
    // The file, not the map's own name (that one is in Properties).
    const QString path = document->GetPathName();
    const QString file = path.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path).fileName();
    setWindowTitle(file + (document->IsModified() ? QStringLiteral("*") : QString()) +
                   QStringLiteral(" - ") + kWindowTitle);
}

// ---- Rules ---------------------------------------------------------------------

void CMainFrame::UpdateCommandUI(bool mapChecks) {
    const CGameMap* map = document->GetMap();
    const bool busy = document->IsBusy();
    // Nothing that could change, replace or write the map while a
    // computation runs; the views and the view options stay.
    const bool free = !busy;
    auto enable = [this](int id, bool on) {
        if (QAction* action = actions.value(id))
            action->setEnabled(on);
    };
    auto check = [this](int id, bool on) {
        if (QAction* action = actions.value(id))
            action->setChecked(on);
    };

    for (int id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_IMPORT, ID_FILE_EXPORT, ID_FILE_SAVE,
                   ID_FILE_SAVE_AS, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP,
                   ID_APP_ABOUT, ID_MAP_STATISTIC})
        enable(id, free);
    // Exit stays: it offers to cancel a running computation.
    enable(ID_APP_EXIT, true);
    for (QAction* action : recentActions)
        action->setEnabled(free);

    enable(ID_CHECK_MAP, free && map);
    enable(ID_CHECK_CITY_AREAS, free && map);
    enable(ID_CITY_STATISTICS, free && map && map->cityCount == map->maxCities);
    enable(ID_CITY_AREAS, free && map && map->cityCount == map->maxCities);
    enable(ID_PLACE_CITIES, free && map && map->cityCount < map->maxCities);
    enable(ID_GOTO_CITY, free && map && map->cityCount > 0);
    enable(ID_GOTO_VILLAGE, free && map && map->villageCount > 0);
    enable(ID_PROPERTIES, free && map);
    enable(ID_REMOVE_AREAS, free && map);
    if (mapChecks) {
        const bool cities = free && map && CheckCityAreas(*map, nullptr, 1);
        const bool all = cities && CheckCityAreas(*map, nullptr, 0);
        enable(ID_PLACE_VILLAGES, cities);
        enable(ID_VILLAGE_AREAS, all);
        enable(ID_VILLAGE_STATISTICS, all);
    } else if (busy || !map) {
        enable(ID_PLACE_VILLAGES, false);
        enable(ID_VILLAGE_AREAS, false);
        enable(ID_VILLAGE_STATISTICS, false);
    }

    const int tileset = document->GetTileset();
    check(ID_TILESET_WINTER, tileset == 1);
    check(ID_TILESET_SUMMER, tileset == 2);
    check(ID_TILESET_DESERT, tileset == 3);
    check(ID_PHYSICAL_VIEW, document->IsPhysicalView());
    check(ID_POLITICAL_VIEW, document->IsPoliticalView());
    // Switching views recolours the cities: not while a computation runs.
    enable(ID_PHYSICAL_VIEW, free);
    enable(ID_POLITICAL_VIEW, free);
    check(ID_VISOR, document->GetVisor() != 0);
    check(ID_LINES, document->GetLines() != 0);
    UpdateUndoCommands(free);
}

bool CMainFrame::Allowed(int id) {
    const bool heavy = id == ID_PLACE_VILLAGES || id == ID_VILLAGE_AREAS ||
                       id == ID_VILLAGE_STATISTICS;
    UpdateCommandUI(heavy);
    QAction* action = actions.value(id);
    return action && action->isEnabled();
}

// ---- Status bar ------------------------------------------------------------------

int CMainFrame::UpdateStatusBar() {
    if (landPane == 0 && unclaimedPane == 0)
        return 0;
    QLabel* land = panes.value(landPane);
    QLabel* unclaimed = panes.value(unclaimedPane);
    QLabel* selection = panes.value(selectionPane);
    CGameMap* map = document ? document->GetMap() : nullptr;
    if (!map) {
        land->setEnabled(false);
        land->setText(QString());
        unclaimed->setEnabled(false);
        unclaimed->setText(QString());
        return 0;
    }
    land->setText(QStringLiteral("Land %1(must be %2)")
                      .arg(map->CountPassable())
                      .arg(map->RequiredLandCells()));
    unclaimed->setText(QStringLiteral("Unclaimed land %1").arg(map->CountUnclaimed()));
    int have = 0;
    int need = 0;
    if (document->GetEditMode() != 1 && map->SelectionIsObject() &&
        map->GetObjectArea(map->selectedX, map->selectedY, &have, &need))
        selection->setText(QStringLiteral("Selected object area %1 (must be %2)").arg(have).arg(need));
    else
        selection->setText(QStringLiteral(" "));
    for (QLabel* label : {land, unclaimed, selection}) {
        label->setEnabled(true);
        label->repaint();
    }
    return 1;
}

void CMainFrame::ShowCellInfo(int x, int y, bool inside) {
    QLabel* label = panes.value(cellPane);
    const CGameMap* map = document->GetMap();
    if (!label)
        return;
    if (!inside || !map || x < map->left || x > map->right || y < map->bottom || y > map->top) {
        label->setText(QStringLiteral(" "));
        return;
    }
    label->setText(DescribeCell(*map, x, y));
}

void CMainFrame::ShowRefusal(const QString& text) {
    statusBar()->showMessage(text, 6000);
}

QString CMainFrame::PaneText(int index) const {
    QLabel* label = panes.value(index);
    return label ? label->text() : statusBar()->currentMessage();
}

bool CMainFrame::PaneEnabled(int index) const {
    QLabel* label = panes.value(index);
    return label ? label->isEnabled() : true;
}

// ---- Small commands ----------------------------------------------------------------

void CMainFrame::OnTileset(int n) {
    if (!document)
        return;
    document->SetTileset(n);
    document->UpdateAllViews(nullptr, kHintTileset);
    UpdateCommandUI(false);
}

void CMainFrame::OnPhysicalView() {
    if (!document || !Allowed(ID_PHYSICAL_VIEW))
        return;
    document->SetPhysicalView();
    UpdateCommandUI(false);
}

void CMainFrame::OnPoliticalView() {
    if (!document || !Allowed(ID_POLITICAL_VIEW))
        return;
    document->SetPoliticalView();
    UpdateCommandUI(false);
}

void CMainFrame::OnVisor() {
    if (!document)
        return;
    document->SetVisor(!document->GetVisor(), 1);
    UpdateCommandUI(false);
}

void CMainFrame::OnLines() {
    if (!document)
        return;
    document->SetLines(!document->GetLines());
    UpdateCommandUI(false);
}

void CMainFrame::OnRemoveAllAreas() {
    if (!Allowed(ID_REMOVE_AREAS))
        return;
    document->GetMap()->RemoveAllAreas();
    document->SetModifiedFlag(true);
    document->CommitStep(QStringLiteral("Remove All Areas"));
    document->UpdateAllViews(nullptr, kHintReinit);
}

// ---- Window events ---------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event) {
    // A running computation is cancelled first (the window closes once it
    // has stopped); a modified map is offered for saving.
    if (document->IsBusy()) {
        if (runningProgress && runningProgress->AskToCancel())
            closeAfterRun = true;
        event->ignore();
        return;
    }
    if (!document->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
    if (app)
        app->OnCleanClose();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // One document at a time: of several dropped files the last one stays.
    QString path;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            path = url.toLocalFile();
    if (path.isEmpty() || !app)
        return;
    event->acceptProposedAction();
    activateWindow();
    app->importNext = 0;
    app->OpenDocumentFile(path);
}
