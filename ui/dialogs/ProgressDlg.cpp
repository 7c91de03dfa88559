/*
 * Shows the captions and bars of a running computation and turns the ways of stopping it into one
 * signal. The Cancel button goes straight to CancelNow, while Esc and the close box go through the
 * question in AskToCancel first. Both paths share cancelling_, so cancelRequested is emitted at
 * most once. None of them hides the window.
 */
#include "ui/dialogs/ProgressDlg.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "ui/framework/Prompter.h"

namespace {
constexpr int kMaxCaption = 255;
}

CProgressDlg::CProgressDlg(QWidget* parent)
    : CDialog(parent, QStringLiteral("Calculation progress"), 186, 99) {
    setModal(false);
    // A title bar without system menu or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    AddEdit(1029, 5, 5, 175, 15, kEditReadOnly);
    upper_ = AddProgress(1027, 5, 25, 175, 10);
    AddEdit(1028, 5, 45, 175, 15, kEditReadOnly);
    lower_ = AddProgress(1026, 5, 65, 175, 10);
    // AddButton has already wired this id to OnCancel, which asks. Without dropping that
    // connection one click would run both OnCancel and CancelNow.
    QPushButton* cancel = AddButton(kIdCancel, QStringLiteral("Cancel"), 130, 81, 50, 14);
    // The button cancels without asking: it says what it does.
    disconnect(cancel, nullptr, this, nullptr);
    connect(cancel, &QPushButton::clicked, this, &CProgressDlg::CancelNow);
}

void CProgressDlg::CancelNow() {
    if (cancelling_)
        return;
    // Set before the signal, so a slot that calls back into this dialog finds the cancellation
    // already under way.
    cancelling_ = true;
    if (QWidget* button = Control(kIdCancel))
        button->setEnabled(false);
    emit cancelRequested();
}

bool CProgressDlg::AskToCancel() {
    // Once cancelling, the answer is yes without a second question or a second signal.
    if (cancelling_)
        return true;
    if (Question(QStringLiteral("Cancel the calculation? The map stays as it was before it."),
                 windowTitle(), MsgButtons::YesNo, MsgIcon::Question) != MsgAnswer::Yes)
        return false;
    CancelNow();
    return true;
}

void CProgressDlg::OnCancel() { AskToCancel(); }

void CProgressDlg::Create() {
    EnsureInitialised();
    const QWidget* p = parentWidget();
    QRect area = p ? p->window()->frameGeometry()
                   : (screen() ? screen()->availableGeometry() : QRect());
    // Subtracting half the dialog's size centres it. With the area's centre at (500, 400) and a
    // dialog of 300 by 160 pixels, rect().center() is (149, 79) and the window moves to (351,
    // 321). Without a valid area the position is left to the system.
    if (area.isValid()) move(area.center() - rect().center());
    show();
    raise();
    activateWindow();
}

void CProgressDlg::SetCaptions(const QString& upper, const QString& lower) {
    upperCaption_ = upper;
    lowerCaption_ = lower;
    UpdateData(false);
}

void CProgressDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, ControlAs<QLineEdit>(1028), lowerCaption_);
    DDV_MaxChars(dx, lowerCaption_, kMaxCaption);
    DDX_Text(dx, ControlAs<QLineEdit>(1029), upperCaption_);
    DDV_MaxChars(dx, upperCaption_, kMaxCaption);
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    // Only the caller ends the window (by destroying it).
    event->ignore();
    AskToCancel();
}
