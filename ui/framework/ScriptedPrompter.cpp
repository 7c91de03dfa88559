/*
 * Stands in as the program-wide prompter, recording each prompt and replying from queues filled
 * beforehand. Message boxes and file prompts have separate queues, each used up from the front.
 * One mutex guards the queues and the records, and the getters return copies taken under it.
 */
#include "ui/framework/ScriptedPrompter.h"

#include <QMutexLocker>

CScriptedPrompter::CScriptedPrompter() : previous_(SetPrompter(this)) {}

// Nested instances must be destroyed in reverse order of creation, since each puts back the
// prompter it found.
CScriptedPrompter::~CScriptedPrompter() { SetPrompter(previous_); }

void CScriptedPrompter::QueueAnswer(MsgAnswer answer) {
    QMutexLocker lock(&mutex_);
    answers_.append(answer);
}

void CScriptedPrompter::QueueFile(const QString& path) {
    QMutexLocker lock(&mutex_);
    files_.append(path);
}

QList<PromptRecord> CScriptedPrompter::Messages() const {
    QMutexLocker lock(&mutex_);
    return messages_;
}

QStringList CScriptedPrompter::Texts() const {
    QMutexLocker lock(&mutex_);
    QStringList texts;
    for (const PromptRecord& m : messages_) texts.append(m.text);
    return texts;
}

QList<FilePrompt> CScriptedPrompter::FilePrompts() const {
    QMutexLocker lock(&mutex_);
    return filePrompts_;
}

// Forgets the records only; answers and paths still queued stay for later prompts.
void CScriptedPrompter::Clear() {
    QMutexLocker lock(&mutex_);
    messages_.clear();
    filePrompts_.clear();
}

MsgAnswer CScriptedPrompter::Message(const QString& text, const QString& caption,
                                     MsgButtons buttons, MsgIcon icon) {
    QMutexLocker lock(&mutex_);
    messages_.append(PromptRecord{text, caption, buttons, icon});
    // A queued answer is returned as it is, without checking it against the buttons.
    if (!answers_.isEmpty()) return answers_.takeFirst();
    switch (buttons) {
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
    default: return MsgAnswer::Ok;
    }
}

QString CScriptedPrompter::NextFile(const FilePrompt& prompt) {
    QMutexLocker lock(&mutex_);
    // Recorded before the reply is chosen, so cancelled prompts are listed too.
    filePrompts_.append(prompt);
    return files_.isEmpty() ? QString() : files_.takeFirst();
}

QString CScriptedPrompter::OpenFile(const FilePrompt& prompt) { return NextFile(prompt); }

QString CScriptedPrompter::SaveFile(const FilePrompt& prompt) { return NextFile(prompt); }
