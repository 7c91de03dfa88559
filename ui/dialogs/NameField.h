// Map, city and village names end up in the map file, where "$" separates
// fields and CR, LF and NUL end lines; the name fields refuse those
// characters as they are typed, and names are at most 30 characters.
#pragma once

#include <QString>
#include <QValidator>

#include "ui/framework/DataExchange.h"

class QLineEdit;

inline constexpr int kMaxNameLength = 30;

bool IsForbiddenNameChar(QChar c);

class CNameValidator : public QValidator {
public:
    explicit CNameValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

// Gives edit the name validator and the 30-character limit.
void MakeNameField(QLineEdit* edit);

// The name as the field can show it: forbidden characters become blanks
// (as the map file writer stores them) and the text is cut to 30.
QString CleanName(const QString& name);

// Exchange of a name field: loading shows CleanName(name); saving reads the
// text back and refuses more than 30 characters.
void DDX_Name(CDataExchange& dx, QLineEdit* edit, QString& name);
