#include "AnswerRecorder.h"

#include "store/Database.h"

namespace examora::exam {

int answerStateOf(const QString& verdict) {
    if (verdict == u"right") return 1;
    if (verdict == u"error") return 2;
    return 0;
}

RecordedAnswer recordAnswer(Database& db, int position, const QString& verdict, const QString& answer) {
    RecordedAnswer r;
    r.ifTrue = answerStateOf(verdict);
    db.prepare(QStringLiteral("update ICOM_Person_Machine set IF_TRUE=?, USER_ANSWER=? "
                              "where LEVEL_TYPE<>3 and LEVEL_TYPE<>7 and LSID=?"))
        .bindAll(r.ifTrue, answer, position)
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
