// The practice tables: created on open where a bank lacks them (without raising the version older builds check),
// every answer kept, each question's latest answer, a chapter's progress cleared without losing history, and the
// two sets to practise again.

#include "TestSupport.h"
#include "store/AnswerStore.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"

#include <QtTest>

using namespace examora;

class TestAnswerStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void publisherBank_tablesCreatedOnWritableOpenOnly();
    void record_keepsHistoryAndLatest();
    void clearProgress_keepsHistoryAndMistakes();
    void setAnswers_leaveProgressAsItWas();
    void mistakes_latestWrongOnly_inTreeOrder();
    void errorBook_listedByChapter_untouchedByPractice();
    void record_failingWrite_leavesNeitherRow();
    void olderHistory_gainsAttemptColumns_rowsKept();
    void amend_changesLatestOnlyWhileItIsTheLatest();

private:
    PracticeAnswer answer(std::int64_t item, int kind, std::int64_t chapter, int number, const QString& letters,
                          bool right, AnswerSource source = AnswerSource::Chapter);
    QTemporaryDir m_tmp;
    Database m_db;
    qint64 m_clock = 1'700'000'000'000;
};

void TestAnswerStore::init() {
    m_clock = 1'700'000'000'000;
    m_db.close();
    openBank(m_db, test::makeEmptyBank(m_tmp.path()));
    // Root 1 > group 10 > chapters 100 (kind 1), 101 (kind 2); root 2 > group 20 > chapter 200 (kind 1). Chapter
    // 200 comes first in ORDERNUMBER among chapters but its root comes second.
    m_db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID) values
          (1, -1, '基础知识', null, 1, 1), (10, 1, '药理学', null, 1, 1), (100, 10, '第一节', 1, 2, 1),
          (101, 10, '第二节', 2, 3, 1), (2, -1, '专业知识', null, 2, 2), (20, 2, '临床', null, 1, 2),
          (200, 20, '第三节', 1, 1, 2);
        insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (5, 100, 1), (6, 100, 2), (7, 200, 1);
        insert into ICOM_CHECK_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE) values (5, 101, 1);
    )"));
}

PracticeAnswer TestAnswerStore::answer(std::int64_t item, int kind, std::int64_t chapter, int number,
                                       const QString& letters, bool right, AnswerSource source) {
    return {item, kind, chapter, number, letters, right, ++m_clock, source};
}

void TestAnswerStore::publisherBank_tablesCreatedOnWritableOpenOnly() {
    // A bank as a publisher supplies it, or as an older build left it: no practice tables.
    const QString path = m_tmp.filePath(QStringLiteral("publisher.db3"));
    {
        Database raw;
        raw.open(path, bankKey(), Database::OpenMode::Create);
        createBankSchema(raw);
    }
    const auto tables = [](Database& db) {
        return db
            .scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name like "
                                   "'tbl_practice_%'"))
            .toInt();
    };
    {
        Database db;
        openBank(db, path, true);  // reading (a check, a backup being validated) writes nothing
        QCOMPARE(tables(db), 0);
    }
    Database db;
    openBank(db, path);
    QCOMPARE(tables(db), 2);
    // Older builds refuse a bank whose version is above theirs: the additions must not raise it.
    QCOMPARE(db.scalar(QStringLiteral("pragma user_version")).toInt(), 1);
    AnswerStore(db).record(answer(5, 1, 100, 1, QStringLiteral("B"), true));
    db.close();
    // Opening again keeps what was recorded.
    openBank(db, path);
    QCOMPARE(AnswerStore(db).historySize(), 1);
}

void TestAnswerStore::record_keepsHistoryAndLatest() {
    AnswerStore store(m_db);
    store.record(answer(5, 1, 100, 1, QStringLiteral("A"), false));
    store.record(answer(5, 1, 100, 1, QStringLiteral("B"), true));
    // The same id in another item table is another question.
    store.record(answer(5, 2, 101, 1, QStringLiteral("AC"), false));
    QCOMPARE(store.historySize(), 3);
    QCOMPARE(store.chapterProgress(1, 100), (QVector<LatestAnswer>{{5, 1, QStringLiteral("B"), true}}));
    QCOMPARE(store.chapterProgress(2, 101), (QVector<LatestAnswer>{{5, 1, QStringLiteral("AC"), false}}));
    QCOMPARE(m_db.scalar(QStringLiteral("select group_concat(USER_ANSWER || IF_RIGHT || SOURCE, ' ') from (select * "
                                        "from tbl_practice_answer order by ANSWER_ID)"))
                 .toString(),
             QStringLiteral("A00 B10 AC00"));
    QCOMPARE(m_db.scalar(QStringLiteral("select ANSWERED_AT from tbl_practice_answer where ANSWER_ID=2")).toLongLong(),
             1'700'000'000'002);
    QCOMPARE(store.questionNumber(1, 6), 2);
    QCOMPARE(store.questionNumber(1, 999), 0);
}

