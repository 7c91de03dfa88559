// "Calculation progress": the modeless window of a running computation,
// with two captions and two bars. It has no buttons and cannot be closed by
// the user: a computation, once confirmed, runs to its end. The caller
// creates it, sets captions and bars while the computation runs, and
// destroys it afterwards.
#pragma once

#include "ui/framework/Dialog.h"

class QProgressBar;

class CProgressDlg : public CDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent = nullptr);

    // Shows the window centred over its parent and brings it to the front.
    void Create();

    QProgressBar* UpperBar() const { return upper_; }
    QProgressBar* LowerBar() const { return lower_; }

    QString UpperCaption() const { return upperCaption_; }
    QString LowerCaption() const { return lowerCaption_; }
    // Set the fields; UpdateData(false) pushes them to the window.
    void SetUpperCaption(const QString& text) { upperCaption_ = text; }
    void SetLowerCaption(const QString& text) { lowerCaption_ = text; }
    // Both captions at once, pushed to the window at once.
    void SetCaptions(const QString& upper, const QString& lower);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override {}      // no buttons; Enter does nothing
    void OnCancel() override {}  // Esc and the close box neither
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* upper_;
    QProgressBar* lower_;
    QString lowerCaption_;
    QString upperCaption_;
};
