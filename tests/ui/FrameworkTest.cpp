/*
 * Checks the layer beneath the editor's dialogs and prompts: integer parsing, field exchange with
 * validation, dialog units, the recent-file list and the scripted prompter. A small dialog carries
 * its members to the controls when shown and back when accepted, and the first bad field ends that
 * pass with a message. A CScriptedPrompter takes over the prompts as soon as it is constructed, so
 * each test that may raise one creates it first.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>

#include <gtest/gtest.h>

#include "support/ScratchDir.h"
#include "ui/framework/DataExchange.h"
#include "ui/framework/Dialog.h"
#include "ui/framework/RecentFileList.h"
#include "ui/framework/ScriptedPrompter.h"

namespace {

TEST(FrameworkTest, ParseIntAcceptsOnlyWholeDecimalIntegers) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The long values are the two ends of a 32-bit int and numbers beyond them. The lowest is
    // written as a difference because C++ reads -2147483648 as the negation of a literal that does
    // not fit an int.
    const Case cases[] = {
        {"42", true, 42},         {"  -7 ", true, -7},  {"+3", true, 3},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"99999999999999", false, 0},
        {"", false, 0},           {"  ", false, 0},     {"-", false, 0},
        {"12a", false, 0},        {"1 2", false, 0},    {"0x10", false, 0},
        {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        // A value no case expects, so a parse that succeeds without storing its result is noticed.
        // After a failure the value is not checked.
        int v = -99;
        EXPECT_EQ(ParseInt(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// Two validated numbers and a limited text, exchanged in that order.
class CTwoFieldDlg : public CDialog {
public:
    CTwoFieldDlg() : CDialog(nullptr, QStringLiteral("Two"), 100, 60) {
        AddButton(kIdOk, QStringLiteral("OK"), 50, 40, 40, 14, true);
        AddEdit(10, 5, 5, 30, 12);
        AddEdit(11, 5, 20, 30, 12);
        AddEdit(12, 40, 5, 50, 12);
        AddCheck(13, QStringLiteral("Check"), 40, 20, 50, 10);
    }
    // These starting values are what the controls must show once the dialog opens.
    int a = 5, b = 0, check = 1;
    QString text = QStringLiteral("abc");

protected:
    // Serves both directions: it fills the controls when the dialog is shown and reads them on
    // accept. Each check directly follows the exchange of its own field, so that a failure puts
    // the focus on that field and leaves the later ones unread.
    void DoDataExchange(CDataExchange& dx) override {
        DDX_Text(dx, ControlAs<QLineEdit>(10), a);
        DDV_MinMaxInt(dx, a, 1, 10);
        DDX_Text(dx, ControlAs<QLineEdit>(11), b);
        DDV_MinMaxInt(dx, b, -20, 20);
        DDX_Text(dx, ControlAs<QLineEdit>(12), text);
        // While the controls are being filled this also limits what can be typed, so the edit's
        // maxLength becomes 4.
        DDV_MaxChars(dx, text, 4);
        DDX_Check(dx, ControlAs<QCheckBox>(13), check);
    }
};

TEST(FrameworkTest, ValidationStopsAtFirstBadFieldAndKeepsTheDialogOpen) {
    CScriptedPrompter prompter;
    CTwoFieldDlg dlg;
    dlg.show();
    // Without an active window focusWidget() would return null and the focus checks below could
    // not work.
    QApplication::setActiveWindow(&dlg);
    auto* a = dlg.ControlAs<QLineEdit>(10);
    auto* b = dlg.ControlAs<QLineEdit>(11);
    EXPECT_EQ(a->text(), "5");
    EXPECT_EQ(b->text(), "0");
    EXPECT_EQ(dlg.ControlAs<QLineEdit>(12)->maxLength(), 4);
    EXPECT_TRUE(dlg.ControlAs<QCheckBox>(13)->isChecked());

    // In the first two cases both fields are bad, yet just the first may be reported. The last two
    // use 10, the upper limit, which is allowed, so the check moves on to the second field.
    struct Case {
        const char* a;
        const char* b;
        const char* message;
        QLineEdit* focus;
    };
    const Case cases[] = {
        {"0", "21", "Please enter an integer between 1 and 10.", a},
        {"x", "21", "Please enter an integer.", a},
        {"10", "21", "Please enter an integer between -20 and 20.", b},
        {"10", "", "Please enter an integer.", b},
    };
    for (const Case& c : cases) {
        prompter.Clear();
        a->setText(QString::fromLatin1(c.a));
        b->setText(QString::fromLatin1(c.b));
        dlg.accept();
        // Exactly one message per accept; the assertion also guards first() on the next line.
        ASSERT_EQ(prompter.Messages().size(), 1) << c.a << " " << c.b;
        const PromptRecord m = prompter.Messages().first();
        EXPECT_EQ(m.text, QString::fromLatin1(c.message));
        EXPECT_EQ(m.caption, QString());  // titled with the application's title
        EXPECT_EQ(m.icon, MsgIcon::Exclamation);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), c.focus) << c.message;
    }
    EXPECT_EQ(dlg.a, 10);  // fields before the bad one were taken

    prompter.Clear();
    // The lower limit itself is valid, so now every field passes, the dialog closes and the
    // members are taken.
    b->setText(QStringLiteral("-20"));
    dlg.ControlAs<QCheckBox>(13)->setChecked(false);
    dlg.accept();
    EXPECT_TRUE(prompter.Messages().isEmpty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.b, -20);
    EXPECT_EQ(dlg.check, 0);
}

TEST(FrameworkTest, DialogUnitsFollowTheFont) {
    const CDialogUnits u(DialogFont());
    ASSERT_GT(u.BaseX(), 2);
    ASSERT_GT(u.BaseY(), 5);
    // Four horizontal units make one BaseX and eight vertical units one BaseY, so 40 units are ten
    // bases wide and 16 are two high.
    const QRect r = u.ToPixels(4, 8, 40, 16);
    EXPECT_EQ(r.left(), u.BaseX());
    EXPECT_EQ(r.top(), u.BaseY());
    EXPECT_EQ(r.width(), u.BaseX() * 10);
    EXPECT_EQ(r.height(), u.BaseY() * 2);
    // Adjacent rectangles stay adjacent whatever the rounding.
    EXPECT_EQ(u.ToPixels(3, 3, 7, 7).right() + 1, u.ToPixels(10, 3, 5, 5).left());
}

TEST(FrameworkTest, RecentFileListKeepsFiveNewestFirst) {
    ScratchDir dir;
    const QString ini = QString::fromStdString(dir.File("settings.ini"));
    const QString f = QString::fromStdString(dir.Path()) + QStringLiteral("/map%1.qv2");
    {
        // The settings object is destroyed at the end of the block, which writes its values out
        // before the second list reads them.
        QSettings s(ini, QSettings::IniFormat);
        CRecentFileList list(&s);
        // The sixth path pushes out the first, leaving 6, 5, 4, 3, 2. Adding 3 again then gives 3,
        // 6, 5, 4, 2.
        for (int i = 1; i <= 6; ++i) list.Add(f.arg(i));
        list.Add(f.arg(3));  // moves up, no duplicate
        EXPECT_EQ(list.Entries(),
                  QStringList({f.arg(3), f.arg(6), f.arg(5), f.arg(4), f.arg(2)}));
        // Removes path 3, now at the top. The next call names an index past the end and must
        // change nothing.
        list.Remove(0);
        list.Remove(9);
    }
    QSettings s(ini, QSettings::IniFormat);
    CRecentFileList again(&s);
    EXPECT_EQ(again.Entries(), QStringList({f.arg(6), f.arg(5), f.arg(4), f.arg(2)}));
}

TEST(FrameworkTest, ScriptedPrompterAnswersInOrderThenWithTheFirstButton) {
    CScriptedPrompter prompter;
    prompter.QueueAnswer(MsgAnswer::No);
    EXPECT_EQ(Question(QStringLiteral("q1")), MsgAnswer::No);
    // The queue is empty by now, so the answer is the first button of the pair, Ok.
    EXPECT_EQ(Question(QStringLiteral("q2"), QString(), MsgButtons::OkCancel), MsgAnswer::Ok);
    // Paths wait in a queue of their own and are used up one by one, so the second request finds
    // none.
    prompter.QueueFile(QStringLiteral("/tmp/x.png"));
    EXPECT_EQ(Prompter().SaveFile(FilePrompt{}), "/tmp/x.png");
    EXPECT_EQ(Prompter().OpenFile(FilePrompt{}), QString());  // nothing queued: cancelled
    ShowMessage("core says");
    EXPECT_EQ(prompter.Texts(), QStringList({"q1", "q2"}));  // no sink installed
    CPrompterMessageSink sink;
    // The earlier sink is kept and put back before the local one goes out of scope, or later
    // messages would go through a dangling pointer.
    IMessageSink* old = SetMessageSink(&sink);
    ShowMessage("core says");
    SetMessageSink(old);
    EXPECT_EQ(prompter.Texts().last(), "core says");
}

}  // namespace
