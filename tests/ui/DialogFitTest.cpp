// Every dialog at its default size shows its labels, buttons and group
// titles in full under the default font.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "render/TileSet.h"
#include "ui/dialogs/CellTypesDlg.h"
#include "ui/dialogs/ChangeMapDlg.h"
#include "ui/dialogs/ExportDlg.h"
#include "ui/dialogs/FieldPropertiesDlg.h"
#include "ui/dialogs/GotoDlg.h"
#include "ui/dialogs/NewMapDlg.h"
#include "ui/dialogs/ObjectPropertiesDlg.h"
#include "ui/dialogs/ProgressDlg.h"
#include "ui/dialogs/ReportDlg.h"

namespace {

// What does not fit, as "dialog: text (needs N, has M)".
QStringList Clipped(CDialog& dialog) {
    // The dialogs are never shown here, so their controls must be set up before any width is read.
    dialog.EnsureInitialised();
    QStringList out;
    auto check = [&](QWidget* w, const QString& text, int needed) {
        // isVisibleTo tells whether the widget would show if the dialog did, which works on a
        // closed dialog and leaves out hidden rows.
        if (!w->isVisibleTo(&dialog) || text.isEmpty())
            return;
        if (needed > w->width())
            out << QStringLiteral("%1: %2 (needs %3, has %4)")
                       .arg(dialog.windowTitle(), text)
                       .arg(needed)
                       .arg(w->width());
    };
    // Labels that wrap can go on to another line and picture labels have no text to clip, so both
    // are passed over.
    for (auto* label : dialog.findChildren<QLabel*>())
        if (!label->wordWrap() && label->pixmap().isNull())
            check(label, label->text(), label->sizeHint().width());
    // Push buttons: the text and the frame's margins (their size hint adds
    // the style's minimum width, which says nothing about the text).
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        QString text = button->text();
        // The ampersand marks the shortcut key and is not drawn, so it must not add to the width.
        text.remove(QLatin1Char('&'));
        check(button, text, button->fontMetrics().horizontalAdvance(text) + 12);
    }
    // Takes in check boxes and radio buttons, whose size hint includes the indicator; push buttons
    // were measured above.
    for (auto* button : dialog.findChildren<QAbstractButton*>())
        if (!qobject_cast<QPushButton*>(button))
            check(button, button->text(), button->sizeHint().width());
    for (auto* group : dialog.findChildren<QGroupBox*>())
        check(group, group->title(), group->fontMetrics().horizontalAdvance(group->title()) + 16);
    return out;
}

TEST(DialogFitTest, EveryDialogShowsItsTextsInFull) {
    // Declared before the makers because the cell types dialog is built from a reference to it.
    CTileSet tiles;
    // Functions rather than finished dialogs, so that each one is built, measured and destroyed
    // before the next.
    std::vector<std::function<std::unique_ptr<CDialog>()>> makers = {
        [] { return std::make_unique<CNewMapDlg>(); },
        [] { return std::make_unique<CChangeMapDlg>(); },
        [] { return std::make_unique<CGotoDlg>(); },
        [] {
            auto d = std::make_unique<CFieldPropertiesDlg>();
            // Long sample values, since empty fields would fit at any width.
            d->SetFieldProps(QStringLiteral("Mountain Pass"), -100, -100, 999, 2999);
            d->SetShowPassable(true);
            return d;
        },
        [] { return std::make_unique<CObjectPropertiesDlg>(); },
        [] { return std::make_unique<CProgressDlg>(); },
        [] { return std::make_unique<CMapCheckDlg>(); },
        [] { return std::make_unique<CMapStatisticsDlg>(); },
        [&tiles] { return std::make_unique<CCellTypesDlg>(tiles); },
        [] { return std::make_unique<CExportDlg>(RenderDocumentSource([] { return RenderDocument(); })); },
    };
    QStringList clipped;
    for (auto& make : makers) {
        auto dialog = make();
        clipped << Clipped(*dialog);
    }
    // The misfits of all dialogs are gathered first, so a single run lists every text that is cut
    // off.
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral("\n")).toStdString();
}

}  // namespace
