// The name fields of the dialogs: they refuse the characters a map file
// cannot hold as they are typed and take at most 30 characters (the rule is
// the core's, model/EditorRules.h).
#pragma once

#include <QString>
#include <QValidator>

#include "model/EditorRules.h"
#include "ui/framework/DataExchange.h"

class QLineEdit;

inline bool IsForbiddenNameChar(QChar c) { return IsForbiddenNameChar(char32_t(c.unicode())); }

class CNameValidator : public QValidator {
public:
    explicit CNameValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// Gives edit the name validator and the 30-character limit.
void MakeNameField(QLineEdit* edit);

// The name as the field can show it (ShownName).
QString CleanName(const QString& name);

// Exchange of a name field: loading shows CleanName(name); saving reads the
// text back and refuses more than 30 characters.
void DDX_Name(CDataExchange& dx, QLineEdit* edit, QString& name);
