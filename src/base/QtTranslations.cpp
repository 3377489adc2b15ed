/*
 * Loads Qt's Chinese catalogue from the first of two folders that has it, the application's own
 * translations folder and then Qt's, and installs it into the running application.
 */
#include "QtTranslations.h"

#include "AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

namespace examora::base {

namespace {
// With QtWarningMsg as the threshold, this category's debug and info messages are off unless
// logging rules enable them.
Q_LOGGING_CATEGORY(lcTranslations, "examora.translations", QtWarningMsg)
}

QString installQtTranslations(const QString& appFolder) {
    const QString name = QString::fromLatin1(kQtCatalogue);
    const QString folders[] = {appPath(appFolder, QStringLiteral("translations")),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    for (const QString& folder : folders) {
        // The translator is parented to the application, so the one that loads stays alive with
        // it; one that fails to load is deleted before the next folder is tried.
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(name, folder)) {
            QCoreApplication::installTranslator(translator);
            return translator->filePath();
        }
        delete translator;
    }
    // Reached only when both folders failed: the warning names both, and the empty result tells
    // the caller nothing was installed.
    qCWarning(lcTranslations).noquote() << "no" << name << "in" << QDir::toNativeSeparators(folders[0]) << "or"
                                        << QDir::toNativeSeparators(folders[1]) << "; Qt's own texts stay English";
    return {};
}

}  // namespace examora::base
