// The start-up offer of a recovery copy left by an editor that did not
// close: restore it, open the saved map instead, or discard it.
#pragma once

#include "ui/framework/Dialog.h"

class CRecoveryDlg : public CDialog {
    Q_OBJECT
public:
    enum Choice { kLater, kRestore, kOpenSaved, kDiscard };
    static constexpr int kIdRestore = 1001;
    static constexpr int kIdOpenSaved = 1002;
    static constexpr int kIdDiscard = 1003;

    // savedMap: the map's file, empty when it was never saved.
    CRecoveryDlg(QWidget* parent, const QString& title, const QString& written,
                 const QString& savedMap);
    Choice Result() const { return choice; }

private:
    Choice choice = kLater;  // closed without a choice: the copy stays
};
