/*
 * Builds the form for a new map and carries its values between the members and the controls, which
 * are found by their numeric ids. Loading fills the controls and then sets which check boxes are
 * enabled. On OK the fields are read back and range-checked one by one, and only then are the
 * numbers checked against each other, so the dialog ends only when both checks pass.
 */
#include "ui/dialogs/NewMapDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/dialogs/NameField.h"
#include "ui/framework/Prompter.h"

CNewMapDlg::CNewMapDlg(QWidget* parent)
    : CDialog(parent, QStringLiteral("New Map Properties"), 186, 136) {
    const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
    AddButton(kIdOk, QStringLiteral("Create Map"), 125, 5, 50, 14, true);
    AddGroup(QStringLiteral("Map Name"), 5, 0, 105, 30);
    MakeNameField(AddEdit(1008, 10, 10, 95, 15));
    AddGroup(QStringLiteral("Map Size"), 7, 34, 50, 50);
    AddStatic(0, QStringLiteral("X"), 12, 47, 8, 8, centred);
    AddEdit(1004, 26, 44, 25, 15);
    AddStatic(0, QStringLiteral("Y"), 12, 67, 8, 8, centred);
    AddEdit(1005, 26, 64, 25, 15);
    AddGroup(QStringLiteral("Extended map properties"), 65, 30, 115, 70);
    AddStatic(0, QStringLiteral("Cities"), 75, 40, 18, 8);
    AddEdit(1012, 70, 50, 25, 15);
    AddStatic(0, QStringLiteral("Villages"), 105, 40, 25, 8);
    AddEdit(1013, 105, 50, 25, 15);
    AddStatic(0, QStringLiteral("VillPerCity"), 140, 40, 32, 8);
    AddEdit(1014, 140, 50, 30, 15, kEditReadOnly | kEditNoTabStop);
    AddStatic(0, QStringLiteral("AreaPerCity"), 75, 70, 38, 8);
    AddEdit(1016, 80, 81, 30, 15, kEditReadOnly | kEditNoTabStop);
    AddStatic(0, QStringLiteral("AreaPerVill"), 120, 70, 35, 8);
    AddEdit(1015, 125, 81, 30, 15, kEditReadOnly | kEditNoTabStop);
    AddCheck(1034, QStringLiteral("Make random"), 5, 87, 59, 14);
    AddCheck(1035, QStringLiteral("Land in one piece"), 5, 102, 80, 14);
    AddCheck(1036, QStringLiteral("Complete map"), 5, 117, 80, 14);
    // Box 1035 needs no connection because no other box depends on its state.
    for (int id : {1034, 1036})
        connect(ControlAs<QCheckBox>(id), &QCheckBox::toggled, this, [this] { UpdateChoices(); });
}

// Disabling a box leaves its check mark alone, so with 1036 checked the states of 1034 and 1035
// are still saved as they stand.
void CNewMapDlg::UpdateChoices() {
    const bool complete = ControlAs<QCheckBox>(1036)->isChecked();
    ControlAs<QCheckBox>(1034)->setEnabled(!complete);
    ControlAs<QCheckBox>(1035)->setEnabled(!complete && ControlAs<QCheckBox>(1034)->isChecked());
}

namespace {
// The edit control of each number field.
int ControlId(NewMapField field) {
    switch (field) {
    case NewMapField::kCities: return 1012;
    case NewMapField::kVillages: return 1013;
    case NewMapField::kVillPerCity: return 1014;
    case NewMapField::kColumns: return 1004;
    case NewMapField::kRows: return 1005;
    case NewMapField::kAreaPerCity: return 1016;
    case NewMapField::kAreaPerVill: break;
    }
    return 1015;
}
}  // namespace

void CNewMapDlg::DoDataExchange(CDataExchange& dx) {
    DDX_Name(dx, ControlAs<QLineEdit>(1008), name_);
    for (const NewMapFieldRule& rule : kNewMapFields) {
        int value = Number(rule.field);
        DDX_Text(dx, ControlAs<QLineEdit>(ControlId(rule.field)), value);
        // Stored before the range check: a number out of range stays in numbers_ although the
        // exchange fails, while text that is no integer throws in DDX_Text and leaves the old
        // number.
        numbers_.At(rule.field) = value;
        DDV_MinMaxInt(dx, value, rule.range.low, rule.range.high);
    }
    DDX_Check(dx, ControlAs<QCheckBox>(1034), makeRandom_);
    DDX_Check(dx, ControlAs<QCheckBox>(1035), oneMass_);
    DDX_Check(dx, ControlAs<QCheckBox>(1036), complete_);
    // setChecked emits toggled only when the state changes, so loading states the boxes already
    // have would otherwise leave the enabling unset.
    if (!dx.saveAndValidate) UpdateChoices();
}

QString CNewMapDlg::CheckNumbers() const {
    // The same rule as qvn2map's new and the Properties command.
    return QString::fromStdString(CheckNewMapNumbers(numbers_));
}

void CNewMapDlg::OnOK() {
    if (!UpdateData(true))
        return;
    // Works on numbers_, so it needs the successful exchange above.
    const QString problem = CheckNumbers();
    if (!problem.isEmpty()) {
        MessageBox(problem);
        if (QWidget* cities = Control(1012))
            cities->setFocus();
        return;
    }
    EndOk();
}
