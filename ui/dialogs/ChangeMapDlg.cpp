/*
 * Builds the map properties form and moves its values between the edit boxes and the dialog's
 * members. The constructor creates each box under a numeric id, and the exchange finds it again by
 * that id, through ControlId for the number fields. An id changed in one place must therefore
 * change in the other.
 */
#include "ui/dialogs/ChangeMapDlg.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "ui/dialogs/NameField.h"

namespace {
// The edit control of each number field.
int ControlId(PropertiesField field) {
    switch (field) {
    case PropertiesField::kCities: return 1012;
    case PropertiesField::kVillages: return 1013;
    case PropertiesField::kAddBottom: return 1007;
    case PropertiesField::kAddLeft: return 1029;
    case PropertiesField::kAddRight: return 1006;
    case PropertiesField::kAddTop: return 1030;
    case PropertiesField::kOldColumns: return 1031;
    // Old rows leave the switch for the return below it, which also answers for any value without
    // a case.
    case PropertiesField::kOldRows: break;
    }
    return 1032;
}
}  // namespace

CChangeMapDlg::CChangeMapDlg(QWidget* parent)
    : CDialog(parent, QStringLiteral("Change Map Properties"), 187, 135) {
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    AddButton(kIdOk, QStringLiteral("Change Map"), 85, 115, 50, 14, true);
    AddButton(kIdCancel, QStringLiteral("Cancel"), 137, 115, 50, 14);
    AddGroup(QStringLiteral("Map Name"), 5, 0, 165, 30);
    MakeNameField(AddEdit(1008, 10, 10, 155, 15));
    AddGroup(QStringLiteral("Change Map Size"), 5, 35, 75, 90);
    QLabel* hint = AddStatic(0, QStringLiteral("+n - add rows/cols\n-n - delete rows/cols"),
                             10, 45, 65, 20, centred);
    hint->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    AddStatic(0, QStringLiteral("left"), 12, 70, 21, 8, centred);
    // The four side boxes are made without kEditDigits, since deleting rows or columns needs a
    // minus sign.
    AddEdit(1029, 10, 79, 25, 15);
    AddStatic(0, QStringLiteral("right"), 45, 70, 25, 8, centred);
    AddEdit(1006, 45, 80, 25, 15);
    AddStatic(0, QStringLiteral("top"), 15, 95, 15, 10, centred);
    AddEdit(1030, 10, 105, 25, 15);
    AddStatic(0, QStringLiteral("bottom"), 45, 95, 25, 10, centred);
    AddEdit(1007, 45, 105, 25, 15);
    AddGroup(QStringLiteral("Extended map properties"), 90, 35, 90, 40);
    AddStatic(0, QStringLiteral("Cities"), 100, 45, 28, 8, centred);
    AddEdit(1012, 101, 55, 25, 15);
    AddStatic(0, QStringLiteral("Villages"), 134, 45, 37, 8, centred);
    AddEdit(1013, 140, 55, 25, 15);
    AddGroup(QStringLiteral("Old map size"), 90, 80, 90, 30);
    AddStatic(0, QStringLiteral("X"), 95, 93, 8, 8, centred);
    AddEdit(1031, 105, 90, 25, 15, kEditDigits | kEditReadOnly);
    AddStatic(0, QStringLiteral("Y"), 135, 92, 8, 10, centred);
    AddEdit(1032, 145, 90, 25, 15, kEditDigits | kEditReadOnly);
}

void CChangeMapDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Name(dx, ControlAs<QLineEdit>(1008), name_);
    // The rule table decides which fields are exchanged and in what order, so a field listed there
    // needs a box that ControlId can name.
    for (const PropertiesFieldRule& rule : kPropertiesFields) {
        int value = Number(rule.field);
        DDX_Text(dx, ControlAs<QLineEdit>(ControlId(rule.field)), value);
        // Stored before the range check, so numbers_ already holds the value even when the check
        // refuses it.
        numbers_.At(rule.field) = value;
        DDV_MinMaxInt(dx, value, rule.range.low, rule.range.high);
    }
}
