#include "PageView.h"

#include "PageLoadIndicator.h"
#include "PageProfile.h"
#include "PageScheme.h"
#include "browser/BrowserLogging.h"
#include "pages/PageContract.h"

#include <QApplication>
#include <QChildEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

namespace examora::browser {

class PageWebPage final : public QWebEnginePage {
public:
    PageWebPage(QWebEngineProfile* profile, PageView* view) : QWebEnginePage(profile, view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return m_view->acceptNavigation(url, isMainFrame);
    }

    // The page's own console: the document-ready mark of the page scheme, then its errors, worth a trace in the
    // log, and the rest only when asked for.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceId) override {
        const QLatin1String ready(kDocumentReadyMessage);
        if (message.startsWith(ready)) {
            m_view->onDocumentReady(QUrl(message.mid(ready.size())));
            return;
        }
        if (level == ErrorMessageLevel) {
            qCWarning(lcBrowser).noquote().nospace() << "page script error in " << m_view->objectName() << ": "
                                                     << message << " (line " << lineNumber << " of " << sourceId << ")";
        } else {
            qCDebug(lcBrowser).noquote().nospace() << "page script in " << m_view->objectName() << ": " << message
                                                   << " (line " << lineNumber << " of " << sourceId << ")";
        }
    }

private:
    PageView* m_view;
};

PageView::PageView(QWidget* parent) : QWebEngineView(parent) {
    // The page's own menu would offer reload, back and view source; the parent widget gets no event either.
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_loadIndicator = new PageLoadIndicator(this);
    m_loadIndicatorDelay.setSingleShot(true);
    m_loadIndicatorDelay.setInterval(kLoadIndicatorDelayMs);
    connect(&m_loadIndicatorDelay, &QTimer::timeout, this, [this] {
        if (m_loading) showLoadIndicator();
    });
    installNewPage();
    // The zoom keys and wheel reach the engine's own widget inside the view first: watched for the whole program,
    // kept to this view's own.
    qApp->installEventFilter(this);
}

void PageView::installNewPage() {
    const QPointer<QWebEnginePage> old = m_webPage;
    auto* fresh = new PageWebPage(pageProfile(), this);
    m_webPage = fresh;
    connect(fresh, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        const bool finished = info.status() != QWebEngineLoadingInfo::LoadStartedStatus;
        onLoadingChanged(info.url(), finished, info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
    });
    connect(fresh, &QWebEnginePage::renderProcessTerminated, this, &PageView::onRenderProcessTerminated);
    // Cancelled command navigations report progress too: only the view's own loads move the line.
    connect(fresh, &QWebEnginePage::loadProgress, this, [this](int percent) {
        m_progress = percent;
        ++m_progressReports;
        if (m_loading) m_loadIndicator->setProgress(percent);
    });
    setPage(fresh);
    m_parsingOutOfSight = false;
    m_layingOut = false;
    if (old) {
        old->disconnect(this);
        old->deleteLater();
    }
}

PageView::~PageView() {
    if (qApp) qApp->removeEventFilter(this);
    m_life->alive = false;
    if (!m_pageUrl.isEmpty()) PageSchemeHandler::dropPage(m_pageUrl);
}

void PageView::loadQuestionPage(const QString& folder, const QString& body) {
    loadPage(pages::FrameVariant::Practice, body, folder);
}

void PageView::loadExamPage(const QString& folder, const QString& body) {
    loadPage(pages::FrameVariant::Exam, body, folder);
}

void PageView::loadPage(pages::FrameVariant variant, const QString& body, const QString& programFolder) {
    m_bytes = pages::pageBytes(variant, programFolder, body);
    m_pageUrl = PageSchemeHandler::putPage(m_bytes, m_pageUrl);
    ++m_life->pageSerial;
    m_loading = true;
    m_layingOut = false;
    m_retried = false;
    m_crashReloads = 0;
    // A load that replaces a slow one keeps its line showing; otherwise the line waits to see if it is needed.
    if (!m_loadIndicator->isVisible()) {
        m_loadIndicator->setProgress(0);
        m_loadIndicatorDelay.start();
    }
    emit pageReplaced();
    const bool outOfSight = m_bytes.size() >= kParseOutOfSightFromBytes && !m_parsingOutOfSight && isVisible();
    // A page that has loaded nothing yet takes its visibility only with its first load: hidden before (which
    // drops the view's own "shown" still on its way) and again after.
    if (outOfSight) page()->setVisible(false);
    page()->load(m_pageUrl);
    if (outOfSight) {
        m_parsingOutOfSight = true;
        page()->setVisible(false);
    }
    watchLoad(0);
}

