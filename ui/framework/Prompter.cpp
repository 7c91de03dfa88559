/*
 * Sends messages and file prompts to a replaceable IPrompter, or to the built-in Qt one when none
 * is set. MessageBox, Question and the message sink all go through Prompter(). CQtPrompter runs
 * its boxes and file dialogs on the interface thread and makes a calling worker wait for the
 * answer. A cancelled file dialog comes back as an empty string.
 */
#include "ui/framework/Prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

namespace {

CQtPrompter g_qtPrompter;
// Null selects g_qtPrompter. The pointer is not owned, so a prompter must outlive the time it is
// set.
IPrompter* g_prompter = nullptr;

bool OnInterfaceThread() {
    // Without an application object there is no other thread to hand the call to, so it runs in
    // place.
    return !qApp || QThread::currentThread() == qApp->thread();
}

// Runs f on the interface thread and waits for it; a box must never be
// opened from a worker thread.
template <typename F>
auto OnInterface(F f) -> decltype(f()) {
    // Needed for more than speed: a blocking queued call to the thread it is made from would
    // deadlock.
    if (OnInterfaceThread()) return f();
    // The result type must be default-constructible. Capturing f and result by reference works
    // because this thread waits until the call has finished, which requires the interface thread
    // to be processing events.
    decltype(f()) result{};
    QMetaObject::invokeMethod(
        qApp, [&] { result = f(); }, Qt::BlockingQueuedConnection);
    return result;
}

QString Caption(const QString& caption) {
    return caption.isEmpty() ? QString::fromLatin1(kAppTitle) : caption;
}

// Qt separates the filters of a file dialog with two semicolons.
QString FilterString(const QStringList& filters) { return filters.join(QStringLiteral(";;")); }

// The file dialog, set up the same way for both directions.
QString RunFileDialog(const FilePrompt& p, bool save) {
    QFileDialog dlg(QApplication::activeWindow(), p.title, QString(),
                    FilterString(p.filters));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must be able to name a new file, so mustExist counts only when opening.
    dlg.setFileMode(save ? QFileDialog::AnyFile
                         : (p.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    dlg.setOption(QFileDialog::ReadOnly, false);
    // The Qt option is the negative of the prompt's flag.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !p.overwritePrompt);
    if (!p.defaultSuffix.isEmpty()) dlg.setDefaultSuffix(p.defaultSuffix);
    if (!p.initialName.isEmpty()) dlg.selectFile(p.initialName);
    if (dlg.exec() != QDialog::Accepted) return QString();
    const QStringList files = dlg.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace

// Returns the previous pointer so a caller can put it back later; null means the built-in one was
// in use.
IPrompter* SetPrompter(IPrompter* prompter) {
    IPrompter* old = g_prompter;
    g_prompter = prompter;
    return old;
}

IPrompter& Prompter() { return g_prompter ? *g_prompter : g_qtPrompter; }

void MessageBox(const QString& text, const QString& caption, MsgIcon icon) {
    Prompter().Message(text, caption, MsgButtons::Ok, icon);
}

// An empty caption is passed on as it is. CQtPrompter replaces it with the application title, and
// another prompter sees it empty.
MsgAnswer Question(const QString& text, const QString& caption, MsgButtons buttons,
                   MsgIcon icon) {
    return Prompter().Message(text, caption, buttons, icon);
}

void CPrompterMessageSink::ShowMessage(const std::string& text) {
    // The conversion reads the bytes in the system's local encoding and stops at the first NUL.
    Prompter().Message(QString::fromLocal8Bit(text.c_str()), QString(), MsgButtons::Ok,
                       MsgIcon::None);
}

MsgAnswer CQtPrompter::Message(const QString& text, const QString& caption,
                               MsgButtons buttons, MsgIcon icon) {
    return OnInterface([&] {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(Caption(caption));
        box.setText(text);
        switch (icon) {
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
        }
        // The answer when no button can be identified after the box closes. It is the most
        // cautious one the box offers: No for YesNo, Cancel where there is a Cancel, and Ok only
        // when Ok is the sole button.
        MsgAnswer closed = MsgAnswer::Ok;
        switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            closed = MsgAnswer::Cancel;
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            closed = MsgAnswer::No;
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            closed = MsgAnswer::Cancel;
            break;
        }
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // clickedButton can be null, which becomes NoButton and so falls to the default answer.
        switch (clicked ? box.standardButton(clicked) : QMessageBox::NoButton) {
        case QMessageBox::Ok: return MsgAnswer::Ok;
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        default: return closed;
        }
    });
}

// Capturing the prompt by reference is enough, because OnInterface returns only after the dialog
// has closed.
QString CQtPrompter::OpenFile(const FilePrompt& prompt) {
    return OnInterface([&] { return RunFileDialog(prompt, false); });
}

QString CQtPrompter::SaveFile(const FilePrompt& prompt) {
    return OnInterface([&] { return RunFileDialog(prompt, true); });
}
