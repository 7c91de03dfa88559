// Data exchange between a dialog's fields and its controls. When loading
// (dialog opens) the values go to the controls; when saving (OK) they are
// read back and validated, in the order the dialog exchanges them. The first
// bad field shows its message, gets the focus and ends the exchange; the
// dialog then stays open.
#pragma once

#include <QString>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

class CDataExchange {
public:
    explicit CDataExchange(bool saveAndValidate) : saveAndValidate(saveAndValidate) {}

    const bool saveAndValidate;

    // The control the following validations refer to.
    void PrepareCtrl(QWidget* control) { lastControl_ = control; }
    QWidget* LastControl() const { return lastControl_; }

    // Shows text as the framework's validation message, focuses the last
    // prepared control and leaves the exchange (the dialog catches it).
    [[noreturn]] void Fail(const QString& text);

private:
    QWidget* lastControl_ = nullptr;
};

// Thrown by Fail; caught by CDialog::UpdateData.
struct DataExchangeFailure {};

// Texts of the framework's validation messages.
QString IntegerRangeMessage(int min, int max);  // "Please enter an integer between %1 and %2."
QString IntegerMessage();                       // "Please enter an integer."
QString MaxCharsMessage(int n);                 // "Please enter no more than %1 characters."

// Parses a decimal 32-bit integer as the exchange does: surrounding blanks
// allowed, an optional sign, nothing else. Answers false for anything else,
// also for numbers that do not fit.
bool ParseInt(const QString& text, int& value);

void DDX_Text(CDataExchange& dx, QLineEdit* edit, int& value);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, QString& value);
void DDX_Text(CDataExchange& dx, QLabel* label, QString& value);
void DDX_Text(CDataExchange& dx, QPlainTextEdit* edit, QString& value);
void DDV_MinMaxInt(CDataExchange& dx, int value, int min, int max);
// Loading limits the edit control to n characters; saving refuses more.
void DDV_MaxChars(CDataExchange& dx, const QString& value, int n);
// 0 unchecked, 1 checked.
void DDX_Check(CDataExchange& dx, QCheckBox* box, int& state);
// The index of the checked button of the group (buttons numbered from 0 in
// the order they were added); -1 for none.
void DDX_Radio(CDataExchange& dx, QButtonGroup* group, int& index);
