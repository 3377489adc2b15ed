/*
 * Keeps one row in tbl_exam_session about the current paper so that an interrupted exam can be
 * offered again. storeNewExam replaces the row when a paper is drawn, saveExamProgress updates it
 * while the paper is answered, and markExamSubmitted closes it. readStoredExam reads the newest
 * row back and checks it against the exam tables by fingerprint. resumeOfferOf turns the result
 * into what the candidate is offered, and resumeQuestion words that offer.
 */
#include "ExamResume.h"

#include "ExamLogging.h"
#include "store/Database.h"
#include "store/PaperFingerprint.h"

#include <QCryptographicHash>
#include <QDateTime>

namespace examora::exam {

namespace {

// The same clock gives new paper ids and every SAVED_AT.
std::int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

std::optional<StoredExam> readStoredExam(Database& db) {
    StoredExam s;
    QString fingerprint;
    int position = 1;
    {
        // Only the newest row by SAVED_AT counts. The block ends the statement before the count
        // query and a possible delete run.
        Statement st = db.prepare(QStringLiteral(
            "select PAPER_ID, TITLE_LEVEL, CURRENT_POSITION, MS_LEFT, MULTI_PROMPT, SHARED_STEM_PROMPT, CASE_PROMPT, "
            "SUB_COUNT_S, SUBMITTED, PAPER_FINGERPRINT from tbl_exam_session order by SAVED_AT desc limit 1"));
        if (!st.next()) return std::nullopt;
        s.paperId = st.int64(0);
        // Any stored value other than FullSenior's reads as DeputySenior.
        s.title = st.int64(1) == int(TitleLevel::FullSenior) ? TitleLevel::FullSenior : TitleLevel::DeputySenior;
        position = static_cast<int>(st.int64(2));
        // A negative time left is read as 0, which resumeOfferOf treats as Expired.
        s.msLeft = std::max<std::int64_t>(0, st.int64(3));
        s.flags = {st.int64(4) != 0, st.int64(5) != 0, st.int64(6) != 0};
        s.subQuestionCountS = static_cast<int>(st.int64(7));
        s.submitted = st.int64(8) != 0;
        // A null fingerprint column becomes an empty string and so fails the check below.
        fingerprint = st.isNull(9) ? QString() : st.text(9);
    }
    const int n = static_cast<int>(db.scalar(countQuery()).toLongLong());
    // With no exam questions nothing is offered, and the row is left in place.
    if (n <= 0) return std::nullopt;
    if (fingerprint.isEmpty() || fingerprint != paperFingerprint(db)) {
        qCWarning(lcExam).noquote() << "stored exam state of paper" << s.paperId
                                    << (fingerprint.isEmpty() ? "has no fingerprint" : "belongs to another paper")
                                    << "than the one in the exam tables: discarded";
        // A failed delete is only logged; nothing is offered either way.
        try {
            forgetStoredExam(db);
        } catch (const DbError& e) {
            qCWarning(lcExam).noquote() << "stored exam state not discarded:" << e.message();
        }
        return std::nullopt;
    }
    // Example: a stored position 0 becomes 1, and a stored position 80 with 60 questions becomes
    // 60.
    s.position = std::clamp(position, 1, n);
    return s;
}

ResumeOffer resumeOfferOf(const std::optional<StoredExam>& stored) {
    // A submitted paper is never offered, whatever time it has left.
    if (!stored || stored->submitted) return ResumeOffer::None;
    return stored->msLeft > 0 ? ResumeOffer::Unsubmitted : ResumeOffer::Expired;
}

void forgetStoredExam(Database& db) { db.exec(QStringLiteral("delete from tbl_exam_session")); }

// Example: if the clock has been set back below the largest stored PAPER_ID, the id becomes that
// id + 1, still above every stored one.
std::int64_t storeNewExam(Database& db, TitleLevel title, std::int64_t msLeft, int subQuestionCountS) {
    // Ids grow with time, so a window of an earlier paper can never match the new one.
    const std::int64_t id = std::max<std::int64_t>(
        nowMs(), db.scalar(QStringLiteral("select coalesce(max(PAPER_ID), 0) + 1 from tbl_exam_session")).toLongLong());
    // The delete and the insert are committed together, only after both have run.
    Transaction tx(db);
    db.exec(QStringLiteral("delete from tbl_exam_session"));
    // A new row starts at position 1 and unsubmitted; the prompt-flag columns are not set here.
    db.prepare(QStringLiteral("insert into tbl_exam_session (PAPER_ID, TITLE_LEVEL, CURRENT_POSITION, MS_LEFT, "
                              "SUB_COUNT_S, SUBMITTED, SAVED_AT, PAPER_FINGERPRINT) values (?, ?, 1, ?, ?, 0, ?, ?)"))
        .bindAll(id, int(title), msLeft, subQuestionCountS, nowMs(), paperFingerprint(db))
        .exec();
    tx.commit();
    return id;
}

void saveExamProgress(Database& db, std::int64_t paperId, int position, std::int64_t msLeft, PromptFlags flags) {
    db.prepare(QStringLiteral("update tbl_exam_session set CURRENT_POSITION=?, MS_LEFT=?, MULTI_PROMPT=?, "
                              "SHARED_STEM_PROMPT=?, CASE_PROMPT=?, SAVED_AT=? where PAPER_ID=? and SUBMITTED=0"))
        .bindAll(position, std::max<std::int64_t>(0, msLeft), int(flags.multiShown), int(flags.sharedStemShown),
                 int(flags.caseShown), nowMs(), paperId)
        .exec();
}

void markExamSubmitted(Database& db, std::int64_t paperId) {
    // Unlike saveExamProgress this does not require SUBMITTED=0, so a second call only renews
    // SAVED_AT.
    db.prepare(QStringLiteral("update tbl_exam_session set SUBMITTED=1, SAVED_AT=? where PAPER_ID=?"))
        .bindAll(nowMs(), paperId)
        .exec();
}

QString resumeQuestionLead() { return QStringLiteral("上次模拟考试尚未交卷"); }

QString resumeQuestion(ResumeOffer offer, std::int64_t msLeft, int answered, int total) {
    // Once time has run out, the message gives no minutes.
    if (offer == ResumeOffer::Expired)
        return resumeQuestionLead() %
               QStringLiteral("，考试时间已到，已答 %1 题（共 %2 题）。继续将交卷评分，是否继续？")
                   .arg(answered)
                   .arg(total);
    // Minutes are rounded up: 60,001 ms gives 2, 60,000 gives 1, 1 ms gives 1, and 0 or less gives
    // 0.
    const std::int64_t minutes = (std::max<std::int64_t>(msLeft, 0) + 59999) / 60000;
    return resumeQuestionLead() %
           QStringLiteral("，剩余 %1 分钟，已答 %2 题（共 %3 题），是否继续？").arg(minutes).arg(answered).arg(total);
}

}  // namespace examora::exam
