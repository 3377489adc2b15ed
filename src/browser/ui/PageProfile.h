#pragma once

#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

namespace examora::browser {

// The one long-lived, off-the-record profile every page view shares: it serves the pages, blocks the network
// and teaches the engine the old constructs the page text uses.
QWebEngineProfile* pageProfile();

// What every page writes to its console once its document is parsed (DOMContentLoaded), followed by its own
// address: the view takes commands from the page from then on, while its pictures may still be loading.
inline constexpr char kDocumentReadyMessage[] = "examora-document-ready ";

// Question text must never reach the network: every request to a remote address is blocked.
class RemoteRequestBlocker final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
};

}  // namespace examora::browser
