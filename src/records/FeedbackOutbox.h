#pragma once

#include "ErrorFeedback.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <cstdint>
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
    int tries = 0;  // attempts made while the network was up
    QString lastError;
    int revision = 0;                 // grows with every new version of the report made in the window
    std::int64_t nextTryAtMs = 0;     // 0: at the next round with the network up
    std::int64_t failingSinceMs = 0;  // the first attempt that failed with the network up; 0 before
    bool gaveUp = false;
};

// The wait after the n-th failed attempt (n >= 1): two minutes, doubling, at most four hours.
std::int64_t feedbackRetryDelayMs(int tries);
// A report whose attempts have failed for this long with the network up is no longer sent in the background (the
// feedback window says so and sends it again when the candidate asks).
inline constexpr std::int64_t kFeedbackGiveUpAfterMs = 3LL * 24 * 60 * 60 * 1000;

// A send of the window that did not get through (or a report made again while one waits): the report is kept for
// sending later as a new version. The attempt counts only when the network was up (`networkUp`); the next
// background attempt waits its back-off then, and comes at the next round otherwise.
void queueFeedback(Database& db, const FeedbackReport& report, const FeedbackOrigin& origin, const QString& error,
                   std::int64_t nowMs, bool networkUp);
// The same at the present moment, the network as the system reports it.
void queueFeedback(Database& db, const FeedbackReport& report, const FeedbackOrigin& origin, const QString& error);
// A background attempt failed: counted (and the next one put off) only when the network was up. A report that has
// been failing for kFeedbackGiveUpAfterMs is given up, with a line in the log. Returns whether it was given up.
bool noteFeedbackFailure(Database& db, std::int64_t levelId, int levelType, const QString& error, std::int64_t nowMs,
                         bool networkUp);
// The report reached the server: nothing is pending for it any more. With a revision, only that version is
// dropped: a newer one made meanwhile stays pending. Returns whether a row was dropped.
bool dropPendingFeedback(Database& db, std::int64_t levelId, int levelType, std::optional<int> revision = std::nullopt);
std::optional<PendingFeedback> pendingFeedback(Database& db, std::int64_t levelId, int levelType);
// The reports due for an attempt at `nowMs`, oldest first; none given up.
QVector<PendingFeedback> pendingFeedbackDue(Database& db, std::int64_t nowMs);

// What the feedback window says of a pending report.
QString pendingFeedbackText(const PendingFeedback& pending);

// One send per report at a time, in the whole program: the feedback window and the background rounds claim a report
// before sending it and release it after. A claim fails while the report is being sent.
bool claimFeedbackSend(std::int64_t levelId, int levelType);
void releaseFeedbackSend(std::int64_t levelId, int levelType);
bool feedbackSendUnderWay(std::int64_t levelId, int levelType);

// Sends the pending reports in the background: a round shortly after the start and then every minute, each trying
// the reports that are due, one after the other, each on a worker thread within the server's time limit, so the
// windows never wait. A round without the network tries nothing and counts nothing. A report sent is no longer
// pending (unless a newer version was made meanwhile); a failure puts its next attempt off (feedbackRetryDelayMs).
// A report the window is sending is left to it. The program may end during a send: the send is cancelled (rolled
// back when it can be) and the report stays pending for the next run.
class FeedbackOutbox final : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstRoundMs = 5000;
    static constexpr int kIntervalMs = 60 * 1000;

    FeedbackOutbox(Database& db, std::function<FeedbackServer()> server, QObject* parent = nullptr);
    ~FeedbackOutbox() override;

    // Rounds from now on: the first after kFirstRoundMs, then every kIntervalMs.
    void start();
    QTimer* timer() const { return m_timer; }
    // The clock of the schedule, in milliseconds since 1970 (tests set their own).
    void setClock(std::function<std::int64_t()> clock);
    // Whether the network is up; the system's answer unless a test sets its own.
    void setNetworkProbe(std::function<bool()> probe);
    // One round now, unless one is under way.
    void sendPending();
    bool sending() const { return m_sending; }

signals:
    // A round has ended: reports sent, reports that failed. A round without the network ends with 0, 0.
    void roundFinished(int sent, int failed);
    // A report is no longer sent in the background.
    void gaveUp(std::int64_t levelId, int levelType);

private:
    void sendNext();
    std::int64_t now() const;
    bool networkUp() const;

    Database& m_db;
    std::function<FeedbackServer()> m_server;
    std::function<std::int64_t()> m_clock;
    std::function<bool()> m_network;
    QTimer* m_timer;
    QVector<PendingFeedback> m_round;
    int m_sent = 0;
    int m_failed = 0;
    bool m_sending = false;
    std::optional<QPair<std::int64_t, int>> m_inFlight;  // the report whose send is under way
};

}  // namespace examora::records
