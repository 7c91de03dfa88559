/*
 * Shows one map cell in read-only fields and lets the caller offer a single editable choice, the
 * check box. The texts and numbers travel through DoDataExchange, while the check box is set in
 * OnInitDialog and read in OnOK by hand.
 */
#include "ui/dialogs/FieldPropertiesDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

CFieldPropertiesDlg::CFieldPropertiesDlg(QWidget* parent)
    : CDialog(parent, QStringLiteral("Field Properties"), 177, 101) {
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    // The button reads "Close" but carries kIdOk, and there is no Cancel button here.
    AddButton(kIdOk, QStringLiteral("Close"), 65, 80, 50, 14, true);
    AddStatic(0, QStringLiteral("Field Type"), 10, 6, 34, 8, centred);
    AddEdit(1008, 50, 4, 50, 12, kEditReadOnly);
    passableBox_ = AddCheck(1033, QStringLiteral("Passable"), 125, 7, 45, 8);
    // Hidden and disabled until OnInitDialog applies the flags the caller set.
    passableBox_->hide();
    passableBox_->setEnabled(false);
    AddGroup(QStringLiteral("Coordinate"), 5, 25, 50, 50);
    AddStatic(0, QStringLiteral("x"), 10, 41, 10, 10, centred);
    AddEdit(1004, 25, 40, 25, 12, kEditDigits | kEditReadOnly);
    AddStatic(0, QStringLiteral("y"), 10, 55, 10, 8, centred);
    AddEdit(1005, 25, 53, 25, 12, kEditDigits | kEditReadOnly);
    AddGroup(QStringLiteral("Dominion"), 65, 25, 100, 50);
    AddStatic(1000, QStringLiteral("City:"), 87, 35, 20, 8, centred);
    AddEdit(1006, 120, 33, 30, 12, kEditDigits | kEditReadOnly);
    AddStatic(1001, QStringLiteral("Village:"), 85, 55, 24, 8);
    AddEdit(1007, 120, 53, 30, 12, kEditDigits | kEditReadOnly);
}

// Stores the values only; the fields show them at the next data exchange.
void CFieldPropertiesDlg::SetFieldProps(const QString& fieldType, int x, int y, int city,
                                        int village) {
    fieldType_ = fieldType;
    x_ = x;
    y_ = y;
    city_ = city;
    village_ = village;
}

void CFieldPropertiesDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, ControlAs<QLineEdit>(1007), village_);
    DDV_MinMaxInt(dx, village_, 0, 30000);
    DDX_Text(dx, ControlAs<QLineEdit>(1004), x_);
    // Coordinates may be negative, whereas city and village start at 0. OnOK reads even the
    // read-only fields back, so SetFieldProps needs values inside these ranges.
    DDV_MinMaxInt(dx, x_, -10000, 10000);
    DDX_Text(dx, ControlAs<QLineEdit>(1005), y_);
    DDV_MinMaxInt(dx, y_, -10000, 10000);
    DDX_Text(dx, ControlAs<QLineEdit>(1008), fieldType_);
    DDX_Text(dx, ControlAs<QLineEdit>(1006), city_);
    DDV_MinMaxInt(dx, city_, 0, 10000);
}

void CFieldPropertiesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    passableBox_->setVisible(showPassable_ != 0);
    passableBox_->setEnabled(passableChangeable_ != 0);
    passableBox_->setChecked(passable_ != 0);
}

void CFieldPropertiesDlg::OnOK() {
    if (!UpdateData(true)) return;
    // Reached only after the fields validate. A hidden box still holds the state given in
    // OnInitDialog, so passable_ then comes back unchanged.
    passable_ = passableBox_->isChecked() ? 1 : 0;
    EndOk();
}
