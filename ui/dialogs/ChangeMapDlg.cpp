/*
 * Lays out a fixed-size form for renaming a map and growing or shrinking it, and moves the typed
 * values to and from the members. The caller fills those through the setters before the run and
 * reads them back afterwards. The control numbers given in the constructor are the only link to
 * DoDataExchange, so both places must use the same ones.
 */
#include "ui/dialogs/ChangeMapDlg.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include "model/MapLimits.h"
#include "ui/dialogs/NameField.h"

namespace {
// Taken from the model's own limit, so the accepted range follows it when it changes.
constexpr int kMaxOldSize = kMaxMapSide;
}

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
    // The four side fields lack the kEditDigits flag of the old-size fields, since they take a
    // sign: left 5 with right -2 describes a map three columns wider.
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

// When saving, each DDX call fills the member that the DDV call below it tests; swapped, the check
// would see the previous value.
void CChangeMapDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Name(dx, ControlAs<QLineEdit>(1008), name_);
    DDX_Text(dx, ControlAs<QLineEdit>(1012), cities_);
    DDV_MinMaxInt(dx, cities_, 1, 1000);
    DDX_Text(dx, ControlAs<QLineEdit>(1013), villages_);
    DDV_MinMaxInt(dx, villages_, 1, 3000);
    DDX_Text(dx, ControlAs<QLineEdit>(1007), addBottom_);
    DDV_MinMaxInt(dx, addBottom_, -20, 20);
    DDX_Text(dx, ControlAs<QLineEdit>(1029), addLeft_);
    DDV_MinMaxInt(dx, addLeft_, -20, 20);
    DDX_Text(dx, ControlAs<QLineEdit>(1006), addRight_);
    DDV_MinMaxInt(dx, addRight_, -20, 20);
    DDX_Text(dx, ControlAs<QLineEdit>(1030), addTop_);
    DDV_MinMaxInt(dx, addTop_, -20, 20);
    // The old size cannot be edited; its range is what a map file may hold,
    // so that the dialog of a large opened map can still be confirmed.
    DDX_Text(dx, ControlAs<QLineEdit>(1031), oldSizeX_);
    // The user cannot correct this field, so SetOldSize must supply 1 to kMaxOldSize before the
    // run; the default 0 is outside the range.
    DDV_MinMaxInt(dx, oldSizeX_, 1, kMaxOldSize);
    DDX_Text(dx, ControlAs<QLineEdit>(1032), oldSizeY_);
    DDV_MinMaxInt(dx, oldSizeY_, 1, kMaxOldSize);
}
