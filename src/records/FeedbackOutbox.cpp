/*
 * Keeps reports that could not reach the server in tbl_feedback_outbox, one row per (LEVEL_ID,
 * LEVEL_TYPE), and retries them. queueFeedback adds or refreshes a row, noteFeedbackFailure counts
 * a failed attempt and schedules the next one with a doubling delay until it gives up, and
 * dropPendingFeedback deletes a row once sent. FeedbackOutbox runs rounds from a single-shot
 * timer, sending due rows one at a time through sendRemoteFeedbackLater, each next send starting
 * from the previous one's callback. A process-wide set of claimed keys stops two senders from
 * sending the same report at once.
 */
#include "FeedbackOutbox.h"

#include "RecordsLogging.h"
#include "base/NetworkState.h"
#include "store/Database.h"
#include "store/OwnTables.h"

#include <QDateTime>
#include <QPair>
#include <QSet>

#include <algorithm>

namespace examora::records {

namespace {

std::int64_t systemNowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Any nonzero GAVE_UP counts as given up.
PendingFeedback pendingOf(const Statement& st) {
    PendingFeedback p;
    p.levelId = st.int64(u"LEVEL_ID");
    p.levelType = static_cast<int>(st.int64(u"LEVEL_TYPE"));
    p.origin = {st.text(u"lei"), st.text(u"xueke"), st.text(u"first_Row1")};
    p.tries = static_cast<int>(st.int64(u"TRIES"));
    p.lastError = st.text(u"LAST_ERROR");
    p.revision = static_cast<int>(st.int64(u"REVISION"));
    p.nextTryAtMs = st.int64(u"NEXT_TRY_AT");
    p.failingSinceMs = st.int64(u"FAILING_SINCE");
    p.gaveUp = st.int64(u"GAVE_UP") != 0;
    return p;
}

// Created on first use and kept to the program's end; holds the keys of reports currently being
// sent.
QSet<QPair<std::int64_t, int>>& sendsUnderWay() {
    static QSet<QPair<std::int64_t, int>> sends;
    return sends;
}

}  // namespace

// Zero or one tries wait 2 min, two wait 4 min, and each further try doubles. Seven tries wait 128
// min, and eight would wait 256, so the 4 h cap holds from there on. The clamp keeps the shift
// from overflowing.
std::int64_t feedbackRetryDelayMs(int tries) {
    constexpr std::int64_t first = 2 * 60 * 1000;
    constexpr std::int64_t longest = 4 * 60 * 60 * 1000;
    const int doublings = std::clamp(tries - 1, 0, 20);
    return std::min(longest, first << doublings);
}

void queueFeedback(Database& db, const FeedbackReport& report, const FeedbackOrigin& origin, const QString& error,
                   std::int64_t nowMs, bool networkUp) {
    ensureOwnTables(db);
    // The read of the earlier row and the upsert run as one transaction.
    Transaction tx(db);
    std::optional<PendingFeedback> before = pendingFeedback(db, report.levelId, report.levelType);
    // A report given up and sent again by the candidate starts its count afresh.
    if (before && before->gaveUp) before.reset();
    // Only an attempt made with the network up counts. A new report queued offline keeps 0 tries
    // and no failing-since time (0).
    const int tries = (before ? before->tries : 0) + (networkUp ? 1 : 0);
    const std::int64_t failingSince =
        before && before->failingSinceMs ? before->failingSinceMs : (networkUp ? nowMs : 0);
    // A report made again replaces the origin of the earlier one, as it does on the server, and is sent anew: the
    // candidate has asked for it, so a report given up before is sent again.
    db
        .prepare(QStringLiteral(
            "insert into tbl_feedback_outbox (LEVEL_ID, LEVEL_TYPE, lei, xueke, first_Row1, TRIES, LAST_ERROR, "
            "QUEUED_AT, TRIED_AT, REVISION, NEXT_TRY_AT, FAILING_SINCE, GAVE_UP) values (?,?,?,?,?,?,?,?,?,1,?,?,"
            "0) on conflict (LEVEL_ID, LEVEL_TYPE) do update set lei=excluded.lei, xueke=excluded.xueke, "
            "first_Row1=excluded.first_Row1, TRIES=excluded.TRIES, LAST_ERROR=excluded.LAST_ERROR, "
            "TRIED_AT=excluded.TRIED_AT, REVISION=REVISION+1, NEXT_TRY_AT=excluded.NEXT_TRY_AT, "
            "FAILING_SINCE=excluded.FAILING_SINCE, GAVE_UP=0"))
        .bindAll(report.levelId, report.levelType, origin.lei, origin.xueke, origin.firstRow1, tries, error, nowMs,
                 nowMs, networkUp ? QVariant::fromValue<qlonglong>(nowMs + feedbackRetryDelayMs(tries)) : QVariant(),
                 failingSince ? QVariant::fromValue<qlonglong>(failingSince) : QVariant())
        .exec();
    tx.commit();
}

void queueFeedback(Database& db, const FeedbackReport& report, const FeedbackOrigin& origin, const QString& error) {
    queueFeedback(db, report, origin, error, systemNowMs(), base::networkAvailable());
}

bool noteFeedbackFailure(Database& db, std::int64_t levelId, int levelType, const QString& error, std::int64_t nowMs,
                         bool networkUp) {
    ensureOwnTables(db);
    // Without a row there is nothing to count, and the result is false.
    const std::optional<PendingFeedback> before = pendingFeedback(db, levelId, levelType);
    if (!before) return false;
    if (!networkUp) {
        // The network went away under the attempt: it costs nothing, and the next round with the network tries.
        db.prepare(QStringLiteral("update tbl_feedback_outbox set LAST_ERROR=?, TRIED_AT=? where LEVEL_ID=? and "
                                  "LEVEL_TYPE=?"))
            .bindAll(error, nowMs, levelId, levelType)
            .exec();
        return false;
    }
    const int tries = before->tries + 1;
    // The first failure with the network up starts the give-up clock. Giving up keeps the row but
    // with GAVE_UP=1, which pendingFeedbackDue skips.
    const std::int64_t failingSince = before->failingSinceMs ? before->failingSinceMs : nowMs;
    const bool giveUp = nowMs - failingSince >= kFeedbackGiveUpAfterMs;
    db.prepare(QStringLiteral("update tbl_feedback_outbox set TRIES=?, LAST_ERROR=?, TRIED_AT=?, NEXT_TRY_AT=?, "
                              "FAILING_SINCE=?, GAVE_UP=? where LEVEL_ID=? and LEVEL_TYPE=?"))
        .bindAll(tries, error, nowMs, nowMs + feedbackRetryDelayMs(tries), failingSince, giveUp ? 1 : 0, levelId,
                 levelType)
        .exec();
    if (giveUp)
        qCWarning(lcRecords).noquote() << "pending feedback on question" << levelId << "of kind" << levelType
                                       << "given up after" << tries << "attempts since"
                                       << QDateTime::fromMSecsSinceEpoch(failingSince).toString(Qt::ISODate)
                                       << "; last error:" << error;
    return giveUp;
}

// With a revision, the row is deleted only if no newer version was queued meanwhile. The result
// says whether a row went.
bool dropPendingFeedback(Database& db, std::int64_t levelId, int levelType, std::optional<int> revision) {
    ensureOwnTables(db);
    if (revision) {
        db.prepare(QStringLiteral("delete from tbl_feedback_outbox where LEVEL_ID=? and LEVEL_TYPE=? and REVISION=?"))
            .bindAll(levelId, levelType, *revision)
            .exec();
    } else {
        db.prepare(QStringLiteral("delete from tbl_feedback_outbox where LEVEL_ID=? and LEVEL_TYPE=?"))
            .bindAll(levelId, levelType)
            .exec();
    }
    return db.changes() > 0;
}

std::optional<PendingFeedback> pendingFeedback(Database& db, std::int64_t levelId, int levelType) {
    ensureOwnTables(db);
    Statement st = db.prepare(QStringLiteral("select * from tbl_feedback_outbox where LEVEL_ID=? and LEVEL_TYPE=?"));
    st.bindAll(levelId, levelType);
    if (!st.next()) return std::nullopt;
    return pendingOf(st);
}

// Rows given up are left out; a null NEXT_TRY_AT is due at once. The oldest queued rows come
// first.
QVector<PendingFeedback> pendingFeedbackDue(Database& db, std::int64_t nowMs) {
    ensureOwnTables(db);
    Statement st = db.prepare(QStringLiteral(
        "select * from tbl_feedback_outbox where GAVE_UP=0 and (NEXT_TRY_AT is null or NEXT_TRY_AT <= ?) "
        "order by QUEUED_AT, LEVEL_ID"));
    st.bindAll(nowMs);
    QVector<PendingFeedback> out;
    while (st.next()) out.push_back(pendingOf(st));
    return out;
}

// A given-up report's text names its tries and asks for a new send; zero tries means it was queued
// while offline.
QString pendingFeedbackText(const PendingFeedback& pending) {
    if (pending.gaveUp)
        return QStringLiteral("此题的反馈多日未能发送到服务器（已尝试 %1 次），不再自动重发；点击“确定”可再次发送。")
            .arg(pending.tries);
    if (pending.tries == 0) return QStringLiteral("此题的反馈尚未发送到服务器（网络未连接），程序会在联网后自动重发。");
    return QStringLiteral("此题的反馈尚未发送到服务器（已尝试 %1 次），程序会在后台自动重发。").arg(pending.tries);
}

// False when the key is already claimed. The caller that got true must call releaseFeedbackSend.
bool claimFeedbackSend(std::int64_t levelId, int levelType) {
    auto& sends = sendsUnderWay();
    const QPair<std::int64_t, int> key(levelId, levelType);
    if (sends.contains(key)) return false;
    sends.insert(key);
    return true;
}

void releaseFeedbackSend(std::int64_t levelId, int levelType) { sendsUnderWay().remove({levelId, levelType}); }

bool feedbackSendUnderWay(std::int64_t levelId, int levelType) {
    return sendsUnderWay().contains({levelId, levelType});
}

// The timer is restarted with kIntervalMs before each round, so the next round is scheduled even
// when this one returns early. A round still sending when the timer fires is skipped by m_sending.
FeedbackOutbox::FeedbackOutbox(Database& db, std::function<FeedbackServer()> server, QObject* parent)
    : QObject(parent), m_db(db), m_server(std::move(server)), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->start(kIntervalMs);
        sendPending();
    });
}

