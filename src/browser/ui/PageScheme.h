#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace examora::browser {

// The scheme question pages are served from, out of memory: no size limit (a data URL caps a page at about
// 900 KB) and an explicit GB18030 charset whatever the page's own label says.
inline constexpr const char* kPageScheme = "examora";

// Must run before the QApplication is constructed (the engine reads custom schemes once, at start).
// Also asks Qt to share OpenGL contexts, which the engine needs set before the application exists.
void registerPageScheme();

// Hands the engine the bytes of the pages the views have put in memory.
class PageSchemeHandler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Stores a page and returns the URL that serves it; `replaces` (if any) is dropped.
    static QUrl putPage(const QByteArray& bytes, const QUrl& replaces = {});
    static void dropPage(const QUrl& url);

    void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace examora::browser
