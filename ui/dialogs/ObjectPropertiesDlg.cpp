/*
 * Lays out an object's description as read-only fields around one editable name and exchanges them
 * with the members. Callers store the values first; the base dialog copies them into the controls
 * on the first show and reads them back when Close is pressed. Member and control are joined only
 * by the number used in both the constructor and DoDataExchange, so the two must change together.
 */
#include "ui/dialogs/ObjectPropertiesDlg.h"

#include <QLabel>
#include <QLineEdit>

#include "ui/dialogs/NameField.h"

CObjectPropertiesDlg::CObjectPropertiesDlg(QWidget* parent)
    : CDialog(parent, QStringLiteral("Object Properties"), 177, 113) {
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    // Close carries the OK id, so it runs the validated read-back and a new name reaches name_.
    // Leaving with Esc skips that and keeps the old name.
    AddButton(kIdOk, QStringLiteral("Close"), 65, 92, 50, 14, true);
    AddStatic(0, QStringLiteral("Object Type"), 7, 9, 39, 8);
    AddEdit(1032, 49, 7, 32, 12, kEditCentred | kEditReadOnly);
    AddStatic(0, QStringLiteral("Object Area"), 83, 9, 37, 8);
    AddEdit(1033, 123, 7, 41, 12, kEditCentred | kEditReadOnly);
    AddStatic(0, QStringLiteral("Object Name"), 13, 24, 44, 11);
    MakeNameField(AddEdit(1008, 59, 21, 102, 12));
    AddGroup(QStringLiteral("Coordinate"), 7, 36, 50, 50);
    AddStatic(0, QStringLiteral("x"), 12, 52, 10, 10, centred);
    AddEdit(1004, 27, 51, 25, 12, kEditDigits | kEditReadOnly);
    AddStatic(0, QStringLiteral("y"), 12, 66, 10, 8, centred);
    AddEdit(1005, 27, 64, 25, 12, kEditDigits | kEditReadOnly);
    AddGroup(QStringLiteral("Dominion"), 67, 36, 100, 50);
    AddStatic(1000, QStringLiteral("City:"), 92, 46, 14, 8, centred);
    AddEdit(1006, 122, 44, 30, 12, kEditDigits | kEditReadOnly);
    AddStatic(1001, QStringLiteral("Village:"), 87, 66, 24, 8);
    AddEdit(1007, 122, 64, 30, 12, kEditDigits | kEditReadOnly);
}

// Only stores the values. The automatic load happens once, so after the first show a change needs
// UpdateData(false) to appear.
void CObjectPropertiesDlg::SetObjectProps(const QString& objectType, int x, int y, int city,
                                          int village, const QString& area) {
    objectType_ = objectType;
    x_ = x;
    y_ = y;
    city_ = city;
    village_ = village;
    area_ = area;
}

// Each DDV call must come right after the DDX call for its value, because both the error focus and
// the length limit apply to the control prepared last. A refusal ends the exchange midway: if x is
// refused, city_, village_ and x_ have already been overwritten while name_ has not.
void CObjectPropertiesDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, ControlAs<QLineEdit>(1006), city_);
    DDV_MinMaxInt(dx, city_, 0, 10000);
    DDX_Text(dx, ControlAs<QLineEdit>(1007), village_);
    DDV_MinMaxInt(dx, village_, 0, 10000);
    DDX_Text(dx, ControlAs<QLineEdit>(1004), x_);
    DDV_MinMaxInt(dx, x_, -10000, 10000);
    DDX_Text(dx, ControlAs<QLineEdit>(1005), y_);
    DDV_MinMaxInt(dx, y_, -10000, 10000);
    DDX_Text(dx, ControlAs<QLineEdit>(1032), objectType_);
    DDX_Name(dx, ControlAs<QLineEdit>(1008), name_);
    DDX_Text(dx, ControlAs<QLineEdit>(1033), area_);
    DDV_MaxChars(dx, area_, 10);
}
