// Every message box and file prompt of the editor goes through one
// program-wide prompter, so that tests can answer prompts without a modal
// box. The default prompter shows Qt's boxes; a box without a caption is
// titled with the application's title.
#pragma once

#include <QString>
#include <QStringList>

#include "model/Messages.h"

inline constexpr const char* kAppTitle = "QVN2Map";

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgIcon { None, Information, Exclamation, Question, Stop };
enum class MsgAnswer { Ok, Cancel, Yes, No };

// One file prompt. Filters are "Text (*.ext)" entries in order; an empty
// initial name starts in the current directory.
struct FilePrompt {
    QString title;
    QStringList filters;
    QString defaultSuffix;      // without the dot, e.g. "png"
    QString initialName;
    bool mustExist = false;     // open prompts
    bool overwritePrompt = false;  // save prompts
};

class IPrompter {
public:
    virtual ~IPrompter() = default;
    // Shows a message box; answers the button pressed (Cancel or No when
    // the box is closed without a choice, matching its buttons).
    virtual MsgAnswer Message(const QString& text, const QString& caption,
                              MsgButtons buttons, MsgIcon icon) = 0;
    // File prompts: the chosen path, or an empty string when cancelled.
    virtual QString OpenFile(const FilePrompt& prompt) = 0;
    virtual QString SaveFile(const FilePrompt& prompt) = 0;
};

// Installs the program-wide prompter (null restores the Qt one); returns the
// previous one, so tests can put it back.
IPrompter* SetPrompter(IPrompter* prompter);
IPrompter& Prompter();

// Shortcuts. A null caption means the application's title.
void MessageBox(const QString& text, const QString& caption = QString(),
                MsgIcon icon = MsgIcon::None);
MsgAnswer Question(const QString& text, const QString& caption = QString(),
                   MsgButtons buttons = MsgButtons::YesNoCancel,
                   MsgIcon icon = MsgIcon::Question);

// The core's message sink for the editor: each message becomes a plain
// message box through the prompter. Safe to call from a worker thread (the
// box is shown on the interface thread, which the caller waits for).
class CPrompterMessageSink : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override;
};

// The Qt implementation (message boxes and file dialogs), parented to the
// active window. Calls from another thread are carried to the interface
// thread and wait there for the answer.
class CQtPrompter : public IPrompter {
public:
    MsgAnswer Message(const QString& text, const QString& caption,
                      MsgButtons buttons, MsgIcon icon) override;
    QString OpenFile(const FilePrompt& prompt) override;
    QString SaveFile(const FilePrompt& prompt) override;
};
