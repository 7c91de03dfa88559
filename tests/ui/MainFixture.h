// The whole editor under the offscreen platform: the application object
// with its document and main window, settings in a scratch directory, and
// every message box and file prompt answered by a scripted prompter.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <ostream>
#include <memory>

#include <gtest/gtest.h>

#include "model/GameMap.h"
#include "model/Messages.h"
#include "support/ScratchDir.h"
#include "ui/MainFrame.h"
#include "ui/MapEditorApp.h"
#include "ui/QVN2EditDoc.h"
#include "ui/QVN2EditView.h"
#include "ui/framework/Dialog.h"
#include "ui/framework/ScriptedPrompter.h"

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '[' << texts.join(QStringLiteral("|")).toStdString() << ']';
}

class EditorTest : public ::testing::Test {
public:
    void SetUp() override {
        settings = std::make_unique<QSettings>(QString::fromStdString(dir.File("settings.ini")),
                                               QSettings::IniFormat);
        previousSink = SetMessageSink(&sink);
        app = std::make_unique<CMapEditorApp>(settings.get(), QString::fromStdString(dir.File("recovery")));
        ASSERT_TRUE(app->InitInstance({}, false));
        frame = app->MainFrame();
        doc = app->Document();
        view = frame->MapView();
        frame->resize(1100, 760);
        frame->show();
        QApplication::processEvents();
        prompter.Clear();
    }

    void TearDown() override {
        // Whatever a test left modified must not ask anything on the way out.
        doc->SetModifiedFlag(false);
        app.reset();
        SetMessageSink(previousSink);
    }

    CGameMap* Map() const { return doc->GetMap(); }
    QString Path(const char* name) const { return QString::fromStdString(dir.File(name)); }

    // Runs trigger, which opens a modal dialog of type D; act works on the
    // dialog while it is open and should end it.
    template <typename D>
    void WithModal(const std::function<void(D&)>& act, const std::function<void()>& trigger) {
        struct State {
            bool active = true;
            bool seen = false;
            std::function<void(D&)> act;
        };
        auto state = std::make_shared<State>();
        state->act = act;
        struct Poll {
            static void Run(std::shared_ptr<State> s) {
                if (!s->active)
                    return;
                if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
                    s->seen = true;
                    s->active = false;
                    s->act(*dialog);
                    return;
                }
                QTimer::singleShot(5, [s] { Run(s); });
            }
        };
        QTimer::singleShot(0, [state] { Poll::Run(state); });
        trigger();
        state->active = false;
        EXPECT_TRUE(state->seen) << "the expected dialog did not open";
    }

    // Pushes the dialog's button with the given id.
    static void Press(CDialog& dialog, int id) {
        if (auto* button = dialog.ControlAs<QAbstractButton>(id))
            button->click();
    }

    // Client point of the centre of cell (x, y) in the map view.
    QPoint At(int x, int y) const { return view->CellCentre(x, y); }

    void Mouse(QEvent::Type type, const QPoint& p, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = view->viewport();
        QMouseEvent event(type, QPointF(p), target->mapToGlobal(QPointF(p)), button, buttons,
                          modifiers);
        QApplication::sendEvent(target, &event);
    }
    void Click(const QPoint& p, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // Presses on `from`, moves to `to` and releases there.
    void Drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, from + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
    }

    QString Pane(int index) const { return frame->PaneText(index); }
    QString LandPane() const { return Pane(frame->landPane); }
    QString UnclaimedPane() const { return Pane(frame->unclaimedPane); }
    QString SelectionPane() const { return Pane(frame->selectionPane); }

    bool Enabled(int id) {
        frame->UpdateCommandUI(true);
        return frame->Action(id)->isEnabled();
    }
    bool Checked(int id) {
        frame->UpdateCommandUI(true);
        return frame->Action(id)->isChecked();
    }

    // Shows a map as if it had been opened.
    void UseMap(std::unique_ptr<CGameMap> map) {
        doc->ReplaceMap(std::move(map));
        doc->ResetEditState();
        doc->InitialUpdateAllViews();
        QApplication::processEvents();
    }

    ScratchDir dir;
    std::unique_ptr<QSettings> settings;
    CScriptedPrompter prompter;
    CPrompterMessageSink sink;
    IMessageSink* previousSink = nullptr;
    std::unique_ptr<CMapEditorApp> app;
    CMainFrame* frame = nullptr;
    CQVN2EditDoc* doc = nullptr;
    CQVN2EditView* view = nullptr;
};

// Places a city (code 1) or village (code 2) as the Units tools do.
inline void Place(CGameMap& map, int x, int y, int code) {
    ASSERT_EQ(map.SetCellCode(x, y, code), 1) << x << "," << y;
}

// 24 cities on a regular grid of the playable area of the start-up map.
inline void PlaceCities(CGameMap& map, int count) {
    int placed = 0;
    for (int row = 0; row < 4 && placed < count; ++row)
        for (int col = 0; col < 6 && placed < count; ++col, ++placed)
            Place(map, map.left + 5 + col * 9, map.bottom + 5 + row * 9, kCity);
}