void TestAnswerStore::clearProgress_keepsHistoryAndMistakes() {
    AnswerStore store(m_db);
    store.record(answer(5, 1, 100, 1, QStringLiteral("A"), false));
    store.record(answer(6, 1, 100, 2, QStringLiteral("C"), true));
    store.record(answer(7, 1, 200, 1, QStringLiteral("D"), true));
    QVERIFY(store.hasProgress(1, 100));
    store.clearProgress(1, 100);
    QVERIFY(!store.hasProgress(1, 100));
    QVERIFY(store.chapterProgress(1, 100).isEmpty());
    QVERIFY(store.hasProgress(1, 200));  // another chapter keeps its own
    QCOMPARE(store.historySize(), 3);
    QCOMPARE(store.mistakeItems(1, 100), (QVector<std::int64_t>{5}));
    // Answering again after starting afresh puts the question back into the progress.
    store.record(answer(6, 1, 100, 2, QStringLiteral("A"), false));
    QCOMPARE(store.chapterProgress(1, 100), (QVector<LatestAnswer>{{6, 2, QStringLiteral("A"), false}}));
}

void TestAnswerStore::setAnswers_leaveProgressAsItWas() {
    AnswerStore store(m_db);
    store.record(answer(5, 1, 100, 1, QStringLiteral("A"), false));
    store.clearProgress(1, 100);
    // Right in the mistakes set: out of the set, but the chapter's fresh start stays fresh.
    store.record(answer(5, 1, 100, 1, QStringLiteral("B"), true, AnswerSource::Mistakes));
    QVERIFY(store.mistakeItems(1, 100).isEmpty());
    QVERIFY(!store.hasProgress(1, 100));
    // A question in the progress stays there, with the latest answer wherever it was given.
    store.record(answer(6, 1, 100, 2, QStringLiteral("A"), false));
    store.record(answer(6, 1, 100, 2, QStringLiteral("C"), true, AnswerSource::ErrorBook));
    QCOMPARE(store.chapterProgress(1, 100), (QVector<LatestAnswer>{{6, 2, QStringLiteral("C"), true}}));
    QCOMPARE(store.historySize(), 4);
}

void TestAnswerStore::mistakes_latestWrongOnly_inTreeOrder() {
    AnswerStore store(m_db);
    store.record(answer(7, 1, 200, 1, QStringLiteral("A"), false));
    store.record(answer(5, 2, 101, 1, QStringLiteral("A"), false));
    store.record(answer(5, 1, 100, 1, QStringLiteral("A"), false));
    store.record(answer(6, 1, 100, 2, QStringLiteral("A"), false));
    store.record(answer(6, 1, 100, 2, QStringLiteral("C"), true));  // right at last: not a mistake
    const QVector<SetChapter> expected{{100, QStringLiteral("第一节"), 1, 1},
                                       {101, QStringLiteral("第二节"), 2, 1},
                                       {200, QStringLiteral("第三节"), 1, 1}};
    QCOMPARE(store.mistakeChapters(), expected);
    QCOMPARE(store.mistakeItems(1, 100), (QVector<std::int64_t>{5}));
    store.record(answer(5, 1, 100, 1, QStringLiteral("B"), true, AnswerSource::Mistakes));
    QCOMPARE(store.mistakeChapters(), (QVector<SetChapter>{expected[1], expected[2]}));
}

void TestAnswerStore::errorBook_listedByChapter_untouchedByPractice() {
    RecordStore records(m_db);
    records.addErrorRecord(6, 1, 100);
    records.addErrorRecord(5, 1, 100);
    records.addErrorRecord(7, 1, 200);
    AnswerStore store(m_db);
    QCOMPARE(store.errorBookChapters(),
             (QVector<SetChapter>{{100, QStringLiteral("第一节"), 1, 2}, {200, QStringLiteral("第三节"), 1, 1}}));
    store.record(answer(6, 1, 100, 2, QStringLiteral("C"), true, AnswerSource::ErrorBook));
    QCOMPARE(store.errorBookItems(100), (QVector<std::int64_t>{5, 6}));
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from tbl_collect where FUNCTION_TYPE=3")).toInt(), 3);
}

