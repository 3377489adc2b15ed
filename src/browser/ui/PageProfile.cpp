#include "PageProfile.h"

#include "PageScheme.h"
#include "browser/BrowserLogging.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace examora::browser {

namespace {

// Runs in the page's own world before any of its scripts.
// - Inline handlers call window.location.href('http://...') as a function. Such handlers look names up on the
//   element first, so a "window" getter on Element.prototype hands them a stand-in for the real window whose
//   location.href is callable (and still reads and writes as a string).
// - The body's onselect handler calls document.selection.empty().
const char kShim[] = R"JS(
(function () {
  if (Object.getOwnPropertyDescriptor(Element.prototype, 'window')) return;
  var realWindow = window;
  var realLocation = window.location;
  var locationStandIn = new Proxy(realLocation, {
    get: function (target, name) {
      if (name === 'href') {
        var go = function (url) { realLocation.href = url; };
        go.toString = function () { return realLocation.href; };
        go.valueOf = go.toString;
        return go;
      }
      var v = target[name];
      return typeof v === 'function' ? v.bind(target) : v;
    },
    set: function (target, name, value) { target[name] = value; return true; }
  });
  var windowStandIn = new Proxy(realWindow, {
    get: function (target, name) {
      if (name === 'location') return locationStandIn;
      var v = target[name];
      return typeof v === 'function' ? v.bind(target) : v;
    },
    set: function (target, name, value) { target[name] = value; return true; }
  });
  Object.defineProperty(Element.prototype, 'window', {
    get: function () { return windowStandIn; }, configurable: true
  });
  Object.defineProperty(Document.prototype, 'selection', {
    get: function () {
      return { empty: function () { var s = realWindow.getSelection(); if (s) s.removeAllRanges(); } };
    },
    configurable: true
  });
})();
)JS";

bool isRemote(const QString& scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ws") ||
           scheme == QLatin1String("wss") || scheme == QLatin1String("ftp");
}

}  // namespace

void RemoteRequestBlocker::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!isRemote(info.requestUrl().scheme())) return;
    qCInfo(lcBrowser) << "blocked" << info.requestUrl().toDisplayString();
    info.block(true);
}

QWebEngineProfile* pageProfile() {
    static QWebEngineProfile* profile = nullptr;
    if (profile) return profile;
    profile = new QWebEngineProfile(QCoreApplication::instance());  // off the record: nothing written to disk
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->installUrlSchemeHandler(kPageScheme, new PageSchemeHandler(profile));
    profile->setUrlRequestInterceptor(new RemoteRequestBlocker(profile));

    QWebEngineSettings* s = profile->settings();
    // Pictures load from the program folder through the page scheme's local access; no page reads a file by script.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);

    QWebEngineScript shim;
    shim.setName(QStringLiteral("examora-legacy-shim"));
    shim.setSourceCode(QString::fromUtf8(kShim));
    shim.setInjectionPoint(QWebEngineScript::DocumentCreation);
    shim.setWorldId(QWebEngineScript::MainWorld);
    shim.setRunsOnSubFrames(true);
    profile->scripts()->insert(shim);

    // The view's word that the document is parsed, said from the document's own DOMContentLoaded: the engine's
    // later "document ready" point waits on a timer, which a page parsed out of sight gets at most once a second.
    QWebEngineScript ready;
    ready.setName(QStringLiteral("examora-document-ready"));
    ready.setSourceCode(
        QStringLiteral("document.addEventListener('DOMContentLoaded', function () { console.debug(%1 + location.href); "
                       "}, { once: true });")
            .arg(QLatin1Char('\'') + QLatin1String(kDocumentReadyMessage) + QLatin1Char('\'')));
    ready.setInjectionPoint(QWebEngineScript::DocumentCreation);
    ready.setWorldId(QWebEngineScript::MainWorld);
    ready.setRunsOnSubFrames(false);
    profile->scripts()->insert(ready);
    return profile;
}

}  // namespace examora::browser
