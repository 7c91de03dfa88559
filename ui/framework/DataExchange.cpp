/*
 * Moves single values between dialog variables and controls, in the direction given by
 * saveAndValidate, and checks them when saving. Each DDX function records its control in the
 * exchange before moving the value, so a DDV check called right after it refers to that control. A
 * failed check goes through Fail, which throws, so the fields after it are not read while those
 * before it keep their new values.
 */
#include "ui/framework/DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "model/EditorRules.h"
#include "ui/framework/Prompter.h"

void CDataExchange::Fail(const QString& text) {
    MessageBox(text, QString(), MsgIcon::Exclamation);
    if (lastControl_) {
        lastControl_->setFocus(Qt::OtherFocusReason);
        // With the entry selected, the next typing replaces it.
        if (auto* edit = qobject_cast<QLineEdit*>(lastControl_)) edit->selectAll();
    }
    throw DataExchangeFailure{};
}

QString IntegerRangeMessage(int min, int max) {
    return QString::fromStdString(FieldRangeMessage({min, max}));
}

QString IntegerMessage() { return QStringLiteral("Please enter an integer."); }

QString MaxCharsMessage(int n) {
    return QStringLiteral("Please enter no more than %1 characters.").arg(n);
}

// value is written only on success. The digits are gathered without their sign, so the loop must
// let 2147483648 through: "-2147483648" is valid, while the same digits without the minus fail the
// final check.
bool ParseInt(const QString& text, int& value) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    int i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        i = 1;
    }
    if (i == t.size()) return false;
    long long v = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c.unicode() - u'0');
        // Stopping here keeps v from overflowing on a long run of digits.
        if (v > 2147483648LL) return false;
    }
    if (negative) v = -v;
    if (v > 2147483647LL || v < -2147483648LL) return false;
    value = static_cast<int>(v);
    return true;
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, int& value) {
    dx.PrepareCtrl(edit);
    if (!dx.saveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    int v = 0;
    // Fail does not return, so bad text leaves value unchanged.
    if (!ParseInt(edit->text(), v)) dx.Fail(IntegerMessage());
    value = v;
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, QString& value) {
    dx.PrepareCtrl(edit);
    if (dx.saveAndValidate)
        value = edit->text();
    else
        edit->setText(value);
}

void DDX_Text(CDataExchange& dx, QLabel* label, QString& value) {
    dx.PrepareCtrl(label);
    if (dx.saveAndValidate)
        value = label->text();
    else
        label->setText(value);
}

void DDX_Text(CDataExchange& dx, QPlainTextEdit* edit, QString& value) {
    dx.PrepareCtrl(edit);
    if (dx.saveAndValidate)
        value = edit->toPlainText();
    else
        edit->setPlainText(value);
}

void DDV_MinMaxInt(CDataExchange& dx, int value, int min, int max) {
    if (dx.saveAndValidate && (value < min || value > max))
        dx.Fail(IntegerRangeMessage(min, max));
}

// Call it right after the field's DDX_Text, since loading sets the limit on the last prepared
// control. With n = 30, a value of 35 characters gets a limit of 35, and saving it unshortened is
// refused.
void DDV_MaxChars(CDataExchange& dx, const QString& value, int n) {
    if (dx.saveAndValidate) {
        if (value.size() > n) dx.Fail(MaxCharsMessage(n));
    } else if (auto* edit = qobject_cast<QLineEdit*>(dx.LastControl())) {
        // The limit must not cut a value that is already longer.
        edit->setMaxLength(qMax(n, static_cast<int>(value.size())));
    }
}

void DDX_Check(CDataExchange& dx, QCheckBox* box, int& state) {
    dx.PrepareCtrl(box);
    if (dx.saveAndValidate)
        state = box->isChecked() ? 1 : 0;
    else
        box->setChecked(state != 0);
}

void DDX_Radio(CDataExchange& dx, QButtonGroup* group, int& index) {
    const QList<QAbstractButton*> buttons = group->buttons();
    // An empty group leaves no control to focus; a Fail would then only show its message and
    // throw.
    dx.PrepareCtrl(buttons.isEmpty() ? nullptr : buttons.first());
    if (dx.saveAndValidate) {
        index = -1;
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked()) index = i;
        return;
    }
    // Unchecking all needs the group's exclusivity off for a moment.
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    // An index of -1 matches no button and leaves all unchecked.
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(i == index);
    group->setExclusive(exclusive);
}
