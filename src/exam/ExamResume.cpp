#include "ExamResume.h"

#include "store/Database.h"

#include <QDateTime>

namespace examora::exam {

namespace {

std::int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

std::optional<StoredExam> readStoredExam(Database& db) {
    Statement st = db.prepare(QStringLiteral(
        "select PAPER_ID, TITLE_LEVEL, CURRENT_POSITION, MS_LEFT, MULTI_PROMPT, SHARED_STEM_PROMPT, CASE_PROMPT, "
        "SUB_COUNT_S, SUBMITTED from tbl_exam_session order by SAVED_AT desc limit 1"));
    if (!st.next()) return std::nullopt;
    StoredExam s;
    s.paperId = st.int64(0);
    s.title = st.int64(1) == int(TitleLevel::FullSenior) ? TitleLevel::FullSenior : TitleLevel::DeputySenior;
    s.msLeft = std::max<std::int64_t>(0, st.int64(3));
    s.flags = {st.int64(4) != 0, st.int64(5) != 0, st.int64(6) != 0};
    s.subQuestionCountS = static_cast<int>(st.int64(7));
    s.submitted = st.int64(8) != 0;
    const int n = static_cast<int>(db.scalar(countQuery()).toLongLong());
    if (n <= 0) return std::nullopt;
    s.position = std::clamp(static_cast<int>(st.int64(2)), 1, n);
    return s;
}

ResumeOffer resumeOfferOf(const std::optional<StoredExam>& stored) {
    if (!stored || stored->submitted) return ResumeOffer::None;
    return stored->msLeft > 0 ? ResumeOffer::Unsubmitted : ResumeOffer::Expired;
}

void forgetStoredExam(Database& db) { db.exec(QStringLiteral("delete from tbl_exam_session")); }

std::int64_t storeNewExam(Database& db, TitleLevel title, std::int64_t msLeft, int subQuestionCountS) {
    // Ids grow with time, so a window of an earlier paper can never match the new one.
    const std::int64_t id = std::max<std::int64_t>(
        nowMs(), db.scalar(QStringLiteral("select coalesce(max(PAPER_ID), 0) + 1 from tbl_exam_session")).toLongLong());
    Transaction tx(db);
    db.exec(QStringLiteral("delete from tbl_exam_session"));
    db.prepare(QStringLiteral("insert into tbl_exam_session (PAPER_ID, TITLE_LEVEL, CURRENT_POSITION, MS_LEFT, "
                              "SUB_COUNT_S, SUBMITTED, SAVED_AT) values (?, ?, 1, ?, ?, 0, ?)"))
        .bindAll(id, int(title), msLeft, subQuestionCountS, nowMs())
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
    db.prepare(QStringLiteral("update tbl_exam_session set SUBMITTED=1, SAVED_AT=? where PAPER_ID=?"))
        .bindAll(nowMs(), paperId)
        .exec();
}

QString resumeQuestion() { return QStringLiteral("上次模拟考试尚未交卷，是否继续？"); }

}  // namespace examora::exam
