#pragma once

#include "ErrorFeedback.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <functional>
#include <optional>

namespace examora {
class Database;
}

namespace examora::records {

// A report kept in the bank that has not reached the feedback server yet.
struct PendingFeedback {
    std::int64_t levelId = 0;
    int levelType = 0;
    FeedbackOrigin origin;
    int tries = 0;
    QString lastError;
};

// Attempts per report, the window's own included; after that the report waits for the candidate to send it
// again from the window.
inline constexpr int kFeedbackMaxTries = 10;

// A failed send: the report is kept for sending later, with one more attempt counted.
void queueFeedback(Database& db, const FeedbackReport& report, const FeedbackOrigin& origin, const QString& error);
// The report reached the server: nothing is pending for it any more.
void dropPendingFeedback(Database& db, std::int64_t levelId, int levelType);
std::optional<PendingFeedback> pendingFeedback(Database& db, std::int64_t levelId, int levelType);
// The reports still to be tried, oldest first.
QVector<PendingFeedback> pendingFeedbackToSend(Database& db);

// What the feedback window says of a pending report.
QString pendingFeedbackText(const PendingFeedback& pending);

// Sends the pending reports in the background: a round shortly after the start and then every 10 minutes, one
// report after the other, each on a worker thread within the server's time limit, so the windows never wait.
// A report sent is no longer pending; a failure counts an attempt. The program may end during a send: the send
// is cancelled (rolled back when it can be) and the report stays pending for the next run.
class FeedbackOutbox final : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRoundMs = 5000;
    static constexpr int kIntervalMs = 10 * 60 * 1000;

    FeedbackOutbox(Database& db, std::function<FeedbackServer()> server, QObject* parent = nullptr);

    // Rounds from now on: the first after kFirstRoundMs, then every kIntervalMs.
    void start();
    QTimer* timer() const { return m_timer; }
    // One round now, unless one is under way.
    void sendPending();
    bool sending() const { return m_sending; }

signals:
    // A round has ended: reports sent, reports that failed.
    void roundFinished(int sent, int failed);

private:
    void sendNext();

    Database& m_db;
    std::function<FeedbackServer()> m_server;
    QTimer* m_timer;
    QVector<PendingFeedback> m_round;
    int m_sent = 0;
    int m_failed = 0;
    bool m_sending = false;
};

}  // namespace examora::records