void TestAnswerStore::record_failingWrite_leavesNeitherRow() {
    AnswerStore store(m_db);
    store.record(answer(5, 1, 100, 1, QStringLiteral("A"), false));
    // The second statement of the unit fails: the history row written before it goes too.
    m_db.exec(
        QStringLiteral("create trigger refuse before update on tbl_practice_latest begin "
                       "select raise(abort, 'refused'); end"));
    QVERIFY_THROWS_EXCEPTION(DbError, store.record(answer(5, 1, 100, 1, QStringLiteral("B"), true)));
    QCOMPARE(store.historySize(), 1);
    QCOMPARE(store.chapterProgress(1, 100), (QVector<LatestAnswer>{{5, 1, QStringLiteral("A"), false}}));
    QVERIFY(!m_db.inTransaction());
}

// A bank whose history was written before attempts were kept: opening it adds the two columns, empty for the rows
// it has, and writes nothing the next time.
void TestAnswerStore::olderHistory_gainsAttemptColumns_rowsKept() {
    m_db.exec(QStringLiteral(
        "drop table tbl_practice_answer; create table tbl_practice_answer (ANSWER_ID INTEGER PRIMARY KEY, LEVEL_ID "
        "INTEGER NOT NULL, LEVEL_TYPE INTEGER NOT NULL, TREE_ID INTEGER NOT NULL, LEVEL_CODE INTEGER, USER_ANSWER TEXT "
        "NOT NULL, IF_RIGHT INTEGER NOT NULL, ANSWERED_AT INTEGER NOT NULL, SOURCE INTEGER NOT NULL DEFAULT 0); "
        "create index idx_practice_answer_time on tbl_practice_answer (ANSWERED_AT); "
        "insert into tbl_practice_answer values (1, 5, 1, 100, 1, 'A', 0, 42, 0)"));
    const QString path = m_db.path();
    m_db.close();
    openBank(m_db, path);
    QCOMPARE(m_db.scalar(QStringLiteral("select count(*) from tbl_practice_answer where ANSWER_ID=1 and ANSWERED_AT=42 "
                                        "and STARTED_AT is null and MS_SPENT is null"))
                 .toInt(),
             1);
    PracticeAnswer a = answer(6, 1, 100, 2, QStringLiteral("C"), true);
    a.startedAtMs = 7;
    a.msSpent = 900;
    QCOMPARE(AnswerStore(m_db).record(a), 2);
    QCOMPARE(m_db.scalar(QStringLiteral("select MS_SPENT from tbl_practice_answer where ANSWER_ID=2")).toInt(), 900);
    const qint64 changes = m_db.scalar(QStringLiteral("select total_changes()")).toLongLong();
    ensurePracticeTables(m_db);
    QCOMPARE(m_db.scalar(QStringLiteral("select total_changes()")).toLongLong(), changes);
}

void TestAnswerStore::amend_changesLatestOnlyWhileItIsTheLatest() {
    AnswerStore store(m_db);
    const std::int64_t first = store.record(answer(5, 1, 100, 1, QStringLiteral("A"), false));
    PracticeAnswer again = answer(5, 1, 100, 1, QStringLiteral("B"), true);
    again.msSpent = 3000;
    store.amend(first, again);
    QCOMPARE(store.historySize(), 1);
    QCOMPARE(store.chapterProgress(1, 100), (QVector<LatestAnswer>{{5, 1, QStringLiteral("B"), true}}));
    QCOMPARE(m_db.scalar(QStringLiteral("select MS_SPENT from tbl_practice_answer")).toInt(), 3000);
    // Another window's attempt on the same question is the latest now: amending the older one leaves it so.
    store.record(answer(5, 1, 100, 1, QStringLiteral("C"), false));
    store.amend(first, answer(5, 1, 100, 1, QStringLiteral("D"), false));
    QCOMPARE(store.chapterProgress(1, 100), (QVector<LatestAnswer>{{5, 1, QStringLiteral("C"), false}}));
    QCOMPARE(
        m_db.scalar(QStringLiteral("select USER_ANSWER from tbl_practice_answer where ANSWER_ID=?"), first).toString(),
        QStringLiteral("D"));
}

QTEST_GUILESS_MAIN(TestAnswerStore)
#include "tst_answerstore.moc"
