// "Calculation progress": the modeless window of a running computation,
// with two captions, two bars and a Cancel button. Closing it (or Esc) asks
// whether to cancel; either way the window stays until the caller, which
// creates it and sets captions and bars while the computation runs,
// destroys it.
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

    // Asks whether to cancel (as closing the window does); true when the
    // user wants to, and then cancelRequested() has been emitted.
    bool AskToCancel();
    bool IsCancelling() const { return cancelling_; }

signals:
    void cancelRequested();

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnOK() override {}  // Enter does nothing
    void OnCancel() override;  // Esc asks, as the close box does
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* upper_;
    QProgressBar* lower_;
    QString lowerCaption_;
    QString upperCaption_;
    bool cancelling_ = false;
    void CancelNow();
};
