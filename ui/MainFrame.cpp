/*
 * Builds the main window around one document and keeps its caption, command states and status
 * panes in step with it. Signals from the document refresh the caption and the commands; signals
 * from the views refresh the status bar and the width of the tool column. Commands go the other
 * way: they change the document, then refresh the commands or the views. The menus must be made
 * first, because the toolbar, the status bar and the recent files look up their actions in the
 * shared table. The host may be null, and what needs it is then skipped.
 */
#include "ui/MainFrame.h"

#include <QApplication>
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
#include "model/EditorRules.h"
#include "model/GameMap.h"
#include "ui/CellInfo.h"
#include "ui/FrameHost.h"
#include "ui/LeftView.h"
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

// Asks the desktop theme first and falls back to the style's standard icon or to DrawnIcon.
// ID_CHECK_MAP has no case here, so it always gets the drawn tick.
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

CMainFrame::CMainFrame(IFrameHost* frameHost, CQVN2EditDoc* doc)
    : host(frameHost), document(doc) {
    setAcceptDrops(true);
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreatePanes();

    // The callback captures this window, which is why the destructor replaces it with an empty
    // one.
    document->SetCompleteMapMaker([this](CGameMap& map) { MakeCompleteMap(map); });
    connect(document, &CQVN2EditDoc::titleChanged, this, &CMainFrame::UpdateCaption);
    connect(document, &CQVN2EditDoc::modifiedChanged, this, [this] {
        UpdateCaption();
        UpdateCommandUI(false);
    });
    // False skips the rules that check the whole map, so these signals don't set off such a check
    // each time.
    connect(document, &CQVN2EditDoc::viewsUpdated, this, [this] { UpdateCommandUI(false); });
    connect(document, &CQVN2EditDoc::historyChanged, this, [this] { UpdateCommandUI(false); });
    RebuildRecentFiles();
    UpdateCaption();
    UpdateCommandUI(false);
}

CMainFrame::~CMainFrame() {
    document->SetCompleteMapMaker({});
    // The views leave the document before they go.
    delete outerSplitter;
    outerSplitter = nullptr;
}

void CMainFrame::CreateToolBar() {
    toolBar = addToolBar(QStringLiteral("Standard"));
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(16, 16));
    // Zero stands for a separator. The other ids must already have their actions from CreateMenus,
    // because the loop uses the looked-up pointer directly.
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
    // The two connections mirror each other: the menu item shows or hides the toolbar, and a
    // change of its visibility by other means updates the check mark. They don't loop, as setting
    // a check state that already holds emits nothing.
    QAction* toggle = actions.value(ID_VIEW_TOOLBAR);
    connect(toggle, &QAction::toggled, toolBar, &QWidget::setVisible);
    connect(toolBar, &QToolBar::visibilityChanged, toggle, &QAction::setChecked);
}

void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    panes.append(nullptr);  // the message pane is the status bar's own
    // The message pane says "Ready" whenever no command's help is shown.
    connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& text) {
        // Showing the text emits messageChanged again, but with text that isn't empty, so the
        // handler stops after one round.
        if (text.isEmpty())
            bar->showMessage(QStringLiteral("Ready"));
    });
    bar->showMessage(QStringLiteral("Ready"));
    // Samples that only set each label's minimum width, with 8 pixels to spare. Their order gives
    // the pane indices 1 to 3 assigned after the loop, so both must change together.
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
    // Position 0 puts this pane first among the permanent ones on screen, yet it is appended last
    // to the list, so its index is 4.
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
    leftView = new CLeftView(document, innerSplitter);
    editView = new CQVN2EditView(document, outerSplitter);
    // The views tell the window what its status bar shows; the tool column
    // widens to the labels the tree holds.
    connect(leftView, &CLeftView::toolsListed, this, &CMainFrame::FitToolColumn);
    connect(leftView, &CLeftView::toolChosen, this, [this] { UpdateStatusBar(); });
    connect(editView, &CQVN2EditView::statusChanged, this, [this] { UpdateStatusBar(); });
    connect(editView, &CQVN2EditView::refused, this, &CMainFrame::ShowRefusal);
    connect(editView, &CQVN2EditView::pointerOverCell, this,
            [this](int x, int y) { ShowCellInfo(x, y); });
    connect(editView, &CQVN2EditView::pointerLeft, this, [this] { ShowCellInfo(0, 0, false); });
    // Print Setup and printing share one printer.
    if (host)
        editView->SetPrinterSource([this] { return &host->Printer(); });
    // The views are already children of their splitters; adding them again in turn fixes the
    // order: mini-map above tool tree, and that column left of the map view. The sizes and stretch
    // factors rely on these positions.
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
    // With a window 1000 pixels wide and labels that need 230, the sizes are 230 and 770. In a
    // very narrow window the floor of 100 keeps the second size positive, and the splitter scales
    // both to the room it has.
    outerSplitter->setSizes({left, qMax(100, width() - left)});
    innerSplitter->setSizes({160, qMax(100, height() - 160)});
}

