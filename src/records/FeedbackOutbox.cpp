#include "FeedbackOutbox.h"

#include "RecordsLogging.h"
#include "store/Database.h"
#include "store/OwnTables.h"

#include <QDateTime>

namespace examora::records {

namespace {

std::int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

PendingFeedback pendingOf(const Statement& st) {
    PendingFeedback p;
    p.levelId = st.int64(u"LEVEL_ID");
    p.levelType = static_cast<int>(st.int64(u"LEVEL_TYPE"));
    p.origin = {st.text(u"lei"), st.text(u"xueke"), st.text(u"first_Row1")};
    p.tries = static_cast<int>(st.int64(u"TRIES"));
    p.lastError = st.text(u"LAST_ERROR");
    return p;
}

}  // namespace

void queueFeedback(Database& db, const FeedbackReport& report, const FeedbackOrigin& origin, const QString& error) {
    ensureOwnTables(db);
    // A report made again replaces the origin of the earlier one, as it does on the server.
    db.prepare(QStringLiteral(
                   "insert into tbl_feedback_outbox (LEVEL_ID, LEVEL_TYPE, lei, xueke, first_Row1, TRIES, LAST_ERROR, "
                   "QUEUED_AT, TRIED_AT) values (?,?,?,?,?,1,?,?,?) on conflict (LEVEL_ID, LEVEL_TYPE) do update set "
                   "lei=excluded.lei, xueke=excluded.xueke, first_Row1=excluded.first_Row1, TRIES=TRIES+1, "
                   "LAST_ERROR=excluded.LAST_ERROR, TRIED_AT=excluded.TRIED_AT"))
        .bindAll(report.levelId, report.levelType, origin.lei, origin.xueke, origin.firstRow1, error, nowMs(), nowMs())
        .exec();
}

void dropPendingFeedback(Database& db, std::int64_t levelId, int levelType) {
    ensureOwnTables(db);
    db.prepare(QStringLiteral("delete from tbl_feedback_outbox where LEVEL_ID=? and LEVEL_TYPE=?"))
        .bindAll(levelId, levelType)
        .exec();
}

std::optional<PendingFeedback> pendingFeedback(Database& db, std::int64_t levelId, int levelType) {
    ensureOwnTables(db);
    Statement st = db.prepare(QStringLiteral("select * from tbl_feedback_outbox where LEVEL_ID=? and LEVEL_TYPE=?"));
    st.bindAll(levelId, levelType);
    if (!st.next()) return std::nullopt;
    return pendingOf(st);
}

QVector<PendingFeedback> pendingFeedbackToSend(Database& db) {
    ensureOwnTables(db);
    Statement st = db.prepare(QStringLiteral("select * from tbl_feedback_outbox where TRIES < ? order by QUEUED_AT"));
    st.bindAll(kFeedbackMaxTries);
    QVector<PendingFeedback> out;
    while (st.next()) out.push_back(pendingOf(st));
    return out;
}

QString pendingFeedbackText(const PendingFeedback& pending) {
    if (pending.tries >= kFeedbackMaxTries)
        return QStringLiteral("此题的反馈已发送 %1 次均未成功，不再自动重发；点击“确定”可再次发送。")
            .arg(pending.tries);
    return QStringLiteral("此题的反馈尚未发送到服务器（已尝试 %1 次），程序会在后台自动重发。").arg(pending.tries);
}

FeedbackOutbox::FeedbackOutbox(Database& db, std::function<FeedbackServer()> server, QObject* parent)
    : QObject(parent), m_db(db), m_server(std::move(server)), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_timer->start(kIntervalMs);
        sendPending();
    });
}

void FeedbackOutbox::start() { m_timer->start(kFirstRoundMs); }

void FeedbackOutbox::sendPending() {
    if (m_sending) return;
    try {
        if (!m_db.isOpen()) return;
        m_round = pendingFeedbackToSend(m_db);
    } catch (const DbError& e) {
        qCWarning(lcRecords).noquote() << "pending feedback not read:" << e.message();
        return;
    }
    m_sent = m_failed = 0;
    m_sending = true;
    sendNext();
}

void FeedbackOutbox::sendNext() {
    while (!m_round.isEmpty()) {
        const PendingFeedback pending = m_round.takeFirst();
        std::optional<FeedbackReport> report;
        try {
            report = loadLocalFeedback(m_db, pending.levelId, pending.levelType);
            // The report itself is gone (a restored bank): nothing is left to send.
            if (!report) {
                dropPendingFeedback(m_db, pending.levelId, pending.levelType);
                continue;
            }
        } catch (const DbError& e) {
            qCWarning(lcRecords).noquote() << "pending feedback not read:" << e.message();
            continue;
        }
        const FeedbackReport sent = *report;
        sendRemoteFeedbackLater(m_server(), sent, pending.origin, this,
                                [this, sent, origin = pending.origin](bool ok, const QString& error) {
                                    try {
                                        if (ok)
                                            dropPendingFeedback(m_db, sent.levelId, sent.levelType);
                                        else
                                            queueFeedback(m_db, sent, origin, error);
                                    } catch (const DbError& e) {
                                        qCWarning(lcRecords).noquote()
                                            << "pending feedback not updated:" << e.message();
                                    }
                                    ++(ok ? m_sent : m_failed);
                                    if (ok)
                                        qCInfo(lcRecords) << "pending feedback sent:" << sent.levelId << sent.levelType;
                                    sendNext();
                                });
        return;
    }
    m_sending = false;
    emit roundFinished(m_sent, m_failed);
}

}  // namespace examora::records
