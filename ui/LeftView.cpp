/*
 * Fills the tool tree from a fixed table and turns the chosen item into the document's edit mode,
 * brush code and tool kind. Each item carries a data value, which decides what it does, and an
 * image index, which decides how it looks. The first OnInitialUpdate builds the tree; after that a
 * change of the current item runs through OnCurrentItemChanged to ChooseTool. Document hints
 * arrive in OnUpdate, which reloads the pictures or returns to the start tool.
 */
#include "ui/LeftView.h"

#include <QHeaderView>
#include <QScrollBar>

#include "ui/QVN2EditDoc.h"
#include "ui/RenderBridge.h"

namespace {
struct Leaf {
    const char* folder;
    const char* text;
    int image;
    int data;
};

const char* const kFolders[] = {"Ground Types", "Mountains", "Units", "Selection"};

// The folder text must equal an entry of kFolders, since BuildTree finds the parent by it; a leaf
// without a match would get no parent and stay out of the tree. The last number picks the tool in
// ChooseTool: Forest's 26 becomes brush code 24, and 102 becomes tool kind 2.
const Leaf kLeaves[] = {
    {"Ground Types", "No Land", 2, 2},
    {"Ground Types", "Land", 5, 5},
    {"Ground Types", "Sea", 50, 50},
    {"Ground Types", "Forest", 26, 26},
    {"Mountains", "Mountain Single", 49, 101},
    {"Mountains", "Mountain 2x2", 49, 102},
    {"Mountains", "Mountain 3x2", 49, 103},
    {"Mountains", "Mountain 2x3", 49, 104},
    {"Mountains", "Mountain 3x3", 49, 105},
    {"Units", "City", 3, 3},
    {"Units", "Village", 4, 4},
    {"Selection", "Select owner object", 3, 1000},
    {"Selection", "Link item with owner", 3, 1001},
};

constexpr int kDataRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
}  // namespace

CLeftView::CLeftView(CQVN2EditDoc* doc, QWidget* parent) : QTreeWidget(parent), document(doc) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(32, 32));
    setIndentation(43);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Long tool names scroll rather than shrink to "Mountain...".
    setTextElideMode(Qt::ElideNone);
    // The column grows to its widest label instead of fitting the viewport, which lets a
    // horizontal scroll bar appear.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::currentItemChanged, this, &CLeftView::OnCurrentItemChanged);
    document->AddView(this);
}

CLeftView::~CLeftView() { document->RemoveView(this); }

void CLeftView::BuildTree() {
    firstTime = false;
    for (const char* name : kFolders) {
        auto* folder = new QTreeWidgetItem(this, QStringList{QString::fromLatin1(name)});
        folder->setData(0, kDataRole, 0);
        folder->setData(0, kImageRole, 0);
    }
    for (const Leaf& leaf : kLeaves) {
        QTreeWidgetItem* parent = nullptr;
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (topLevelItem(i)->text(0) == QLatin1String(leaf.folder))
                parent = topLevelItem(i);
        auto* item = new QTreeWidgetItem(parent, QStringList{QString::fromLatin1(leaf.text)});
        item->setData(0, kDataRole, leaf.data);
        item->setData(0, kImageRole, leaf.image);
    }
    RefreshImages();
    startItem = ItemWithData(1000);
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setExpanded(true);
}

void CLeftView::RefreshImages() {
    const QPixmap closed = DocumentImage(document, 0);
    const QPixmap open = DocumentImage(document, 1);
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        QTreeWidgetItem* item = *it;
        const int image = item->data(0, kImageRole).toInt();
        QIcon icon;
        if (item->data(0, kDataRole).toInt() == 0) {
            icon.addPixmap(closed, QIcon::Normal);
            icon.addPixmap(open, QIcon::Selected);
        } else {
            // The same picture when selected: left alone, the style would
            // tint it with the highlight colour.
            const QPixmap tile = DocumentImage(document, image);
            icon.addPixmap(tile, QIcon::Normal);
            icon.addPixmap(tile, QIcon::Selected);
        }
        item->setIcon(0, icon);
    }
}

QTreeWidgetItem* CLeftView::ItemWithData(int data) const {
    QTreeWidgetItemIterator it(const_cast<CLeftView*>(this));
    for (; *it; ++it)
        if ((*it)->data(0, kDataRole).toInt() == data)
            return *it;
    return nullptr;
}

int CLeftView::FullWidth() const {
    return sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width() + 6;
}

void CLeftView::OnInitialUpdate() {
    if (firstTime) {
        BuildTree();
        emit toolsListed();
    }
    // setCurrentItem reaches ChooseTool through the currentItemChanged signal. When the start item
    // is already current no signal comes, so the tool is set directly.
    if (startItem && currentItem() != startItem)
        setCurrentItem(startItem);
    else if (startItem)
        ChooseTool(1000);
}

void CLeftView::OnUpdate(IDocView*, int hint) {
    // Only bits 0x02 and 0x04 matter here: 19 has the first and 4 the second, while 17 and 8 leave
    // the tree alone.
    if (hint & 0x02) {
        // The pictures follow the tileset.
        RefreshImages();
        viewport()->update();
    } else if (hint & 0x04) {
        OnInitialUpdate();
    }
}

void CLeftView::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // Putting the old item back fires this slot again; the flag makes that inner call return
    // before it sets a tool.
    if (reverting || !current)
        return;
    if (current->data(0, kDataRole).toInt() == 0) {
        // Folders can only be opened and closed, never chosen.
        reverting = true;
        setCurrentItem(previous);
        reverting = false;
        return;
    }
    ChooseTool(current->data(0, kDataRole).toInt());
}

void CLeftView::ChooseTool(int v) {
    const EditMode oldMode = document->GetEditMode();
    // Reset first, so that only the mountain branch below leaves a tool kind set.
    document->SetToolKind(kToolNone);
    if (v >= 2 && v <= 58) {
        document->SetBrushCode(v - 2);
        document->SetEditMode(kModePaintTerrain);
    } else if (v >= 100 && v <= 202) {
        document->SetEditMode(kModeMountains);
        document->SetToolKind(static_cast<ToolKind>(v - 100));
    } else if (v == 1000) {
        document->SetEditMode(kModeSelectOwner);
    } else if (v == 1001) {
        document->SetEditMode(kModeLinkOwner);
    }
    // A new brush code alone doesn't update the other views; only a change of mode does.
    if (document->GetEditMode() != oldMode)
        document->UpdateAllViews(this, kHintRedraw);
    emit toolChosen();
}
