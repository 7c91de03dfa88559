#include "ui/dialogs/ReportDlg.h"

#include <QPlainTextEdit>

#include <algorithm>

CReportDlg::CReportDlg(QWidget* parent, const QString& title, int height, int textHeight,
                       int buttonY)
    : CDialog(parent, title, 217, height) {
    AddReport(1025, 5, 5, 210, textHeight);
    AddButton(kIdOk, QStringLiteral("OK"), 83, buttonY, 50, 14, true);
    // Long reports read better in a larger window: the designed size is the
    // smallest.
    textBottomGap_ = Units().ToPixelsY(height - 5 - textHeight);
    buttonBottomGap_ = Units().ToPixelsY(height - buttonY);
    const QSize designed = size();
    setMinimumSize(designed);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

void CReportDlg::resizeEvent(QResizeEvent* event) {
    CDialog::resizeEvent(event);
    QWidget* report = Control(1025);
    QWidget* button = Control(kIdOk);
    if (!report || !button)
        return;
    const int margin = report->x();
    report->setGeometry(margin, report->y(), width() - 2 * margin,
                        std::max(20, height() - report->y() - textBottomGap_));
    button->move((width() - button->width()) / 2, height() - buttonBottomGap_);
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
