#include "base/AppFolder.h"
#include "base/Log.h"
#include "base/LogHandler.h"
#include "base/QtTranslations.h"
#include "app/SingleInstance.h"
#include "app/ui/Startup.h"
#include "browser/ui/PageScheme.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // A second copy ends at once and silently: no window, no message, no log line.
    examora::app::SingleInstance instance;
    if (!instance.tryAcquire()) return 0;
    // Warnings go to the daily log from the moment its folder is known; before that, to stderr only.
    examora::base::installLogHandler();

    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    examora::browser::registerPageScheme();  // before QApplication: the engine reads its schemes once
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Examora"));
    QApplication::setQuitOnLastWindowClosed(false);

    const QString folder = examora::base::appFolder();
    examora::base::Log::setFolder(folder);
    examora::base::installQtTranslations(folder);

    examora::ui::Startup startup(folder);
    startup.createAll();
    startup.showSplash();
    return app.exec();
}
