/*
 * Asks for an object type and a number, and leaves the lookup to the caller.
 */
#include "ui/dialogs/GotoDlg.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>

CGotoDlg::CGotoDlg(QWidget* parent)
    : CDialog(parent, QStringLiteral("Goto City/Village"), 112, 61) {
    AddButton(kIdOk, QStringLiteral("Goto"), 60, 5, 50, 14, true);
    AddButton(kIdCancel, QStringLiteral("Cancel"), 60, 20, 50, 14);
    AddGroup(QStringLiteral("Object type"), 10, 5, 48, 35);
    typeGroup_ = new QButtonGroup(this);
    // The order matters: City comes first for index 0, Village second for 1.
    typeGroup_->addButton(AddRadio(1018, QStringLiteral("City"), 15, 15, 27, 10));
    typeGroup_->addButton(AddRadio(1019, QStringLiteral("Village"), 15, 25, 37, 10));
    AddStatic(0, QStringLiteral("Object Number"), 10, 45, 48, 8);
    AddEdit(1017, 60, 42, 40, 14, kEditDigits);
}

void CGotoDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, ControlAs<QLineEdit>(1017), number_);
    // The default number 0 is outside this range, so a number must be set or typed.
    DDV_MinMaxInt(dx, number_, 1, 10000);
    DDX_Radio(dx, typeGroup_, objectType_);
}
