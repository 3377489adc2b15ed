/*
 * Writes a page verdict and answer into the exam answer table and reports the resulting state,
 * whether a row matched, and the new answered count.
 */
#include "AnswerRecorder.h"

#include "store/Database.h"

namespace examora::exam {

AnswerState answerStateOf(const QString& verdict) {
    if (verdict == u"right") return AnswerState::Right;
    if (verdict == u"error") return AnswerState::Wrong;
    return AnswerState::Open;
}

RecordedAnswer recordAnswer(Database& db, int position, const QString& verdict, const QString& answer) {
    RecordedAnswer r;
    r.state = answerStateOf(verdict);
    // Rows of level types 3 and 7 are never written. A position that matches no row changes
    // nothing, so found comes back false.
    db.prepare(QStringLiteral("update ICOM_Person_Machine set IF_TRUE=?, USER_ANSWER=? "
                              "where LEVEL_TYPE<>3 and LEVEL_TYPE<>7 and LSID=?"))
        .bindAll(storedAnswerState(r.state), answer, position)
        .exec();
    r.found = db.changes() > 0;
    r.answeredCount = answeredCount(db);
    return r;
}

int answeredCount(Database& db) {
    return static_cast<int>(
        db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine where IF_TRUE in (1,2)")).toLongLong());
}

}  // namespace examora::exam
