// qvn2edit: the map editor.
#include <QApplication>

#include "model/Messages.h"
#include "ui/MapEditorApp.h"
#include "ui/framework/Prompter.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kAppTitle));
    QApplication::setOrganizationName(QStringLiteral("Quivarne Map Editor"));
    QApplication::setApplicationVersion(QStringLiteral("2.97"));
    QApplication::setDesktopFileName(QStringLiteral("qvn2edit"));

    // The core's messages become message boxes titled with the application's
    // title.
    CPrompterMessageSink sink;
    // Installed before the editor is built, so messages sent during its start-up already reach the
    // prompter.
    SetMessageSink(&sink);

    CMapEditorApp editor;
    QStringList arguments = QApplication::arguments();
    // Drops the program name, leaving InitInstance only the real arguments.
    arguments.removeFirst();
    if (!editor.InitInstance(arguments))
        return 1;
    const int result = QApplication::exec();
    // The sink is a local of main, so it is detached before it goes out of scope.
    SetMessageSink(nullptr);
    return result;
}
