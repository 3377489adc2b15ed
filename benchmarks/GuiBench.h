#pragma once

// Benchmarks that show windows or pages run headless like the GUI tests: offscreen, the engine's sandbox off
// (as root), and the page scheme registered before the QApplication exists, as in the program.

#include "browser/ui/PageScheme.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

namespace examora::bench {

inline void prepareHeadlessGui() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    browser::registerPageScheme();
}

// Loads `url` in the page and waits for the end of that load: the end of a load before it (a view's page, which
// counts as loaded once its document is ready, may still be finishing) does not count.
inline bool loadAndWait(QWebEnginePage* page, const QUrl& url, int timeoutMs = 60000) {
    QEventLoop loop;
    bool ok = false;
    const QMetaObject::Connection watch =
        QObject::connect(page, &QWebEnginePage::loadingChanged, &loop, [&](const QWebEngineLoadingInfo& info) {
            if (info.url() != url || info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
            ok = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
            loop.quit();
        });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    page->load(url);
    loop.exec();
    QObject::disconnect(watch);
    return ok;
}

}  // namespace examora::bench
