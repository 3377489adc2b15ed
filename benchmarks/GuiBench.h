#pragma once

// Benchmarks that show windows or pages run headless like the GUI tests: offscreen, the engine's sandbox off
// (as root), and the page scheme registered before the QApplication exists, as in the program.

#include "browser/ui/PageScheme.h"
#include "browser/ui/PageView.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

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

// A view's page counts as open once the view reports it ready and the engine has laid it out.
inline bool waitForLaidOut(browser::PageView& view, int timeoutMs = 60000) {
    return view.waitForLoaded(timeoutMs) &&
           view.evaluate(QStringLiteral("document.documentElement.getBoundingClientRect().height"), timeoutMs)
               .has_value();
}

// The engine on its own, the reference of the page figures: a plain view with the engine's default profile and
// none of the program's scripts, reading the page from a file, timed to the engine's own end of the load.
class StaticReference {
public:
    explicit StaticReference(QSize size) {
        m_view.resize(size);
        m_view.show();
    }
    bool load(const QUrl& file, int timeoutMs = 60000) { return loadAndWait(m_view.page(), file, timeoutMs); }

private:
    QWebEngineView m_view;
};

}  // namespace examora::bench