void PageView::showParsedPage() {
    if (!m_parsingOutOfSight) return;
    m_parsingOutOfSight = false;
    // A view hidden meanwhile shows its page when it is shown itself.
    if (isVisible()) page()->setVisible(true);
}

void PageView::showLoadIndicator() {
    m_loadIndicator->setGeometry(rect());
    m_loadIndicator->raise();
    m_loadIndicator->show();
}

void PageView::hideLoadIndicator() {
    m_loadIndicatorDelay.stop();
    m_loadIndicator->hide();
}

void PageView::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    if (m_loadIndicator) m_loadIndicator->setGeometry(rect());
}

// The engine puts a new render widget into the view whenever the render process changes: the line stays on top.
double PageView::zoomStep(double from, int direction) {
    if (direction == 0) return 1.0;
    if (direction > 0) {
        for (double step : kZoomSteps)
            if (step > from + 0.001) return step;
        return std::end(kZoomSteps)[-1];
    }
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < from - 0.001) return *it;
    return kZoomSteps[0];
}

void PageView::setZoom(double factor) {
    factor = std::clamp(factor, kZoomSteps[0], std::end(kZoomSteps)[-1]);
    m_zoom = factor;
    if (m_webPage) m_webPage->setZoomFactor(factor);
}

bool PageView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Wheel && type != QEvent::KeyPress) || !watched->isWidgetType()) return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target != this && !isAncestorOf(target)) return false;
    int direction = 2;
    if (type == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier) || wheel->angleDelta().y() == 0) return false;
        direction = wheel->angleDelta().y() > 0 ? 1 : -1;
    } else {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & Qt::ControlModifier)) return false;
        switch (key->key()) {
            case Qt::Key_Equal:
            case Qt::Key_Plus:
                direction = 1;
                break;
            case Qt::Key_Minus:
                direction = -1;
                break;
            case Qt::Key_0:
                direction = 0;
                break;
            default:
                return false;
        }
    }
    const double next = zoomStep(m_zoom, direction);
    if (!qFuzzyCompare(next, m_zoom)) {
        setZoom(next);
        emit zoomChanged(next);
    }
    return true;
}

void PageView::childEvent(QChildEvent* event) {
    QWebEngineView::childEvent(event);
    if (event->added() && m_loadIndicator && event->child() != m_loadIndicator && event->child()->isWidgetType())
        m_loadIndicator->raise();
}

// The engine now and then drops a load that a navigation of the old page crossed: a load whose document is not
// ready after a while and that has made no progress meanwhile is started again under a new address (twice at
// most). One that is merely slow, a long page or many pictures, is left to finish.
void PageView::watchLoad(int attempt) {
    const std::shared_ptr<Life> life = m_life;
    const quint64 serial = life->pageSerial;
    const quint64 progressSeen = m_progressReports;
    // A chapter of 2,000 questions is a page of about 4 MB: on a busy machine the engine spends seconds on it
    // without a progress report, and starting it again would only start it over.
    const int wait = kLoadRestartMs + static_cast<int>(m_bytes.size() * kLoadRestartMsPerMegabyte / (1024 * 1024));
    QTimer::singleShot(wait, this, [this, life, serial, attempt, progressSeen] {
        if (!life->alive || life->pageSerial != serial || !m_loading || attempt >= kLoadRestarts) return;
        // A large page on a busy machine is slow, not stuck: starting it again would only start it over.
        if (m_progressReports != progressSeen && m_progress < 100) {
            watchLoad(attempt);
            return;
        }
        qCInfo(lcBrowser) << "restarting a load that did not end:" << objectName() << "attempt" << attempt + 1;
        m_pageUrl = PageSchemeHandler::putPage(m_bytes, m_pageUrl);
        m_layingOut = false;
        page()->load(m_pageUrl);
        watchLoad(attempt + 1);
    });
}

