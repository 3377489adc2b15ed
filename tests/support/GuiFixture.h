#pragma once

// What every window test shares: an application folder with the program's pictures, the hooks that keep
// message boxes, error reports and outside programs from blocking or escaping, and screenshots for review.

#include "base/ui/Launcher.h"
#include "base/ui/MessageBox.h"

#include <QApplication>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

class QWidget;

namespace examora::test {

// The program's picture folders in a test application folder.
enum class Pictures { None = 0, Program = 1, Questions = 2, All = 3 };

// An application folder (see makeAppFolder) with the pictures the windows draw; the daily log and the
// application values point at it.
QString makeWindowTestFolder(const QTemporaryDir& tmp, const QString& bankFile, Pictures pictures = Pictures::Program);

// Runs `act` on the next modal window of type W as soon as it is shown (from inside its own event loop).
template <typename W, typename F>
void onNextModal(QObject* context, F act) {
    auto* timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, act] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

// With EXAMORA_SHOTS set to a folder, the widget is saved there as it looks at that moment (for review).
void saveShot(QWidget* widget, const char* name);

// Outside programs and addresses asked for, instead of starting them.
struct RecordingLauncher final : ui::Launcher {
    QStringList programs;
    QList<QUrl> urls;
    void startProgram(const QString& path) override { programs << path; }
    void openUrl(const QUrl& url) override { urls << url; }
};

// The hooks of one test: every message box is recorded and answered with the first of `answers` left, then with
// `answer`; every error report collected, every outside program recorded.
class WindowHooks final {
public:
    void install();
    void uninstall();

    QStringList messageTexts() const;

    QList<QPair<ui::MessageKind, QString>> messages;
    QStringList errors;
    QList<int> answers;
    int answer = ui::kAnswerOk;
    RecordingLauncher launcher;
};

}  // namespace examora::test
