#pragma once

#include "pages/PageCommand.h"
#include "pages/PageFrame.h"

#include <QPointer>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <optional>

namespace examora::browser {

class PageLoadIndicator;

// The HTML view of a window that shows question pages. Pages are built from a body text in a frame, served
// from memory, and talk back through page commands (navigations to pseudo-URLs, cancelled here).
//
// Loading is asynchronous. Scripts and value reads or writes asked for while a page loads wait for that page,
// so they never run on the document being replaced; a newer load supersedes an older one. Commands of a page
// that has been replaced meanwhile are dropped. Callbacks never reach a view that has been destroyed.
//
// A load that lasts longer than half a second shows a progress line and the busy cursor over the page until the
// page can be answered.
class PageView : public QWebEngineView {
    Q_OBJECT
public:
    // A load that has neither ended nor made progress for this long is started again, at most kLoadRestarts times;
    // a large page gets longer in proportion to its size, as the engine parses and lays it out without reporting
    // progress meanwhile.
    static constexpr int kLoadRestartMs = 3000;
    static constexpr int kLoadRestartMsPerMegabyte = 2000;
    static constexpr int kLoadRestarts = 2;
    // A page whose render process died is loaded again, at most this many times until another page is loaded.
    static constexpr int kCrashReloads = 2;
    static constexpr int kLoadWaitMs = 30000;
    static constexpr int kScriptWaitMs = 10000;

    explicit PageView(QWidget* parent = nullptr);
    ~PageView() override;

    // The window's command prefixes, in its order (see pages::practiceCommandPrefixes and the like).
    void setCommandPrefixes(const QStringList& prefixes) { m_prefixes = prefixes; }
    QStringList commandPrefixes() const { return m_prefixes; }

    // Pages in the frame of the practice or exam windows; relative picture paths resolve against folder.
    void loadQuestionPage(const QString& folder, const QString& body);
    void loadExamPage(const QString& folder, const QString& body);
    void loadPage(pages::FrameVariant variant, const QString& body, const QString& programFolder);

    // A page counts as loaded once its document is ready (parsed), though its pictures may still be on their way:
    // from then on it runs scripts and sends commands.
    bool isLoadingPage() const { return m_loading; }
    // Processes events until the latest page has loaded; false on timeout, failure or when the view went away.
    bool waitForLoaded(int timeoutMs = kLoadWaitMs);

    // RunPageScript: runs in the page's own world once the latest page is loaded. `done` gets the script's
    // result, and is never called once the view is gone or another page has replaced the one it ran on.
    void runPageScript(const QString& script, std::function<void(const QVariant&)> done = {});
    // The same, waiting for the result (processes events meanwhile); empty when the view went away or timed out.
    std::optional<QVariant> evaluate(const QString& script, int timeoutMs = kScriptWaitMs);

    // The value attribute of the element with this id (the page-window protocol); empty when there is none.
    std::optional<QString> elementValue(const QString& id, int timeoutMs = kScriptWaitMs);
    void setElementValue(const QString& id, const QString& value);
    // The same read without waiting: `done` gets the value (nullopt when the element is absent), unless the page
    // has been replaced or the view destroyed first, in which case it is never called.
    void readElementValue(const QString& id, std::function<void(const std::optional<QString>&)> done);

    // The bytes the engine was given for the latest page.
    QByteArray pageBytes() const { return m_bytes; }
    // The URL the latest page is served from.
    QUrl pageUrl() const { return m_pageUrl; }

    // How long a load runs before its progress line and busy cursor appear; a test that measures the machine
    // sets the delay in proportion to it.
    static constexpr int kLoadIndicatorDelayMs = 500;

    // A page this long is parsed out of sight. The engine receives a page in pieces of some tens of kilobytes and
    // lays a visible page out again after each (some sixty times over, growing each time, for a 2,000-question
    // chapter); a hidden page is laid out once, when it is shown. The load line is up meanwhile.
    static constexpr qsizetype kParseOutOfSightFromBytes = 512 * 1024;
    int loadIndicatorDelay() const { return m_loadIndicatorDelay.interval(); }
    void setLoadIndicatorDelay(int ms) { m_loadIndicatorDelay.setInterval(ms); }

    // Zoom of the page text: Ctrl + mouse wheel, Ctrl+= (or Ctrl++), Ctrl+- and Ctrl+0 (back to 100%) step through
    // kZoomSteps. The page reflows; the view keeps its size. The level holds for every page the view loads.
    static constexpr double kZoomSteps[] = {0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
    double zoom() const { return m_zoom; }
    void setZoom(double factor);
    // The next step up (direction 1) or down (-1) from a level, or 100% for direction 0.
    static double zoomStep(double from, int direction);

signals:
    // A page command of the current page, after its navigation was cancelled.
    void pageCommand(const examora::pages::PageCommand& command);
    // The latest page is ready (ok: its document is parsed) or failed.
    void pageLoaded(bool ok);
    // A new page has started to replace the current one.
    void pageReplaced();
    // The candidate changed the zoom level.
    void zoomChanged(double factor);
    // The render process of the current page died and the same page is being loaded again: scripts and reads
    // sent to the dead document never answer, and what was typed into it is gone.
    void pageRestarted();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PageWebPage;
    // Decides a navigation: true lets it happen.
    bool acceptNavigation(const QUrl& url, bool isMainFrame);
    void onLoadingChanged(const QUrl& url, bool finished, bool ok);
    void onDocumentReady(const QUrl& url);
    void finishLoad(bool ok);
    void runNow(const QString& script, std::function<void(const QVariant&)> done);
    void watchLoad(int attempt);
    void onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
    void installNewPage();
    void showLoadIndicator();
    void hideLoadIndicator();
    void showParsedPage();

    // Shared with pending engine callbacks, which may arrive while the view is being torn down.
    struct Life {
        bool alive = true;
        quint64 pageSerial = 0;  // grows with every load: tells the current page from replaced ones
    };

    QPointer<QWebEnginePage> m_webPage;  // the view's page: a new one replaces a page whose render process died
    QStringList m_prefixes;
    QByteArray m_bytes;
    QUrl m_pageUrl;
    std::shared_ptr<Life> m_life = std::make_shared<Life>();
    bool m_loading = false;
    double m_zoom = 1.0;
    bool m_retried = false;
    int m_crashReloads = 0;         // of the current page
    int m_progress = 0;             // of the latest load, in percent
    quint64 m_progressReports = 0;  // grows with every progress report: tells a slow load from a stuck one
    bool m_lastOk = false;
    bool m_parsingOutOfSight = false;  // the page is hidden from the engine until its document is ready
    bool m_layingOut = false;          // shown again, its first layout still to be reported
    QQueue<std::pair<QString, std::function<void(const QVariant&)>>> m_waiting;  // scripts held during a load
    PageLoadIndicator* m_loadIndicator = nullptr;
    QTimer m_loadIndicatorDelay;
};

}  // namespace examora::browser