// A pending callback dies with the object, since `this` is its context, so its claim is released
// here.
FeedbackOutbox::~FeedbackOutbox() {
    // A send cut short by the program's end leaves no claim behind.
    if (m_inFlight) releaseFeedbackSend(m_inFlight->first, m_inFlight->second);
}

void FeedbackOutbox::start() { m_timer->start(kFirstRoundMs); }

void FeedbackOutbox::setClock(std::function<std::int64_t()> clock) { m_clock = std::move(clock); }

void FeedbackOutbox::setNetworkProbe(std::function<bool()> probe) { m_network = std::move(probe); }

// An empty function falls back to the system clock; the network probe below works the same way.
std::int64_t FeedbackOutbox::now() const { return m_clock ? m_clock() : systemNowMs(); }

bool FeedbackOutbox::networkUp() const { return m_network ? m_network() : base::networkAvailable(); }

void FeedbackOutbox::sendPending() {
    if (m_sending) return;
    // The counters are reset even for a skipped offline round.
    m_sent = m_failed = 0;
    // Without the network there is nothing to try, and nothing is counted against the reports.
    if (!networkUp()) {
        emit roundFinished(0, 0);
        return;
    }
    try {
        // A closed bank or a read error ends the round without roundFinished, and m_sending stays
        // false.
        if (!m_db.isOpen()) return;
        m_round = pendingFeedbackDue(m_db, now());
    } catch (const DbError& e) {
        qCWarning(lcRecords).noquote() << "pending feedback not read:" << e.message();
        return;
    }
    m_sending = true;
    sendNext();
}

