// A prompter for tests: it records every message box and file prompt and
// answers them from queues instead of opening a modal box. Installed for its
// lifetime; the previous prompter comes back when it goes. Messages may
// arrive from a worker thread, so access is locked.
#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "ui/framework/Prompter.h"

struct PromptRecord {
    QString text;
    QString caption;  // as passed; empty means the application's title
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

class CScriptedPrompter : public IPrompter {
public:
    CScriptedPrompter();
    ~CScriptedPrompter() override;
    CScriptedPrompter(const CScriptedPrompter&) = delete;
    CScriptedPrompter& operator=(const CScriptedPrompter&) = delete;

    // Answers for the next questions, in order; when none is queued a box
    // answers its first button (Ok or Yes).
    void QueueAnswer(MsgAnswer answer);
    // Paths for the next file prompts, in order; an empty path or none
    // queued cancels the prompt.
    void QueueFile(const QString& path);

    QList<PromptRecord> Messages() const;
    QStringList Texts() const;  // just the texts of the messages
    QList<FilePrompt> FilePrompts() const;
    void Clear();

    MsgAnswer Message(const QString& text, const QString& caption, MsgButtons buttons,
                      MsgIcon icon) override;
    QString OpenFile(const FilePrompt& prompt) override;
    QString SaveFile(const FilePrompt& prompt) override;

private:
    QString NextFile(const FilePrompt& prompt);

    mutable QMutex mutex_;
    IPrompter* previous_;
    QList<MsgAnswer> answers_;
    QStringList files_;
    QList<PromptRecord> messages_;
    QList<FilePrompt> filePrompts_;
};
