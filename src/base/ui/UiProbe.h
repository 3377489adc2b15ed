#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>

class QLocalSocket;

namespace examora::ui {

// Tells a test that drives the running program from outside (the end-to-end session) where things are and what
// they show, read from the windows and their pages, so that its clicks land whatever the fonts, the screen or the
// zoom. It listens on a local socket only when the program is started with EXAMORA_UI_PROBE naming one, answers
// only the user who started it, and never changes what the candidate sees beyond scrolling a page or a list to
// the thing asked for, as a person would before clicking it.
//
// One request a connection: fields separated by tabs, ended by a new line. The answer is one line; "none" when
// the thing is not there (yet), and boxes are "x y width height" in screen coordinates. A window is named by its
// object name, the visible one (the active one first when several are); so is a widget inside it, the first shown
// one of that name. A window or widget without an object name is named by its class (QMessageBox, QPushButton).
//   widget WINDOW [WIDGET]         the box of a widget that takes a click now: shown, enabled, its window on
//                                  the screen and not fading
//   property WINDOW WIDGET NAME    a property of a widget, as text (a check box's "checked": "true" or "false");
//                                  an empty WIDGET is the window itself
//   item WINDOW VIEW TEXT          the box of the first item of a list, table or tree whose text starts with TEXT;
//                                  an empty TEXT is the first item with none below it (a chapter in a tree)
//   element WINDOW VIEW SELECTOR   the box of the first element of the view's page that matches the CSS selector
//   value WINDOW VIEW SELECTOR     the value attribute of that element
class UiProbe final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageWaitMs = 10000;
    static constexpr auto kEnvironmentVariable = "EXAMORA_UI_PROBE";

    explicit UiProbe(QObject* parent = nullptr);
    // False (and a warning in the log) when the socket cannot be made.
    bool listen(const QString& socketPath);
    QString socketPath() const { return m_server.fullServerName(); }

    // The probe the environment asks for, owned by parent; null when none is asked for or it cannot listen.
    static UiProbe* startFromEnvironment(QObject* parent);

private:
    void onConnection();
    void answer(QLocalSocket* socket, const QStringList& request);

    QLocalServer m_server;
};

}  // namespace examora::ui
