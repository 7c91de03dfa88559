#include "ui/dialogs/ReportDlg.h"

#include <QPlainTextEdit>

CReportDlg::CReportDlg(QWidget* parent, const QString& title, int height, int textHeight,
                       int buttonY)
    : CDialog(parent, title, 217, height) {
    AddReport(1025, 5, 5, 210, textHeight);
    AddButton(kIdOk, QStringLiteral("OK"), 83, buttonY, 50, 14, true);
}

void CReportDlg::DoDataExchange(CDataExchange& dx) {
    // The report is read-only: it is only shown, never read back, so the
    // CRLF line ends of the text stay as the caller gave them.
    if (dx.saveAndValidate) return;
    QString shown = text_;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A report is never cut at a length limit: losing its end would hide
    // findings.
    DDX_Text(dx, ControlAs<QPlainTextEdit>(1025), shown);
}

CMapStatisticsDlg::CMapStatisticsDlg(QWidget* parent)
    : CReportDlg(parent, QStringLiteral("Map statistics"), 181, 150, 160) {}

CMapCheckDlg::CMapCheckDlg(QWidget* parent)
    : CReportDlg(parent, QStringLiteral("Map Check"), 231, 205, 215) {}