void PageView::onDocumentReady(const QUrl& url) {
    // Reports of replaced documents carry their own, older addresses.
    if (!m_loading || url != m_pageUrl || m_layingOut) return;
    if (!m_parsingOutOfSight) {
        finishLoad(true);
        return;
    }
    // Shown, the page is laid out as a whole; it counts as loaded once that is done, and the line stays until then.
    showParsedPage();
    m_layingOut = true;
    const std::shared_ptr<Life> life = m_life;
    const quint64 serial = life->pageSerial;
    page()->runJavaScript(QStringLiteral("document.documentElement.getBoundingClientRect().height"),
                          QWebEngineScript::ApplicationWorld, [this, life, serial](const QVariant&) {
                              if (!life->alive || life->pageSerial != serial || !m_layingOut) return;
                              if (m_loading) finishLoad(true);
                          });
}

void PageView::onLoadingChanged(const QUrl& url, bool finished, bool ok) {
    // Only the end of the latest page counts: cancelled command navigations and superseded loads report too.
    // Usually its document has reported ready well before, and this end changes nothing.
    if (!finished || !m_loading || url != m_pageUrl) return;
    // A page being laid out after its document was ready: the layout's report ends the load.
    if (ok && m_layingOut) return;
    if (!ok && !m_retried) {
        // A navigation the old page started at the same moment may have cut this load short: load it again,
        // under a new address, so that a late report of the first attempt is not taken for the second.
        m_retried = true;
        m_layingOut = false;
        m_pageUrl = PageSchemeHandler::putPage(m_bytes, m_pageUrl);
        const std::shared_ptr<Life> life = m_life;
        const quint64 serial = life->pageSerial;
        // Once the engine has finished with the cut-short navigation.
        QTimer::singleShot(0, this, [this, life, serial] {
            if (life->alive && life->pageSerial == serial && m_loading) page()->load(m_pageUrl);
        });
        return;
    }
    finishLoad(ok);
}

void PageView::finishLoad(bool ok) {
    m_loading = false;
    m_layingOut = false;
    showParsedPage();
    // A new document (or a new page after a crash of its render process) starts at the view's level.
    if (m_webPage && !qFuzzyCompare(m_webPage->zoomFactor(), m_zoom)) m_webPage->setZoomFactor(m_zoom);
    m_lastOk = ok;
    hideLoadIndicator();
    const quint64 serial = m_life->pageSerial;
    while (!m_waiting.isEmpty() && serial == m_life->pageSerial && !m_loading) {
        auto [script, done] = m_waiting.dequeue();
        runNow(script, std::move(done));
    }
    emit pageLoaded(ok);
}

namespace {
const char* terminationName(QWebEnginePage::RenderProcessTerminationStatus status) {
    switch (status) {
        case QWebEnginePage::NormalTerminationStatus:
            return "ended";
        case QWebEnginePage::AbnormalTerminationStatus:
            return "ended abnormally";
        case QWebEnginePage::CrashedTerminationStatus:
            return "crashed";
        case QWebEnginePage::KilledTerminationStatus:
            return "was killed";
    }
    return "ended";
}
}  // namespace

// A dead render process leaves the view blank (or frozen on its last picture) with no page to take commands:
// the same page is loaded again, in a new process, unless it keeps dying.
void PageView::onRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
    const bool reload = !m_bytes.isEmpty() && m_crashReloads < kCrashReloads;
    const QString where = window() != this ? window()->objectName() + QLatin1Char('/') + objectName() : objectName();
    qCWarning(lcBrowser).noquote().nospace()
        << "render process of " << where << " " << terminationName(status) << " (exit code " << exitCode << "); "
        << (reload ? QStringLiteral("loading its page again (%1 of %2)").arg(m_crashReloads + 1).arg(kCrashReloads)
            : m_bytes.isEmpty() ? QStringLiteral("no page to load again")
                                : QStringLiteral("not loading its page again"));
    if (reload) {
        ++m_crashReloads;
        // Answers still owed by the dead document are dropped, as those of a replaced page.
        ++m_life->pageSerial;
        m_loading = true;
        m_retried = false;
        m_pageUrl = PageSchemeHandler::putPage(m_bytes, m_pageUrl);
        emit pageRestarted();
    }
    const std::shared_ptr<Life> life = m_life;
    const quint64 serial = life->pageSerial;
    // Not from inside the engine's own report of the death. Whatever is loaded next goes into a new page
    // object, with a new render process: the process that would replace the dead one under the old page does
    // not get the profile's scripts, which the page text needs from its first line.
    QTimer::singleShot(0, this, [this, life, serial, reload] {
        if (!life->alive || life->pageSerial != serial) return;
        installNewPage();
        if (!reload || !m_loading) return;
        page()->load(m_pageUrl);
        watchLoad(0);
    });
}

