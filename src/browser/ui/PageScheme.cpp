/*
 * Serves pages to the engine out of an in-memory store keyed by URL path: putPage stores bytes
 * under a fresh address and drops the one it replaces, requestStarted answers each request from
 * the store, and dropPage forgets a page. registerPageScheme must run before the application
 * exists, and runs its body only once.
 */
#include "PageScheme.h"

#include "pages/PageFrame.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace examora::browser {

namespace {

QHash<QString, QByteArray>& store() {
    static QHash<QString, QByteArray> pages;
    return pages;
}

// Only the path counts, so the host plays no part in finding a page.
QString keyOf(const QUrl& url) { return url.path(); }

}  // namespace

void registerPageScheme() {
    static bool done = false;
    if (done) return;
    done = true;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local access lets a page show the pictures its base element points to in the program folder.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl PageSchemeHandler::putPage(const QByteArray& bytes, const QUrl& replaces) {
    // Each put takes the next serial, so a reloaded page never reuses an address: the first put
    // gives path /1, the next /2.
    static quint64 serial = 0;
    if (!replaces.isEmpty()) dropPage(replaces);
    QUrl url;
    url.setScheme(QString::fromLatin1(kPageScheme));
    url.setHost(QStringLiteral("page"));
    url.setPath(QStringLiteral("/") + QString::number(++serial));
    store().insert(keyOf(url), bytes);
    return url;
}

void PageSchemeHandler::dropPage(const QUrl& url) { store().remove(keyOf(url)); }

void PageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const auto it = store().constFind(keyOf(job->requestUrl()));
    // A dropped or never-stored path fails the request.
    if (it == store().constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Parented to the job, so the buffer goes when the job does.
    auto* buffer = new QBuffer(job);
    buffer->setData(*it);
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArray(pages::kPageMimeType), buffer);
}

}  // namespace examora::browser
