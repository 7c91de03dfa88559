// Helpers for driving the editor's dialogs under the offscreen platform.
#pragma once

#include <QApplication>
#include <QLineEdit>

#include "ui/framework/Dialog.h"

// Shows dlg (not modal, so the test keeps control) and makes it the active
// window, so that focus changes are observable.
inline void OpenDialog(CDialog& dlg) {
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QApplication::processEvents();
}

inline QLineEdit* Edit(const CDialog& dlg, int id) { return dlg.ControlAs<QLineEdit>(id); }

inline void SetEdit(const CDialog& dlg, int id, const char* text) {
    Edit(dlg, id)->setText(QString::fromUtf8(text));
}
