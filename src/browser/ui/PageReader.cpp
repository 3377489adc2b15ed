/*
 * Runs page scripts for one view one at a time from a queue. Each job is either a script with its
 * handler or a plain step that waits for the jobs before it. At most one script is out at a time;
 * it carries a ticket, and an answer whose ticket no longer matches (after a timeout or a page
 * change) is ignored. Replacing or restarting the page drops everything waiting or running.
 */
#include "PageReader.h"

#include "PageView.h"
#include "browser/BrowserLogging.h"
#include "pages/PageContract.h"

#include <QPointer>

namespace examora::browser {

PageReader::PageReader(PageView* view) : QObject(view), m_view(view) {
    // Answers meant for the old page must not reach their handlers once that page is gone.
    for (auto signal : {&PageView::pageReplaced, &PageView::pageRestarted})
        connect(view, signal, this, &PageReader::dropAll);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kReadTimeoutMs);
    // A stuck script drops only its own job: the ticket bump makes a late answer be ignored, and
    // the queue moves on.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        qCWarning(lcBrowser) << "a page read got no answer in" << m_timeout.interval() << "ms; it is dropped";
        m_current.reset();
        ++m_ticket;
        next();
    });
}

void PageReader::read(const QString& script, std::function<void(const QVariant&)> done) {
    m_queue.enqueue({script, std::move(done)});
    next();
}

namespace {
std::optional<QString> valueOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toString();
}
}  // namespace

void PageReader::readValue(const QString& id, std::function<void(const std::optional<QString>&)> done) {
    read(pages::readValueScript(id), [done = std::move(done)](const QVariant& v) { done(valueOf(v)); });
}

void PageReader::readValues(const QStringList& ids, std::function<void(const std::optional<QStringList>&)> done) {
    read(pages::readValuesScript(ids), [n = ids.size(), done = std::move(done)](const QVariant& v) {
        const QVariantList list = v.toList();
        QStringList values;
        for (const QVariant& item : list) {
            const std::optional<QString> value = valueOf(item);
            if (!value) break;
            values << *value;
        }
        // All or nothing: with three ids and the second one null, the loop stops after one value,
        // 1 ≠ 3, so done gets nullopt; a list of another length fails too.
        done(values.size() == n && list.size() == n ? std::optional<QStringList>(values) : std::nullopt);
    });
}

void PageReader::inTurn(std::function<void()> step) {
    // An empty script marks a step that needs no read but must still wait for the reads queued
    // before it.
    m_queue.enqueue({QString(), [step = std::move(step)](const QVariant&) { step(); }});
    next();
}

void PageReader::next() {
    while (!m_current && !m_queue.isEmpty()) {
        Job job = m_queue.dequeue();
        if (job.script.isEmpty()) {
            // A step without reading runs now; it may replace the page (dropping what waits) or destroy the view.
            const QPointer<PageReader> self(this);
            job.done(QVariant());
            if (!self) return;
            continue;
        }
        const quint64 ticket = ++m_ticket;
        const QString script = job.script;
        m_current = std::move(job);
        m_timeout.start();
        const QPointer<PageReader> self(this);
        m_view->runPageScript(script, [self, ticket](const QVariant& result) {
            // Off the engine's callback: the handler may read again, open a window or load another page.
            if (self)
                QMetaObject::invokeMethod(
                    self, [self, ticket, result] { self->finish(ticket, result); }, Qt::QueuedConnection);
        });
    }
}

void PageReader::finish(quint64 ticket, const QVariant& result) {
    if (ticket != m_ticket || !m_current) return;  // dropped meanwhile: timed out, or its page went
    m_timeout.stop();
    Job job = std::move(*m_current);
    const quint64 generation = m_generation;
    const QPointer<PageReader> self(this);
    job.done(result);
    if (!self) return;
    // A handler that replaced the page has already dropped what waited; reads asked since are the new page's.
    if (generation != m_generation) return;
    m_current.reset();
    next();
}

void PageReader::dropAll() {
    // The generation tells finish that its handler changed the page; the ticket voids the answer
    // in flight.
    ++m_generation;
    ++m_ticket;
    m_queue.clear();
    m_current.reset();
    m_timeout.stop();
}

}  // namespace examora::browser
