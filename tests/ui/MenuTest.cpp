// The menus, the toolbar and the window's own shortcuts written out as text:
// every item's text, keys, help, flags and command id, in order, so that a
// change to any of them shows up here.
#include <QMenuBar>
#include <QToolBar>

#include "tests/ui/MainFixture.h"

namespace {

// Gives the state of an action as words in a fixed order: check mark, off, hidden. A checked but
// disabled item becomes "[x] off", and a plain item that is enabled and visible gives an empty
// string.
QString Flags(const QAction* action) {
    QStringList flags;
    // Only checkable actions get brackets, so an unchecked option such as Summer differs in the
    // dump from a command that cannot be checked at all.
    if (action->isCheckable())
        flags << (action->isChecked() ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
    if (!action->isEnabled())
        flags << QStringLiteral("off");
    if (!action->isVisible())
        flags << QStringLiteral("hidden");
    return flags.join(QLatin1Char(' '));
}

// Writes one action as a line: id, keys in braces, text, status tip, tool tip and flags. The text
// keeps its ampersand and the tab before the shortcut, so a changed mnemonic shows up too.
QString Item(const QAction* action) {
    if (action->isSeparator())
        return QStringLiteral("-");
    // All shortcuts are listed, in the order they were set, so Undo gives "Ctrl+Z,Alt+Backspace".
    // PortableText keeps the spelling the same whatever the platform or language.
    QStringList keys;
    for (const QKeySequence& key : action->shortcuts())
        keys << key.toString(QKeySequence::PortableText);
    // The numbers in the pattern follow the argument list and not the position in the line, so the
    // keys, third argument, come out before the text. Passing all strings in one call replaces the
    // markers in a single pass, so a percent sign inside a menu text is left alone. The trim drops
    // the blank that empty flags leave at the end.
    return QStringLiteral("%1 {%3} %2 | %4 | %5 %6")
        .arg(QString::number(action->data().toInt()), action->text(), keys.join(QLatin1Char(',')),
             action->statusTip(), action->toolTip(), Flags(action))
        .trimmed();
}

// Lists the menus first, then the window's own actions, then one line for the toolbar. That order
// is part of the expected text, and two dumps can be compared line by line only because it does
// not vary.
QStringList Dump(CMainFrame& frame) {
    QStringList lines;
    // Each entry of the menu bar must own a menu, since its actions are read without a test for
    // null. The two blanks in front set items apart from the menu titles.
    for (QAction* top : frame.menuBar()->actions()) {
        lines << QStringLiteral("menu ") + top->text();
        for (QAction* action : top->menu()->actions())
            lines << QStringLiteral("  ") + Item(action);
    }
    // These are the actions added to the window itself, which have a shortcut but appear in no
    // menu, such as F6 for the next pane. The qualified call picks the list kept by QWidget.
    for (QAction* action : frame.QWidget::actions())
        lines << QStringLiteral("window ") + Item(action);
    QStringList tools;
    // Toolbar buttons are reduced to their ids, because the same commands already appear in full
    // in the menu lines. The toolbar line therefore stays equal when only their states change.
    for (QAction* action : frame.findChild<QToolBar*>()->actions())
        tools << (action->isSeparator() ? QStringLiteral("-")
                                        : QString::number(action->data().toInt()));
    lines << QStringLiteral("toolbar ") + tools.join(QLatin1Char(' '));
    return lines;
}

// The states of the commands that the two dumps differ in.
QStringList Differences(const QStringList& a, const QStringList& b) {
    QStringList lines;
    // Stops at the shorter list to keep the index valid, so surplus lines go unreported; the
    // caller has to compare the sizes first. The line from b is returned whole, which shows the
    // new state along with the item it belongs to.
    for (qsizetype i = 0; i < qMin(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            lines << b[i];
    return lines;
}

// The expected dump for the map the editor starts with, which has no city: Goto, the statistics
// and the area calculations are off, while Place Cities is on. A new, moved or reworded menu item
// must be entered here at its place, and in the list below as well if it changes state while the
// document is busy.
const QStringList kStartupMenus = {
    // clang-format off
    "menu &File",
    "  57600 {Ctrl+N} &New\tCtrl+N | Create a new document | New",
    "  57601 {Ctrl+O} &Open...\tCtrl+O | Open an existing document | Open",
    "  32788 {} &Import | Import an old format map | Import",
    "  32791 {} &Export | Export map as picture | Export",
    "  57603 {Ctrl+S} &Save\tCtrl+S | Save the active document | Save",
    "  57604 {} Save &As... | Save the active document with a new name | Save As",
    "  -",
    "  57607 {Ctrl+P} &Print...\tCtrl+P | Print the active document | Print",
    "  57609 {} Print Pre&view | Display full pages | Print Preview",
    "  57606 {} P&rint Setup... | Change the printer and printing options | Print Setup",
    "  -",
    "  57616 {} Recent File | Open this document | Recent File off",
    "  -",
    "  57665 {} E&xit | Quit the application; prompts to save documents | Exit",
    "menu &Edit",
    "  57643 {Ctrl+Z,Alt+Backspace} &Undo\tCtrl+Z | Undo the last action | Undo off",
    "  57644 {Ctrl+Shift+Z,Ctrl+Y} &Redo\tCtrl+Y | Redo the previously undone action | Redo off",
    "  -",
    "  57635 {Ctrl+X,Shift+Del} Cu&t\tCtrl+X | Cut the selection and put it on the Clipboard | Cut off",
    "  57634 {Ctrl+C,Ctrl+Ins} &Copy\tCtrl+C | Copy the selection and put it on the Clipboard | Copy off",
    "  57637 {Ctrl+V,Shift+Ins} &Paste\tCtrl+V | Insert Clipboard contents | Paste off",
    "menu &View",
    "  59392 {} &Toolbar | Show or hide the toolbar | Toggle ToolBar [x]",
    "  59393 {} &Status Bar | Show or hide the status bar | Toggle StatusBar [x]",
    "  57653 {} S&plit | Split the active window into panes | Split",
    "  -",
    "  32801 {Ctrl++,Ctrl+=,Ctrl++} Zoom &In\tCtrl++ | Show the map larger | Zoom In",
    "  32802 {Ctrl+-} Zoom &Out\tCtrl+- | Show more of the map | Zoom Out",
    "  32803 {} &Fit Map to Window | Show the whole map in the window | Fit Map to Window",
    "  32804 {Ctrl+0} &Actual Size\tCtrl+0 | Show the tiles at their own size | Actual Size",
    "  -",
    "  32805 {Ctrl+Home} Go to &Top-Left Corner\tCtrl+Home | Show the map's top-left corner | Top-Left Corner",
    "  32806 {Ctrl+End} Go to &Bottom-Right Corner\tCtrl+End | Show the map's bottom-right corner | Bottom-Right Corner",
    "menu &Tileset",
    "  32781 {} &Winter | Select winter tileset | Winter [x]",
    "  32782 {} &Summer | Select summer tileset | Summer [ ]",
    "  32784 {} &Desert | Select desert tileset | Desert [ ]",
    "menu Min&iMap",
    "  32785 {} &Physical View | Switch mini-map to physical view | Physical View [x]",
    "  32786 {} P&olitical View | Switch mini-map to political view | Political View [ ]",
    "  -",
    "  32787 {} &Visor | Switch on/off mini-map visor | Visor [x]",
    "  32793 {} &Lines | Lines between cities and it's villages | Lines [ ]",
    "menu &Map",
    "  32771 {} &Check Map Validity | Verify the map is matching QVN2 rules | Check Map Validity",
    "  32778 {} Check only City Areas | Check size of the city control areas | Check only City Areas",
    "  32775 {} City &statistics | Statistics of cities mutual position | City statistics off",
    "  32780 {} &Village statistics | Statistics of villages mutual position | Village statistics off",
    "  32794 {} &Map Statistic | Statistic of map cell types | Map Statistic",
    "  -",
    "  32795 {} Place Cities | Place the missing cities on the largest land mass | Place Cities",
    "  32774 {} Calculate City Areas | Calculate cities dominition areas | Calculate City Areas off",
    "  32776 {} Place Villages | Calculate village positions | Place Villages off",
    "  32777 {} Calculate Village Areas | Calculate villagies dominition areas | Calculate Village Areas off",
    "  -",
    "  32772 {} &Goto City | Goto to city by number | Goto City off",
    "  32773 {} Goto Village | Goto to village by number | Goto Village off",
    "  -",
    "  32779 {} &Properties | Map properties | Properties",
    "  32789 {} &Remove all areas | Remove all object areas | Remove all areas",
    "menu &Help",
    "  57664 {} &About QVN2Map... | Display program information, version number and copyright | About",
    "window 57680 {F6} Next Pane | Switch to the next window pane | Next Pane",
    "window 57681 {Shift+F6} Previous Pane | Switch back to the previous window pane | Previous Pane",
    "toolbar 57600 57601 57603 - 57635 57634 57637 - 57607 - 32771 - 57664",
    // clang-format on
};

// While a computation runs: what changes or writes the map is off, the
// views, the view options and Exit stay.
const QStringList kBusyChanges = {
    // clang-format off
    "  57600 {Ctrl+N} &New\tCtrl+N | Create a new document | New off",
    "  57601 {Ctrl+O} &Open...\tCtrl+O | Open an existing document | Open off",
    "  32788 {} &Import | Import an old format map | Import off",
    "  32791 {} &Export | Export map as picture | Export off",
    "  57603 {Ctrl+S} &Save\tCtrl+S | Save the active document | Save off",
    "  57604 {} Save &As... | Save the active document with a new name | Save As off",
    "  57607 {Ctrl+P} &Print...\tCtrl+P | Print the active document | Print off",
    "  57609 {} Print Pre&view | Display full pages | Print Preview off",
    "  57606 {} P&rint Setup... | Change the printer and printing options | Print Setup off",
    "  32785 {} &Physical View | Switch mini-map to physical view | Physical View [x] off",
    "  32786 {} P&olitical View | Switch mini-map to political view | Political View [ ] off",
    "  32771 {} &Check Map Validity | Verify the map is matching QVN2 rules | Check Map Validity off",
    "  32778 {} Check only City Areas | Check size of the city control areas | Check only City Areas off",
    "  32794 {} &Map Statistic | Statistic of map cell types | Map Statistic off",
    "  32795 {} Place Cities | Place the missing cities on the largest land mass | Place Cities off",
    "  32779 {} &Properties | Map properties | Properties off",
    "  32789 {} &Remove all areas | Remove all object areas | Remove all areas off",
    "  57664 {} &About QVN2Map... | Display program information, version number and copyright | About off",
    // clang-format on
};

// Dumps the menus twice, idle and busy, and compares the first with the full text and the second
// only by the lines that changed. Items that are off in both states, such as Undo, are therefore
// missing from the busy list.
TEST_F(EditorTest, MenusHoldTheirItemsInOrder) {
    frame->UpdateCommandUI(true);
    const QStringList startup = Dump(*frame);
    // As one text, for a line-by-line difference on failure.
    EXPECT_EQ(startup.join(QLatin1Char('\n')).toStdString(),
              kStartupMenus.join(QLatin1Char('\n')).toStdString());

    // Setting the flag is enough to get the busy state, with no computation running. The refresh
    // after it is needed because the dump reads the states stored in the actions.
    doc->SetBusy(true);
    frame->UpdateCommandUI(true);
    const QStringList busy = Dump(*frame);
    // Cleared before the assertion below, which leaves the function when it fails; TearDown would
    // otherwise meet a document that is still busy.
    doc->SetBusy(false);
    // Differences looks only at the length both lists share, so an item that appeared or vanished
    // while busy is caught here.
    ASSERT_EQ(busy.size(), startup.size());
    EXPECT_EQ(Differences(startup, busy).join(QLatin1Char('\n')).toStdString(),
              kBusyChanges.join(QLatin1Char('\n')).toStdString());
}

}  // namespace
