/*
 * Re-applies a question's current answer key to stored practice answers, and restarts the
 * question's review memory. Each function wraps its writes in a Savepoint that is released only
 * after the last write succeeds.
 */
#include "QuestionCorrection.h"

#include "AnswerKey.h"
#include "Database.h"

#include <QStringList>
#include <QUuid>

namespace examora {

namespace {

// Looks the name up in sqlite_master, so a table this bank lacks is skipped rather than queried.
bool tableExists(Database& db, const char* name) {
    return db
        .scalar(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ?"),
                QString::fromLatin1(name))
        .isValid();
}

}  // namespace

std::int64_t rejudgePracticeAnswers(Database& db, ItemKind kind, std::int64_t itemId) {
    const QString key = answerKeyOf(db, kind, itemId);
    Savepoint unit(db);
    std::int64_t changed = 0;
    for (const char* table : {"tbl_practice_answer", "tbl_practice_latest"}) {
        if (!tableExists(db, table)) continue;
        QStringList given;
        {
            Statement st =
                db.prepare(QStringLiteral("select distinct USER_ANSWER from %1 where LEVEL_TYPE = ?1 and LEVEL_ID = ?2")
                               .arg(QString::fromLatin1(table)));
            st.bindAll(static_cast<int>(kind), static_cast<std::int64_t>(itemId));
            while (st.next()) given << st.text(0);
        }
        for (const QString& letters : given) {
            // `IF_RIGHT <> ?1` writes only the rows whose verdict actually flips. If three rows
            // hold "AB" and two of them are already right, changes() reports 1.
            Statement update = db.prepare(QStringLiteral("update %1 set IF_RIGHT = ?1 where LEVEL_TYPE = ?2 and "
                                                         "LEVEL_ID = ?3 and USER_ANSWER = ?4 and IF_RIGHT <> ?1")
                                              .arg(QString::fromLatin1(table)));
            update.bindAll(answerIsRight(letters, key) ? 1 : 0, static_cast<int>(kind),
                           static_cast<std::int64_t>(itemId), letters);
            update.exec();
            changed += db.changes();
        }
    }
    unit.release();
    return changed;
}

void restartQuestionMemory(Database& db, ItemKind kind, std::int64_t itemId, std::int64_t atMs) {
    if (!tableExists(db, "tbl_review_log")) return;
    Savepoint unit(db);
    Statement insert = db.prepare(
        QStringLiteral("insert into tbl_review_log (REVIEW_ID, LEVEL_ID, LEVEL_TYPE, REVIEWED_AT, RATING, MS_SPENT, "
                       "SOURCE) values (?, ?, ?, ?, 1, 0, ?)"));
    // Each log row gets a fresh UUID as its key, as any review does.
    insert.bindAll(QUuid::createUuid().toString(QUuid::WithoutBraces), static_cast<std::int64_t>(itemId),
                   static_cast<int>(kind), static_cast<std::int64_t>(atMs), kReviewSourceRestart);
    insert.exec();
    // Deleting the cached memory makes the coach rebuild it from the log, which only ever grows.
    if (tableExists(db, "tbl_memory_state")) {
        Statement drop =
            db.prepare(QStringLiteral("delete from tbl_memory_state where LEVEL_TYPE = ? and LEVEL_ID = ?"));
        drop.bindAll(static_cast<int>(kind), static_cast<std::int64_t>(itemId));
        drop.exec();
    }
    unit.release();
}

}  // namespace examora
