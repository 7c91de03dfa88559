// The tool tree at the left of the main window: four folders of editing
// tools, each shown with the tile of what it paints. Choosing a tool sets
// the document's edit mode, brush code and tool kind; the window hears of it
// through the signals.
#pragma once

#include <QTreeWidget>

#include "ui/DocView.h"

class CQVN2EditDoc;

class CLeftView : public QTreeWidget, public IDocView {
    Q_OBJECT
public:
    // The width that shows every label in full, the scroll bar beside them.
    int FullWidth() const;
    explicit CLeftView(CQVN2EditDoc* document, QWidget* parent = nullptr);
    ~CLeftView() override;

    void OnInitialUpdate() override;
    void OnUpdate(IDocView* sender, int hint) override;

    // The item with the given data value (folders have 0), or null.
    QTreeWidgetItem* ItemWithData(int data) const;
    QTreeWidgetItem* StartItem() const { return startItem; }
    // Sets the tool of data value v, as choosing its item does.
    void ChooseTool(int v);

signals:
    // The tree got its tools (their labels decide the width it needs).
    void toolsListed();
    // A tool was chosen: the selection's counts may show or go.
    void toolChosen();

private:
    void BuildTree();
    void RefreshImages();
    void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

    CQVN2EditDoc* document;
    bool firstTime = true;
    QTreeWidgetItem* startItem = nullptr;
    bool reverting = false;
};
