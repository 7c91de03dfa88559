/*
 * Keeps forbidden characters and overlong text out of name fields, and moves names between a
 * dialog's variable and its edit control.
 */
#include "ui/dialogs/NameField.h"

#include <QLineEdit>

QValidator::State CNameValidator::validate(QString& input, int&) const {
    for (QChar c : input)
        if (IsForbiddenNameChar(c)) return Invalid;
    return Acceptable;
}

void CNameValidator::fixup(QString& input) const {
    input.removeIf([](QChar c) { return IsForbiddenNameChar(c); });
}

void MakeNameField(QLineEdit* edit) {
    edit->setValidator(new CNameValidator(edit));
    edit->setMaxLength(kMaxNameLength);
}

QString CleanName(const QString& name) {
    return QString::fromStdU16String(ShownName(name.toStdU16String()));
}

void DDX_Name(CDataExchange& dx, QLineEdit* edit, QString& name) {
    if (dx.saveAndValidate) {
        DDX_Text(dx, edit, name);
        DDV_MaxChars(dx, name, kMaxNameLength);
    } else {
        // The cleaned text is a copy, so loading leaves the caller's name as it was; saving then
        // replaces it with the field's text.
        QString shown = CleanName(name);
        DDX_Text(dx, edit, shown);
    }
}