void CMainFrame::FitToolColumn() {
    // Only ever wider: a width the user chose (or the settings brought back)
    // that shows the labels stays.
    if (panesRestored)
        return;
    // Moves the boundary and keeps the sum: with sizes 200 and 600 and a need of 240, they become
    // 240 and 560.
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
    // Adding 3 before the remainder keeps the index from going negative: from pane 0 with step -1,
    // (0 - 1 + 3) % 3 gives 2, the map view. If no pane has the focus, a forward step starts at
    // the first and a backward one at the last.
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
    const int count = host ? host->RecentFiles().Count() : 0;
    placeHolder->setVisible(count == 0);
    for (int i = 0; i < count; ++i) {
        const QString path = host->RecentFiles().Entry(i);
        QAction* action = new QAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()), this);
        action->setStatusTip(path);
        // Ids start one above the place holder's, which keeps its own: the first file gets 57617.
        action->setData(ID_FILE_MRU_FILE1 + 1 + i);
        // The handler holds the position and not the path, so the menu must be rebuilt whenever
        // the host's list changes, or an item would open another file. While a computation runs
        // the click does nothing.
        connect(action, &QAction::triggered, this, [this, i] {
            if (host && !document->IsBusy())
                host->OnOpenRecentFile(i);
        });
        fileMenu->insertAction(recentSeparator, action);
        recentActions.append(action);
    }
}

void CMainFrame::UpdateCaption() {
    // The file, not the map's own name (that one is in Properties).
    const QString path = document->GetPathName();
    const QString file = path.isEmpty() ? QString::fromLatin1(kUntitledName) : QFileInfo(path).fileName();
    setWindowTitle(file + (document->IsModified() ? QStringLiteral("*") : QString()) +
                   QStringLiteral(" - ") + kWindowTitle);
}

// ---- Status bar ------------------------------------------------------------------

int CMainFrame::UpdateStatusBar() {
    // Both indices are 0 until CreateStatusBar has set them, so an early call returns before
    // touching a label.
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
    // The tests run left to right, so GetObjectArea, which fills have and need, is asked only
    // outside terrain painting and when the selection is an object. If any test fails the pane
    // goes blank.
    if (document->GetEditMode() != kModePaintTerrain && map->SelectionIsObject() &&
        map->GetObjectArea(map->selectedX, map->selectedY, &have, &need))
        selection->setText(QStringLiteral("Selected object area %1 (must be %2)").arg(have).arg(need));
    else
        selection->setText(QStringLiteral(" "));
    for (QLabel* label : {land, unclaimed, selection}) {
        label->setEnabled(true);
        // Paints at once instead of waiting for the event loop, so the new counts show even if
        // more work follows.
        label->repaint();
    }
    return 1;
}

void CMainFrame::ShowCellInfo(int x, int y, bool inside) {
    QLabel* label = panes.value(cellPane);
    const CGameMap* map = document->GetMap();
    if (!label)
        return;
    // The edges belong to the map, and bottom is the smaller y bound, top the larger. Outside
    // them, or without a map, the pane is blanked, so DescribeCell only gets cells within the
    // bounds.
    if (!inside || !map || x < map->left || x > map->right || y < map->bottom || y > map->top) {
        label->setText(QStringLiteral(" "));
        return;
    }
    label->setText(DescribeCell(*map, x, y));
}

void CMainFrame::ShowRefusal(const QString& text) {
    // After 6 seconds the bar clears the text, and the messageChanged handler from CreateStatusBar
    // puts "Ready" back.
    statusBar()->showMessage(text, 6000);
}

QString CMainFrame::PaneText(int index) const {
    // Pane 0 holds a null place holder, so it answers with the status bar's current message; an
    // index out of range does the same.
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
    // The map is changed first, then marked modified and committed as one named step, and the
    // views are told last, when the map is finished. The hint 17 lacks bits 0x02 and 0x04, so the
    // tool tree keeps its pictures and its chosen tool.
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
        // Agreeing to cancel only marks the window for closing later; the event is refused either
        // way, since the computation is still running.
        if (runningProgress && runningProgress->AskToCancel())
            closeAfterRun = true;
        event->ignore();
        return;
    }
    // False keeps the window open. The host hears of the close only past this point, once the
    // event is accepted.
    if (!document->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
    if (host)
        host->OnCleanClose();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Only the presence of URLs is tested here; whether one is a local file is decided in
    // dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // One document at a time: of several dropped files the last one stays.
    QString path;
    // Each local file replaces the one before, and other URLs are passed over: of a.map, b.map and
    // a web link, b.map is opened.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            path = url.toLocalFile();
    if (path.isEmpty() || !host)
        return;
    event->acceptProposedAction();
    activateWindow();
    host->OpenDroppedFile(path);
}
