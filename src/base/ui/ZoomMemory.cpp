/*
 * Keeps one zoom level per kind of window in an INI file: the level is read when a view is set up
 * and rewritten on each zoom change of that view.
 */
#include "ZoomMemory.h"

#include "base/AppValues.h"
#include "base/Log.h"
#include "browser/ui/PageView.h"

#include <QDir>
#include <QSettings>

namespace examora::ui {

namespace {

QString key(const QString& kind) { return QStringLiteral("zoom/") + kind; }

}  // namespace

QString zoomSettingsPath() {
    QString folder = base::Log::folder();
    // Without a log folder, the file goes to the program folder.
    if (folder.isEmpty()) folder = base::appValues().appFolder;
    return QDir(folder).filePath(QStringLiteral("view.ini"));
}

double storedZoom(const QString& kind) {
    const QSettings settings(zoomSettingsPath(), QSettings::IniFormat);
    bool ok = false;
    const double level = settings.value(key(kind), 1.0).toDouble(&ok);
    // A missing, unreadable, zero or negative value falls back to 1.
    return ok && level > 0 ? level : 1.0;
}

void rememberZoom(browser::PageView* view, const QString& kind) {
    view->setZoom(storedZoom(kind));
    QObject::connect(view, &browser::PageView::zoomChanged, view, [kind](double level) {
        QSettings settings(zoomSettingsPath(), QSettings::IniFormat);
        settings.setValue(key(kind), level);
    });
}

}  // namespace examora::ui
