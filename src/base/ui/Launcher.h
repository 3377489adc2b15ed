#pragma once

#include <QString>
#include <QUrl>

namespace examora::ui {

// Starts the outside programs: the updater and the system's web browser. Results are ignored by the callers.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual void startProgram(const QString& path) = 0;
    virtual void openUrl(const QUrl& url) = 0;
};

// The launcher in force; tests install their own (nullptr restores the system's).
Launcher& launcher();
void setLauncher(Launcher* l);

}  // namespace examora::ui
