/*
 * Turns the program's answer records into review-log events: a finished practice attempt becomes
 * one event, judged by rememberedRight, and a submitted mock exam becomes one event per answered
 * row of ICOM_Person_Machine. Each entry point builds a ReviewLog under the model CoachSettings
 * gives, so new memory states use the personal weights when they are stored. The value under
 * MOCK_EXAM_LOGGED_PAPER holds the last paper logged so the same paper is not logged twice.
 */
#include "ReviewFeed.h"

#include "CoachLogging.h"
#include "CoachSettings.h"
#include "store/AnswerState.h"
#include "store/BankCodes.h"
#include "store/Database.h"

namespace examora::coach {

namespace {
const QString kLoggedPaper = QStringLiteral("MOCK_EXAM_LOGGED_PAPER");
}

bool rememberedRight(const FinishedAttempt& attempt) {
    if (!attempt.answer.right) return false;
    return attempt.answer.itemKind == static_cast<int>(ItemKind::Multiple) || attempt.firstRight;
}

// msSpent is passed on as recorded; ReviewLog::append stores negatives as 0 and uses it to tell
// Hard from Good.
Attempt reviewOfPractice(const FinishedAttempt& attempt) {
    Attempt a;
    a.itemId = attempt.answer.itemId;
    a.itemKind = attempt.answer.itemKind;
    a.atMs = attempt.answer.answeredAtMs;
    a.right = rememberedRight(attempt);
    a.msSpent = attempt.answer.msSpent;
    a.source = ReviewSource::Practice;
    return a;
}

void logPracticeAttempt(Database& db, const FinishedAttempt& attempt) {
    ReviewLog log(db, CoachSettings(db).model());
    log.append(reviewOfPractice(attempt));
}

int reviewItemKindOfExamRow(int examLevelType) {
    return examLevelType == 99 || examLevelType == 88 ? static_cast<int>(ItemKind::SharedStem) : examLevelType;
}

int logSubmittedPaper(Database& db, std::int64_t atMs) {
    CoachSettings settings(db);
    // Only the highest submitted PAPER_ID is compared; with no submitted session the id is empty,
    // the check is skipped and no key is stored.
    const QVariant paper = db.scalar(QStringLiteral("select max(PAPER_ID) from tbl_exam_session where SUBMITTED=1"));
    const QString paperId = paper.isValid() && !paper.isNull() ? paper.toString() : QString();
    if (!paperId.isEmpty() && settings.value(kLoggedPaper) == paperId) return 0;
    ReviewLog log(db, settings.model());
    // The appends and the paper key are written under one savepoint, released only after both.
    Savepoint unit(db);
    Statement st = db.prepare(
        QStringLiteral("select LEVEL_ID, LEVEL_TYPE, IF_TRUE from ICOM_Person_Machine where LEVEL_TYPE<>3 and "
                       "LEVEL_TYPE<>7 and IF_TRUE in (1, 2) order by LSID"));
    int n = 0;
    while (st.next()) {
        Attempt a;
        a.itemId = st.int64(0);
        a.itemKind = reviewItemKindOfExamRow(static_cast<int>(st.int64(1)));
        // All rows share one time, so each question's whole paper falls on one calendar day.
        a.atMs = atMs;
        // msSpent stays 0, which keeps the rating rule from ever choosing Hard here.
        a.right = answerStateFromStored(st.int64(2)) == AnswerState::Right;
        a.source = ReviewSource::MockExam;
        log.append(a);
        ++n;
    }
    if (!paperId.isEmpty()) settings.setValue(kLoggedPaper, paperId);
    unit.release();
    qCInfo(lcCoach) << "mock exam answers logged:" << n;
    return n;
}

bool prepareMemoryStates(Database& db) { return ReviewLog(db, CoachSettings(db).model()).ensureMemoryStatesCurrent(); }

}  // namespace examora::coach