// Each call starts at most one send and returns; the send's callback calls it again for the rest
// of the round. Entries that are claimed elsewhere or no longer present are skipped in the loop.
void FeedbackOutbox::sendNext() {
    while (!m_round.isEmpty()) {
        const PendingFeedback pending = m_round.takeFirst();
        // The window is sending this very report: it is left to it.
        if (!claimFeedbackSend(pending.levelId, pending.levelType)) continue;
        std::optional<FeedbackReport> report;
        std::optional<PendingFeedback> current;
        try {
            // Read again, since the row may have been sent, dropped or refreshed since the round
            // was listed.
            current = pendingFeedback(m_db, pending.levelId, pending.levelType);
            report = current ? loadLocalFeedback(m_db, pending.levelId, pending.levelType) : std::nullopt;
            // The report itself is gone (a restored bank): nothing is left to send.
            if (current && !report) dropPendingFeedback(m_db, pending.levelId, pending.levelType);
        } catch (const DbError& e) {
            qCWarning(lcRecords).noquote() << "pending feedback not read:" << e.message();
        }
        // After a database error both may be empty; the claim is released and the entry skipped.
        if (!current || !report) {
            releaseFeedbackSend(pending.levelId, pending.levelType);
            continue;
        }
        const FeedbackReport sent = *report;
        // The revision read now tells the drop whether a newer version arrived during the send.
        const int revision = current->revision;
        m_inFlight = qMakePair(sent.levelId, sent.levelType);
        sendRemoteFeedbackLater(
            m_server(), sent, current->origin, this, [this, sent, revision](bool ok, const QString& error) {
                releaseFeedbackSend(sent.levelId, sent.levelType);
                m_inFlight.reset();
                try {
                    if (ok) {
                        // A newer version made while this one was on its way stays pending.
                        dropPendingFeedback(m_db, sent.levelId, sent.levelType, revision);
                    } else if (noteFeedbackFailure(m_db, sent.levelId, sent.levelType, error, now(), networkUp())) {
                        emit gaveUp(sent.levelId, sent.levelType);
                    }
                } catch (const DbError& e) {
                    qCWarning(lcRecords).noquote() << "pending feedback not updated:" << e.message();
                }
                ++(ok ? m_sent : m_failed);
                if (ok) qCInfo(lcRecords) << "pending feedback sent:" << sent.levelId << sent.levelType;
                sendNext();
            });
        return;
    }
    // Reached once the round's list is empty, after the last send's callback.
    m_sending = false;
    emit roundFinished(m_sent, m_failed);
}

}  // namespace examora::records
