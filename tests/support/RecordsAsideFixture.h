#pragma once

// A candidate's bank after an update that removed two questions they had records on, made by the real carry:
// the small bank (TestSupport.h) with records on single-choice question 1003 "胰岛素的作用" (key A) and 1101,
// carried into a release of the same bank without those two. Question 1003 leaves nine rows aside: a collection, a
// note, a practice attempt (ANSWER_ID 7, "A", right) and its latest answer at 2000 ms, two review-log rows, a memory
// state, a feedback report and its outbox row; 1101 leaves its collection.

#include "TestSupport.h"
#include "store/BankCarry.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/ItemFingerprint.h"
#include "store/RecordStore.h"
#include "store/RecordsAside.h"
#include "store/SearchIndex.h"

#include <QDir>

namespace examora::test {

inline constexpr int kAsideRowsOf1003 = 9;
inline const AsideKey kAside1003{QVariant::fromValue<qlonglong>(1), QVariant::fromValue<qlonglong>(1003)};
inline const AsideKey kAside1101{QVariant::fromValue<qlonglong>(1), QVariant::fromValue<qlonglong>(1101)};

// Makes the bank in `dir` (as `name`) and returns its path.
inline QString makeBankWithRecordsAside(const QString& dir, const QString& name = QStringLiteral("carried.db3")) {
    const QString old = makeSmallBank(dir, QStringLiteral("old.db3"));
    {
        Database db;
        openBank(db, old);
        RecordStore store(db);
        store.addCollection(1003, 1, 100);
        store.saveNote(1003, 1, 100, QStringLiteral("旧笔记：胰岛素"));
        store.addCollection(1101, 1, 110);
        db.exec(QStringLiteral(R"(
            insert into tbl_practice_answer (ANSWER_ID, LEVEL_ID, LEVEL_TYPE, TREE_ID, LEVEL_CODE, USER_ANSWER,
              IF_RIGHT, ANSWERED_AT, SOURCE) values (7, 1003, 1, 100, 3, 'A', 1, 2000, 0);
            insert into tbl_practice_latest (LEVEL_TYPE, LEVEL_ID, TREE_ID, LEVEL_CODE, USER_ANSWER, IF_RIGHT,
              ANSWERED_AT, IN_PROGRESS, ANSWER_ID) values (1, 1003, 100, 3, 'A', 1, 2000, 1, 7);
            insert into tbl_review_log (REVIEW_ID, LEVEL_ID, LEVEL_TYPE, REVIEWED_AT, RATING, MS_SPENT, SOURCE) values
              ('review-1', 1003, 1, 1000, 1, 0, 0), ('review-2', 1003, 1, 2000, 3, 0, 0);
            insert into tbl_memory_state (LEVEL_TYPE, LEVEL_ID, STABILITY, DIFFICULTY, LAST_REVIEW_AT, DUE_AT, REVIEWS,
              LAPSES) values (1, 1003, 2.5, 5.0, 2000, 90000000, 2, 1);
            insert into TBL_ERROR_FEEDBACK (LEVEL_ID, LEVEL_TYPE, FEEDBACK_CONTENT, error_word) values
              (1003, 1, '选项有错字', 1);
            insert into tbl_feedback_outbox (LEVEL_ID, LEVEL_TYPE, lei, xueke, first_Row1, QUEUED_AT) values
              (1003, 1, '', '', '', 2000);
        )"));
    }
    const QString shipped = makeSmallBank(dir, QStringLiteral("release2.db3"));
    {
        Database db;
        openBank(db, shipped);
        db.exec(
            QStringLiteral("delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID in (1003, 1101); delete from "
                           "ICOM_RADIO_QUESTION_TABLE where LEVEL_ID in (1003, 1101)"));
        buildSearchIndex(db);
        writeItemFingerprints(db);
    }
    const QString out = QDir(dir).filePath(name);
    carryBank(old, shipped, out);
    return out;
}

// Everything an attachment may change, as one text: two states are the same bank for the candidate.
inline QString recordsAsideState(Database& db) {
    QStringList out;
    for (const char* sql :
         {"select ASIDE_ID, TABLE_NAME, ROW_DATA from tbl_records_aside order by 1",
          "select LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE, notes from tbl_collect order by rowid",
          "select FUNCTION_TYPE, TREE_ID from COLLECT_TREE order by rowid",
          "select ANSWER_ID, LEVEL_ID, LEVEL_TYPE, USER_ANSWER, IF_RIGHT from tbl_practice_answer order by 1",
          "select LEVEL_TYPE, LEVEL_ID, USER_ANSWER, IF_RIGHT, ANSWER_ID from tbl_practice_latest order by 1, 2",
          // Without the review's id and time: the restart's are new at every attachment.
          "select LEVEL_ID, LEVEL_TYPE, SOURCE from tbl_review_log order by REVIEWED_AT, SOURCE",
          "select LEVEL_TYPE, LEVEL_ID from tbl_memory_state order by 1, 2",
          "select LEVEL_ID, LEVEL_TYPE, FEEDBACK_CONTENT from TBL_ERROR_FEEDBACK order by rowid",
          "select LEVEL_ID, LEVEL_TYPE from tbl_feedback_outbox order by 1, 2"}) {
        Statement st = db.prepare(QString::fromLatin1(sql));
        while (st.next()) {
            QStringList row;
            for (int i = 0; i < st.columnCount(); ++i) row << st.text(i);
            out << row.join(QLatin1Char('|'));
        }
        out << QStringLiteral("--");
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace examora::test
