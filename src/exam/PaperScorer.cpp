/*
 * Turns the answers stored in the exam table into section scores, error-book entries and an exam
 * history entry. readSectionRows gives the sections to walk in configuration order. For each
 * section, the questions under its level_type are counted and, in scorePaper, classed as right,
 * wrong or neither. pointsPerQuestionCents fixes what each question is worth in hundredths of a
 * point. drawnPaperMarks repeats the same walk with counts only, so the marks shown before
 * submission match what scorePaper awards. The cents value carries from one section to the next,
 * so the sections must be walked in order.
 */
#include "PaperScorer.h"

#include "store/AnswerState.h"
#include "store/Database.h"
#include "store/RecordStore.h"

#include <QDateTime>

namespace examora::exam {

namespace {

// n / d rounded to a whole number, halves away from zero (n, d > 0).
int roundHalfUp(std::int64_t n, std::int64_t d) { return static_cast<int>((2 * n + d) / (2 * d)); }

}  // namespace

// SUBJECT_TYPE_ID is read as text and converted, so a value that is not a number becomes 0;
// realTypeId is the level_type under which the section's questions sit in ICOM_Person_Machine.
QVector<SectionRow> readSectionRows(Database& db, TitleLevel title) {
    Statement st = db.prepare(
        title == TitleLevel::DeputySenior
            ? QStringLiteral("select * from problem_type_config")
            : QStringLiteral("select * from problem_type_config where SUBJECT_TYPE_ID=2 or SUBJECT_TYPE_ID=7"));
    QVector<SectionRow> rows;
    while (st.next()) {
        rows.push_back({st.text(u"SUBJECT_TYPE_ID").toInt(), st.text(u"SUBJECT_TYPE_TITLE"),
                        static_cast<int>(st.int64(u"PROBLEM_NO")), static_cast<int>(st.int64(u"Real_Type_id"))});
    }
    return rows;
}

// Example: a shared-stem section of 11 questions gets roundHalfUp(2400, 11) = (4800 + 11) / 22 =
// 218 cents, or 2.18 points each; a FullSenior case section of 24 gets (10000 + 24) / 48 = 208.
// Both callers start previousCents at 0, so a leading section with no fixed rate scores nothing.
int pointsPerQuestionCents(int subjectTypeId, int problemTotal, TitleLevel title, int previousCents) {
    switch (subjectTypeId) {
        case SectionId::Single:
            return 100;
        case SectionId::Multiple:
            return 200;
        case SectionId::SharedStem:
            return problemTotal > 0 ? roundHalfUp(2400, problemTotal) : previousCents;
        case SectionId::CaseAnalysis:
            if (problemTotal <= 0) return previousCents;
            return roundHalfUp(title == TitleLevel::FullSenior ? 5000 : 3600, problemTotal);
        default:
            return previousCents;
    }
}

// 64-bit arithmetic keeps rightTotal * 100 from overflowing. Exact halves go to the even
// neighbour: 1 of 8 is 12.5 and q = 12 stays; 3 of 8 is 37.5 and the odd q = 37 becomes 38; 2 of 3
// leaves rest 2, twice 4 > 3, so 67.
int accuracyPercent(int rightTotal, int problemTotal) {
    if (problemTotal <= 0) return 0;
    const std::int64_t n = std::int64_t(rightTotal) * 100;
    const std::int64_t q = n / problemTotal;
    const std::int64_t twiceRest = 2 * (n % problemTotal);
    if (twiceRest > problemTotal || (twiceRest == problemTotal && q % 2 == 1)) return static_cast<int>(q + 1);
    return static_cast<int>(q);
}

QVector<SectionMarks> drawnPaperMarks(Database& db, TitleLevel title) {
    QVector<SectionMarks> out;
    Statement count = db.prepare(QStringLiteral("select count(*) from ICOM_Person_Machine where level_type=?"));
    int cents = 0;
    for (const SectionRow& row : readSectionRows(db, title)) {
        count.reset();
        count.bindAll(row.realTypeId);
        const int problems = count.next() ? static_cast<int>(count.int64(0)) : 0;
        // An empty section ends the walk, as in scorePaper, so the sections after it are left out
        // even if they hold questions.
        if (problems == 0) break;
        cents = pointsPerQuestionCents(row.subjectTypeId, problems, title, cents);
        out.push_back({row, problems, problems * cents / 100.0});
    }
    return out;
}

void recordPaperHistory(Database& db, TitleLevel title, const PaperStamp& stamp, const QVector<SectionScore>& scores) {
    if (scores.isEmpty()) return;
    int problems = 0, right = 0;
    double scoreTotal = 0, score = 0;
    for (const SectionScore& s : scores) {
        problems += s.problemTotal;
        right += s.rightTotal;
        scoreTotal += s.scoreTotal;
        score += s.score;
    }
    Savepoint unit(db);
    db.prepare(
          QStringLiteral("insert into tbl_exam_paper (SUBMITTED_AT, TITLE_LEVEL, TITLE, MINUTES_USED, PROBLEM_TOTAL, "
                         "RIGHT_TOTAL, SCORE_TOTAL, SCORE) values (?,?,?,?,?,?,?,?)"))
        .bindAll(std::int64_t(stamp.submittedAtMs ? stamp.submittedAtMs : QDateTime::currentMSecsSinceEpoch()),
                 static_cast<int>(title), titleCaption(title), stamp.minutesUsed, problems, right, scoreTotal, score)
        .exec();
    // Read straight after the paper row's insert, before the section inserts change the last row
    // id; every section row points back to it.
    const std::int64_t paperId = db.lastInsertRowId();
    Statement insert = db.prepare(QStringLiteral(
        "insert into tbl_exam_paper_section (PAPER_ID, SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, "
        "RIGHT_TOTAL, SCORE_TOTAL, SCORE) values (?,?,?,?,?,?,?)"));
    for (const SectionScore& s : scores) {
        insert.reset();
        insert.bindAll(paperId, s.subjectTypeId, s.title, s.problemTotal, s.rightTotal, s.scoreTotal, s.score).exec();
    }
    unit.release();
}

QVector<SectionScore> scorePaper(Database& db, TitleLevel title, const PaperStamp& stamp,
                                 const std::function<void()>& alsoInTransaction) {
    QVector<SectionScore> scores;
    Transaction tx(db);
    // Inside the transaction: a failed submission leaves the last result as it was, not an empty table.
    db.exec(QStringLiteral("delete from TBL_KNOWLEDGE_SCORE"));
    RecordStore records(db);
    Statement questions =
        db.prepare(QStringLiteral("select IF_TRUE, LEVEL_ID, TREE_ID from ICOM_Person_Machine  where level_type=?"));
    Statement insert = db.prepare(QStringLiteral(
        "insert into TBL_KNOWLEDGE_SCORE (SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, RIGHT_TOTAL, "
        "SCORE_TOTAL, SCORE, ACCURACY) values (?,?,?,?,?,?,?)"));
    int cents = 0;
    for (const SectionRow& row : readSectionRows(db, title)) {
        SectionScore s;
        s.subjectTypeId = row.subjectTypeId;
        s.title = row.title;
        questions.reset();
        questions.bindAll(row.realTypeId);
        while (questions.next()) {
            ++s.problemTotal;
            // IF_TRUE is decoded into an answer state. Only Right adds to rightTotal, and only
            // Wrong goes to the error book with the question's LEVEL_ID and TREE_ID. Any other
            // state counts just as an asked question.
            const AnswerState state = answerStateFromStored(questions.int64(0));
            if (state == AnswerState::Right)
                ++s.rightTotal;
            else if (state == AnswerState::Wrong)
                records.addErrorRecord(questions.int64(1), row.subjectTypeId, questions.int64(2));
        }
        if (s.problemTotal == 0) break;
        cents = pointsPerQuestionCents(row.subjectTypeId, s.problemTotal, title, cents);
        // Example: 11 shared-stem questions at 218 cents with 7 right give scoreTotal 2398 / 100 =
        // 23.98 and score 1526 / 100 = 15.26.
        s.scoreTotal = s.problemTotal * cents / 100.0;
        s.score = s.rightTotal * cents / 100.0;
        s.accuracy = accuracyPercent(s.rightTotal, s.problemTotal);
        insert.reset();
        insert.bindAll(s.subjectTypeId, s.title, s.problemTotal, s.rightTotal, s.scoreTotal, s.score, s.accuracy)
            .exec();
        scores.push_back(s);
    }
    // Written before the commit, so the history entry is committed together with the new score
    // rows and error records.
    recordPaperHistory(db, title, stamp, scores);
    if (alsoInTransaction) alsoInTransaction();
    tx.commit();
    return scores;
}

}  // namespace examora::exam
