/*
 * Keeps characters that would break the map file's structure out of name fields, both while typing
 * and when loading.
 */
#include "ui/dialogs/NameField.h"

#include <QLineEdit>

bool IsForbiddenNameChar(QChar c) {
    return c == u'$' || c == u'\r' || c == u'\n' || c == QChar(0);
}

QValidator::State CNameValidator::validate(QString& input, int&) const {
    for (QChar c : input)
        if (IsForbiddenNameChar(c)) return Invalid;
    return Acceptable;
}

void CNameValidator::fixup(QString& input) const {
    input.removeIf(IsForbiddenNameChar);
}

void MakeNameField(QLineEdit* edit) {
    edit->setValidator(new CNameValidator(edit));
    edit->setMaxLength(kMaxNameLength);
}

QString CleanName(const QString& name) {
    QString s = name.left(kMaxNameLength);
    for (QChar& c : s)
        if (IsForbiddenNameChar(c)) c = u' ';
    return s;
}

void DDX_Name(CDataExchange& dx, QLineEdit* edit, QString& name) {
    if (dx.saveAndValidate) {
        DDX_Text(dx, edit, name);
        DDV_MaxChars(dx, name, kMaxNameLength);
    } else {
        // Cleans a copy, so loading leaves name itself untouched.
        QString shown = CleanName(name);
        DDX_Text(dx, edit, shown);
    }
}
