// "Map statistics" and "Map Check": a read-only multi-line report with an
// OK button. The two differ only in their size.
#pragma once

#include "ui/framework/Dialog.h"

class CReportDlg : public CDialog {
    Q_OBJECT
public:
    // The report text (lines ending in CRLF).
    QString Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    void SetText(const std::string& text) { text_ = QString::fromLocal8Bit(text.c_str()); }

protected:
    // Sizes in dialog units: the dialog's height, the text's height and the
    // OK button's top.
    CReportDlg(QWidget* parent, const QString& title, int height, int textHeight,
               int buttonY);
    void DoDataExchange(CDataExchange& dx) override;
    // The report grows with the window; the button stays centred below it.
    void resizeEvent(QResizeEvent* event) override;

private:
    QString text_;
    int textBottomGap_ = 0;  // pixels from the report's bottom to the window's
    int buttonBottomGap_ = 0;
};

class CMapStatisticsDlg : public CReportDlg {
    Q_OBJECT
public:
    explicit CMapStatisticsDlg(QWidget* parent = nullptr);
};

class CMapCheckDlg : public CReportDlg {
    Q_OBJECT
public:
    explicit CMapCheckDlg(QWidget* parent = nullptr);
};
