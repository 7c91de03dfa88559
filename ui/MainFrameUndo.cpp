// Edit > Undo and Redo: the menu names the step they take back or do
// again, and the views follow the map wherever the step had changed it.
#include <QAction>

#include "model/MapHistory.h"
#include "ui/MainFrame.h"
#include "ui/QVN2EditDoc.h"
#include "ui/QVN2EditView.h"
#include "ui/SmallView.h"

void CMainFrame::UpdateUndoCommands(bool free) {
    const CMapHistory& history = document->History();
    // Not in the middle of a stroke either: the step is not done yet.
    const bool editable = free && document->GetMap() && !document->InStep();
    auto show = [this](int id, const QString& verb, const QString& keys, bool on,
                       const std::string& step) {
        QAction* action = Action(id);
        if (!action)
            return;
        QString text = verb;
        if (on && !step.empty())
            text += QLatin1Char(' ') + QString::fromStdString(step);
        action->setText(text + QLatin1Char('\t') + keys);
        action->setEnabled(on);
    };
    show(ID_EDIT_UNDO, QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"),
         editable && history.CanUndo(), history.UndoName());
    show(ID_EDIT_REDO, QStringLiteral("&Redo"), QStringLiteral("Ctrl+Y"),
         editable && history.CanRedo(), history.RedoName());
}

void CMainFrame::OnEditUndo() {
    if (Allowed(ID_EDIT_UNDO))
        AfterHistoryMove(document->Undo());
}

void CMainFrame::OnEditRedo() {
    if (Allowed(ID_EDIT_REDO))
        AfterHistoryMove(document->Redo());
}

void CMainFrame::AfterHistoryMove(int outcome) {
    if (outcome == 0)
        return;
    if (outcome == 2) {
        // A resize taken back or done again: everything starts anew.
        document->UpdateAllViews(nullptr, kHintReinit);
    } else {
        // The view stays where it is; the mini-map is drawn anew, since the
        // step may have changed cells anywhere.
        document->UpdateAllViews(nullptr, kHintRedraw);
        smallView->OnInitialUpdate();
    }
    UpdateStatusBar();
    UpdateCommandUI(false);
}
