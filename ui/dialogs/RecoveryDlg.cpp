/*
 * Words the offer of a recovery copy from the texts it is given and adds three buttons, each of
 * which records its choice and ends the dialog. The caller runs it and then reads Result, which
 * stays kLater if no button was used.
 */
#include "ui/dialogs/RecoveryDlg.h"

#include <QLabel>
#include <QPushButton>

CRecoveryDlg::CRecoveryDlg(QWidget* parent, const QString& title, const QString& written,
                           const QString& savedMap)
    : CDialog(parent, QStringLiteral("Recover Map"), 250, 84) {
    // Both arguments go into one arg call, so a title that itself contains "%2" is not filled in a
    // second time.
    QString text = QStringLiteral("The editor did not close properly. A recovery copy of \"%1\" "
                                  "from %2 was found.")
                       .arg(title, written);
    text += savedMap.isEmpty()
                ? QStringLiteral("\n\nThe map was never saved.")
                : QStringLiteral("\n\nIt is newer than the saved map %1.").arg(savedMap);
    QLabel* label = AddStatic(1000, text, 7, 7, 236, 48);
    label->setWordWrap(true);
    struct Button {
        int id;
        const char* text;
        Choice choice;
    };
    const Button buttons[] = {{kIdRestore, "Restore", kRestore},
                              {kIdOpenSaved, "Open Saved Map", kOpenSaved},
                              {kIdDiscard, "Discard", kDiscard}};
    // The buttons start at 25, 93 and 161 units, each 62 wide with a gap of 6.
    int x = 25;
    for (const Button& b : buttons) {
        QPushButton* button =
            AddButton(b.id, QString::fromLatin1(b.text), x, 62, 62, 14, b.choice == kRestore);
        // Copied because the click comes after the constructor has returned, when the local array
        // behind b is gone.
        const Choice choice = b.choice;
        connect(button, &QPushButton::clicked, this, [this, choice] {
            this->choice = choice;
            EndOk();
        });
        x += 68;
    }
    if (savedMap.isEmpty())
        ControlAs<QPushButton>(kIdOpenSaved)->setEnabled(false);
}
