#pragma once

#include <QObject>
#include <QQueue>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <optional>

namespace examora::browser {

class PageView;

// Reads the page of a view without a nested wait, for a window that acts on what its page says.
//
// Reads are taken one at a time in the order asked: the next one runs once the handler of the one before has
// returned, so a handler sees the page as the reads before it left it. Each answer is handed over from the event
// loop, never from inside the engine's callback. When the view's page is replaced (or its render process dies),
// the generation grows and the read under way and every read waiting are dropped: their handlers are never
// called, as what they would read belonged to the page that went. A read the engine never answers is dropped
// after kReadTimeoutMs, so the reads behind it go on.
class PageReader final : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadTimeoutMs = 10000;

    // Reads the page of `view`; a child of it.
    explicit PageReader(PageView* view);

    // Runs `script` in the page in its turn and hands its result to `done`.
    void read(const QString& script, std::function<void(const QVariant&)> done);
    // The value attribute of the element with this id (nullopt when the page has none).
    void readValue(const QString& id, std::function<void(const std::optional<QString>&)> done);
    // The value attributes of several elements in one reading, so they belong to the same moment of the page;
    // nullopt when any of them is missing.
    void readValues(const QStringList& ids, std::function<void(const std::optional<QStringList>&)> done);
    // Runs `step` in its turn without reading: after the reads asked before it, at once when none is waiting.
    void inTurn(std::function<void()> step);

    // How long a read waits for the engine's answer before it is dropped (kReadTimeoutMs unless changed).
    void setReadTimeout(int ms) { m_timeout.setInterval(ms); }

    // Grows with every page the view replaces or restarts.
    quint64 generation() const { return m_generation; }
    // Reads under way or waiting.
    int pending() const { return m_queue.size() + (m_current ? 1 : 0); }

private:
    struct Job {
        QString script;  // empty: a step without reading
        std::function<void(const QVariant&)> done;
    };
    void next();
    void finish(quint64 ticket, const QVariant& result);
    void dropAll();

    PageView* m_view;
    QQueue<Job> m_queue;
    std::optional<Job> m_current;  // the read the engine is answering
    quint64 m_generation = 0;
    quint64 m_ticket = 0;  // grows with every read sent: tells the current read's answer from a late one
    QTimer m_timeout;
};

}  // namespace examora::browser
