/*
 * Resolves the program folder, preferring the stored one over the executable's own folder, and
 * joins relative paths below a folder using forward slashes.
 */
#include "AppFolder.h"

#include "AppValues.h"

#include <QCoreApplication>
#include <QDir>

namespace examora::base {

QString appFolder() {
    if (const QString& chosen = appValues().appFolder; !chosen.isEmpty()) return chosen;
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

QString appPath(const QString& folder, const QString& relative) {
    QString base = QDir::fromNativeSeparators(folder);
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    QString rel = QDir::fromNativeSeparators(relative);
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return base + rel;
}

}  // namespace examora::base