bool PageView::waitForLoaded(int timeoutMs) {
    if (!m_loading) return m_lastOk;
    const std::shared_ptr<Life> life = m_life;
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    connect(this, &PageView::pageLoaded, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return life->alive && !m_loading && m_lastOk;
}

bool PageView::acceptNavigation(const QUrl& url, bool isMainFrame) {
    const QString scheme = url.scheme();
    // The view's own pages (and jumps inside them), and the blank page.
    if (scheme == QLatin1String(kPageScheme) ||
        (scheme == QLatin1String("about") && url.path() == QLatin1String("blank")))
        return true;
    // An anchor such as #point_3 resolves against the file:// base: following it would open the folder.
    if (isMainFrame && url.isLocalFile() && url.hasFragment()) {
        runPageScript(QStringLiteral("location.hash = ") + pages::jsString(url.fragment(QUrl::FullyEncoded)) +
                      QStringLiteral(";"));
        return false;
    }
    if (const std::optional<pages::PageCommand> command = pages::parsePageCommand(url.toString(), m_prefixes)) {
        // Until the latest document is ready, a command can only come from the page being replaced: dropped.
        if (m_loading) return false;
        // Acted on after the engine has its answer: the window may read the page or open a modal window.
        const quint64 serial = m_life->pageSerial;
        QMetaObject::invokeMethod(
            this,
            [this, serial, cmd = *command] {
                if (serial == m_life->pageSerial && !m_loading) emit pageCommand(cmd);
            },
            Qt::QueuedConnection);
        return false;
    }
    // Anything else (another scheme, a file, a data or script address, a remote address) would leave the program's
    // page: the page stays.
    qCInfo(lcBrowser).noquote() << "navigation refused:" << url.scheme() + QLatin1Char(':');
    return false;
}

void PageView::runPageScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (m_loading) {
        m_waiting.enqueue({script, std::move(done)});
        return;
    }
    runNow(script, std::move(done));
}

void PageView::runNow(const QString& script, std::function<void(const QVariant&)> done) {
    if (!done) {
        page()->runJavaScript(script, QWebEngineScript::MainWorld);
        return;
    }
    const std::shared_ptr<Life> life = m_life;
    const quint64 serial = life->pageSerial;
    page()->runJavaScript(script, QWebEngineScript::MainWorld, [life, serial, done](const QVariant& result) {
        if (!life->alive || life->pageSerial != serial) return;
        done(result);
    });
}

std::optional<QVariant> PageView::evaluate(const QString& script, int timeoutMs) {
    struct Wait {
        bool finished = false;
        QVariant result;
        QPointer<QEventLoop> loop;
    };
    auto wait = std::make_shared<Wait>();
    const std::shared_ptr<Life> life = m_life;
    runPageScript(script, [wait](const QVariant& r) {
        wait->finished = true;
        wait->result = r;
        if (wait->loop) wait->loop->quit();
    });
    if (!wait->finished) {
        // Other handlers run inside this wait (a page command, a timer); the view may even close.
        QEventLoop loop;
        wait->loop = &loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
        // A new page drops the answer of the old one, and a dead page gives none: no use waiting for it.
        connect(this, &PageView::pageReplaced, &loop, &QEventLoop::quit);
        connect(this, &PageView::pageRestarted, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!life->alive || !wait->finished) return std::nullopt;
    return wait->result;
}

namespace {
std::optional<QString> valueOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toString();
}
}  // namespace

std::optional<QString> PageView::elementValue(const QString& id, int timeoutMs) {
    const std::optional<QVariant> v = evaluate(pages::readValueScript(id), timeoutMs);
    return v ? valueOf(*v) : std::nullopt;
}

void PageView::readElementValue(const QString& id, std::function<void(const std::optional<QString>&)> done) {
    runPageScript(pages::readValueScript(id), [done = std::move(done)](const QVariant& v) { done(valueOf(v)); });
}

void PageView::setElementValue(const QString& id, const QString& value) {
    runPageScript(pages::setValueScript(id, value));
}

}  // namespace examora::browser
