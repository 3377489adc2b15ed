/*
 * Hands callers one Launcher: the one given to setLauncher, or else a system one that starts
 * programs detached and passes addresses to the desktop. setLauncher keeps the raw pointer without
 * taking ownership.
 */
#include "Launcher.h"

#include <QDesktopServices>
#include <QProcess>

namespace examora::ui {

namespace {
class SystemLauncher final : public Launcher {
public:
    void startProgram(const QString& path) override { QProcess::startDetached(path, {}); }
    void openUrl(const QUrl& url) override { QDesktopServices::openUrl(url); }
};

Launcher*& current() {
    static Launcher* l = nullptr;
    return l;
}
}  // namespace

Launcher& launcher() {
    static SystemLauncher system;
    return current() ? *current() : system;
}

void setLauncher(Launcher* l) { current() = l; }

}  // namespace examora::ui
