#include "app/SingleInstance.h"
#include "app/ui/Startup.h"
#include "base/AppFolder.h"
#include "base/DataFolder.h"
#include "base/Log.h"
#include "base/LogHandler.h"
#include "base/QtTranslations.h"
#include "base/ui/UiProbe.h"
#include "browser/ui/PageScheme.h"
#include "print/ui/PrintPages.h"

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

    // The log goes where the bank goes: beside the program, or in the user's own folder when the program's folder
    // is not theirs to write.
    const QString folder = examora::base::appFolder();
    examora::base::Log::setFolder(examora::base::dataFolderFor(folder));
    examora::base::installQtTranslations(folder);
    // A run killed while printing left its questions in the temporary folder.
    examora::ui::removePrintLeftovers();

    // Only for tests that drive the program from outside; nothing listens unless they ask.
    examora::ui::UiProbe::startFromEnvironment(&app);

    examora::ui::Startup startup(folder);
    startup.createAll();
    startup.showSplash();
    return app.exec();
}
