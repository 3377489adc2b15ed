// A user's working tables carried from the bank they have used into a copy of a newer shipped bank: what stays,
// what goes with a question or chapter that no longer exists, and the tables no rule names.

#include "TestSupport.h"
#include "store/BankCarry.h"
#include "store/BankSchema.h"
#include "store/RecordStore.h"
#include "store/SearchIndex.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace examora;

class TestBankCarry : public QObject {
    Q_OBJECT
private slots:
    void init();
    void carry_keepsRecordsOfRemainingQuestions_data();
    void carry_keepsRecordsOfRemainingQuestions();
    void carry_otherWorkingTables_keptWhole_ownTablesCreated();
    void carry_badInput_leavesNoFile_data();
    void carry_badInput_leavesNoFile();
    void bankTool_carry_reportsEachTable();

private:
    // The shipped bank with `change` applied and its search index made again.
    QString shippedWith(const QString& change);
    static QString rows(Database& db, const QString& sql);

    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_previous;
};

QString TestBankCarry::rows(Database& db, const QString& sql) {
    Statement st = db.prepare(sql);
    QStringList out;
    while (st.next()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i) cells << st.text(i);
        out << cells.join(QLatin1Char(':'));
    }
    return out.join(QLatin1Char(' '));
}

void TestBankCarry::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    m_previous = test::makeSmallBank(m_tmp->path(), QStringLiteral("user.db3"));
    Database db;
    openBank(db, m_previous);
    RecordStore store(db);
    store.addCollection(1001, 1, 100);
    store.addCollection(1003, 1, 100);
    store.addCollection(2002, 3, 101);
    store.saveNote(1002, 1, 100, QStringLiteral("笔记：青霉素"));
    store.saveNote(1003, 1, 100, QStringLiteral("笔记：胰岛素"));
    store.addErrorRecord(1003, 1, 100);
    store.addSearchHit(1001, 1, 100);
    store.addSearchHit(1101, 1, 110);
    db.exec(QStringLiteral(R"(
        insert into TBL_ERROR_FEEDBACK (LEVEL_ID, LEVEL_TYPE, FEEDBACK_CONTENT, error_word) values
          (1002, 1, '选项有错字', 1), (1003, 1, '答案不对', 0);
        insert into TBL_SETDATE (id, KAOSDATE) values (1, '2026-05-16 00:00:00');
        insert into tbl_temp_threetree (TREE_ID, TREE_TITLE, LEVEL_TYPE, problem_count, chapters, ORDERNUMBER) values
          (100, '第一节', 1, 3, '第1章', 1), (101, '第二节', 3, 2, '第2章', 2);
        insert into ICOM_Person_Machine (LEVEL_ID, TREE_ID, LEVEL_VALUE, LEVEL_CODE, LEVEL_TYPE, LSID, serino, IF_TRUE,
          USER_ANSWER, CONFIG_ID) values (1003, 100, '胰岛素的作用', '1', 1, 1, '1', 2, 'B', 1),
          (1001, 100, '阿司匹林的作用', '2', 1, 2, '2', 1, 'A', 1);
        insert into ICOM_Person_Machine_Answer (LEVEL_ID, QUESTION_ID, QUESTION_VALUE, IF_RIGHT, QUESTION_CODE) values
          (1003, 5, '降糖', 1, 'A'), (1003, 6, '抗菌', 0, 'B');
        insert into TBL_KNOWLEDGE_SCORE (SUBJECT_TYPE_ID, SUBJECT_TYPE_TITLE, PROBLEM_TOTAL, RIGHT_TOTAL, SCORE_TOTAL,
          SCORE, ACCURACY) values (1, 'A1型题', 2, 1, 2, 1, 0.5);
        create table study_progress (LEVEL_ID INTEGER, TREE_ID INTEGER, seen INTEGER);
        create index idx_progress on study_progress (TREE_ID, LEVEL_ID);
        insert into study_progress values (1001, 100, 2), (1003, 100, 1), (1101, 110, 4);
        create table user_prefs (k TEXT, v TEXT);
        insert into user_prefs values ('zoom', '120'), ('seen', '3');
        create trigger progress_counted after insert on study_progress begin
          update user_prefs set v = v + 1 where k = 'seen'; end;
    )"));
}

QString TestBankCarry::shippedWith(const QString& change) {
    const QString path = test::makeSmallBank(m_tmp->path(), QStringLiteral("shipped.db3"));
    Database db;
    openBank(db, path);
    db.exec(change);
    buildSearchIndex(db);
    return path;
}

void TestBankCarry::carry_keepsRecordsOfRemainingQuestions_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("records");  // kind:item:chapter:note
    QTest::addColumn<QString>("paths");    // kind:node:title
    QTest::addColumn<QString>("chapterList");
    QTest::addColumn<QString>("progress");

    const QString recordPaths =
        QStringLiteral("1:1:基础知识 1:10:药理学 1:100:第一节 1:101:第二节 2:1:基础知识 2:10:药理学 2:100:第一节");
    const QString searchPaths = QStringLiteral("4:1:基础知识 4:10:药理学 4:11:生理学 4:100:第一节 4:110:第一节");
    QTest::newRow("one question removed, one changed")
        << "delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1003; delete from ICOM_RADIO_QUESTION_TABLE where "
           "LEVEL_ID = 1003; update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '青霉素的主要作用' where LEVEL_ID = 1002"
        << "1:1001:100: 1:2002:101: 2:1002:100:笔记：青霉素 4:1001:100: 4:1101:110:"
        << recordPaths + QLatin1Char(' ') + searchPaths << "100:第一节:2:第1章 101:第二节:2:第2章"
        << "1001:100:2 1101:110:4";
    QTest::newRow("nothing changed but the index")
        << ""
        << "1:1001:100: 1:1003:100: 1:2002:101: 2:1002:100:笔记：青霉素 2:1003:100:笔记：胰岛素 3:1003:100: "
           "4:1001:100: 4:1101:110:"
        << recordPaths + QStringLiteral(" 3:1:基础知识 3:10:药理学 3:100:第一节 ") + searchPaths
        << "100:第一节:3:第1章 101:第二节:2:第2章"
        << "1001:100:2 1003:100:1 1101:110:4";
    QTest::newRow("a chapter removed, another renamed")
        << "delete from ICOM_QUESTION_TREE_TABLE where TREE_ID = 101; delete from ICOM_ALL_LEVEL_TABLE; "
           "update ICOM_QUESTION_TREE_TABLE set TREE_TITLE = '药理学总论' where TREE_ID = 10"
        << "1:1001:100: 1:1003:100: 2:1002:100:笔记：青霉素 2:1003:100:笔记：胰岛素 3:1003:100: 4:1001:100: "
           "4:1101:110:"
        << "1:1:基础知识 1:10:药理学总论 1:100:第一节 2:1:基础知识 2:10:药理学总论 2:100:第一节 3:1:基础知识 "
           "3:10:药理学总论 3:100:第一节 4:1:基础知识 4:10:药理学总论 4:11:生理学 4:100:第一节 4:110:第一节"
        << ""
        << "1001:100:2 1003:100:1 1101:110:4";
    QTest::newRow("a question moved to another chapter")
        << "update ICOM_RADIO_LEVEL_TABLE set TREE_ID = 100, LEVEL_CODE = 4 where LEVEL_ID = 1101"
        << "1:1001:100: 1:1003:100: 1:2002:101: 2:1002:100:笔记：青霉素 2:1003:100:笔记：胰岛素 3:1003:100: "
           "4:1001:100: 4:1101:100:"
        << "1:1:基础知识 1:10:药理学 1:100:第一节 1:101:第二节 2:1:基础知识 2:10:药理学 2:100:第一节 3:1:基础知识 "
           "3:10:药理学 3:100:第一节 4:1:基础知识 4:10:药理学 4:100:第一节"
        << "100:第一节:4:第1章 101:第二节:2:第2章"
        << "1001:100:2 1003:100:1 1101:100:4";
}

void TestBankCarry::carry_keepsRecordsOfRemainingQuestions() {
    QFETCH(QString, change);
    QFETCH(QString, records);
    QFETCH(QString, paths);
    QFETCH(QString, chapterList);
    QFETCH(QString, progress);
    const QString shipped = shippedWith(change);
    const QString out = m_tmp->path() + QStringLiteral("/out.db3");

    const CarryReport report = carryBank(m_previous, shipped, out);

    Database db;
    openBank(db, out);
    QCOMPARE(rows(db, QStringLiteral("select FUNCTION_TYPE, LEVEL_ID, TREE_ID, notes from tbl_collect order by 1, 2")),
             records);
    QCOMPARE(rows(db, QStringLiteral("select FUNCTION_TYPE, TREE_ID, TREE_TITLE from COLLECT_TREE order by 1, 2")),
             paths);
    QCOMPARE(rows(db, QStringLiteral("select TREE_ID, TREE_TITLE, problem_count, chapters from tbl_temp_threetree "
                                     "order by ORDERNUMBER")),
             chapterList);
    QCOMPARE(rows(db, QStringLiteral("select * from study_progress order by 1")), progress);

    // Every row is either carried or counted as dropped.
    Database before;
    openBank(before, m_previous, true);
    for (const QString& table : {QStringLiteral("tbl_collect"), QStringLiteral("study_progress")}) {
        const CarriedTable* t = report.table(table);
        QVERIFY2(t, qPrintable(table));
        QCOMPARE(t->kept, db.scalar(QStringLiteral("select count(*) from ") + table).toLongLong());
        QCOMPARE(t->kept + t->dropped, before.scalar(QStringLiteral("select count(*) from ") + table).toLongLong());
    }
    // The content and its index are the shipped bank's.
    Database fresh;
    openBank(fresh, shipped, true);
    for (const QString& sql : {QStringLiteral("select group_concat(LEVEL_ID || LEVEL_VALUE || TREE_ID) from "
                                              "ICOM_RADIO_LEVEL_TABLE"),
                               QStringLiteral("select stamp from search_meta")})
        QCOMPARE(db.scalar(sql), fresh.scalar(sql));
}

void TestBankCarry::carry_otherWorkingTables_keptWhole_ownTablesCreated() {
    // The new bank is of an earlier schema version than the user's.
    const QString shipped = shippedWith(
        QStringLiteral("delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1003; insert into TBL_SETDATE values (1, "
                       "'2000-01-01 00:00:00'); pragma user_version = 0"));
    const QString out = m_tmp->path() + QStringLiteral("/out.db3");
    const CarryReport report = carryBank(m_previous, shipped, out);

    Database db;
    openBank(db, out);
    // The user's exam date wins over whatever the new bank brings; the last paper stays whole (it holds its own
    // copy of its texts), so do its options and scores.
    QCOMPARE(rows(db, QStringLiteral("select * from TBL_SETDATE")), QStringLiteral("1:2026-05-16 00:00:00"));
    QCOMPARE(rows(db, QStringLiteral("select LEVEL_ID, USER_ANSWER, IF_TRUE from ICOM_Person_Machine order by LSID")),
             QStringLiteral("1003:B:2 1001:A:1"));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine_Answer")).toInt(), 2);
    QCOMPARE(rows(db, QStringLiteral("select SUBJECT_TYPE_TITLE, SCORE from TBL_KNOWLEDGE_SCORE")),
             QStringLiteral("A1型题:1.0"));
    QCOMPARE(rows(db, QStringLiteral("select LEVEL_ID, FEEDBACK_CONTENT, error_word from TBL_ERROR_FEEDBACK")),
             QStringLiteral("1002:选项有错字:1"));
    QCOMPARE(report.table(QStringLiteral("TBL_ERROR_FEEDBACK"))->dropped, qint64(1));
    // Tables of our own come across with their indexes and triggers, the rows as they were (copying them set off
    // no trigger), and the bank takes the user's schema version, which describes those tables.
    QCOMPARE(rows(db, QStringLiteral("select * from user_prefs")), QStringLiteral("zoom:120 seen:3"));
    QCOMPARE(rows(db, QStringLiteral("select name from sqlite_master where name in ('idx_progress', "
                                     "'progress_counted') order by 1")),
             QStringLiteral("idx_progress progress_counted"));
    QCOMPARE(db.scalar(QStringLiteral("pragma user_version")).toInt(), kBankSchemaVersion);
    db.exec(QStringLiteral("insert into study_progress values (1002, 100, 1)"));
    QCOMPARE(db.scalar(QStringLiteral("select v from user_prefs where k = 'seen'")).toInt(), 4);
    // The summary names what went.
    QVERIFY2(report.summary().contains(QStringLiteral("tbl_collect 3")), qPrintable(report.summary()));
    QVERIFY(report.summary().contains(QStringLiteral("TBL_ERROR_FEEDBACK 1")));
    // The previous bank is only read.
    Database before;
    openBank(before, m_previous, true);
    QCOMPARE(before.scalar(QStringLiteral("select count(*) from tbl_collect")).toInt(), 8);
}

void TestBankCarry::carry_badInput_leavesNoFile_data() {
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("shipped");
    QTest::newRow("previous is not a bank") << "garbage"
                                            << "shipped";
    QTest::newRow("previous is missing") << "missing"
                                         << "shipped";
    QTest::newRow("shipped is not a bank") << "user"
                                           << "garbage";
    QTest::newRow("shipped is missing") << "user"
                                        << "missing";
}

void TestBankCarry::carry_badInput_leavesNoFile() {
    QFETCH(QString, previous);
    QFETCH(QString, shipped);
    const QString dir = m_tmp->path() + QLatin1Char('/');
    QFile garbage(dir + QStringLiteral("garbage.db3"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    shippedWith({});
    const QString out = dir + QStringLiteral("out/Ql_Data.db3");
    QDir().mkpath(dir + QStringLiteral("out"));

    QVERIFY_THROWS_EXCEPTION(
        DbError, carryBank(dir + previous + QStringLiteral(".db3"), dir + shipped + QStringLiteral(".db3"), out));
    QCOMPARE(QDir(dir + QStringLiteral("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestBankCarry::bankTool_carry_reportsEachTable() {
    const QString shipped = shippedWith(QStringLiteral("delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1003"));
    // The output may be the previous bank itself: it is replaced only once the new one is complete.
    QByteArray out, err;
    QCOMPARE(test::runBankTool({QStringLiteral("carry"), m_previous, shipped, m_previous}, &out, &err), 0);
    QVERIFY2(out.contains("tbl_collect\t5\t3\n"), out.constData());
    QVERIFY2(out.contains("TBL_SETDATE\t1\t0\n"), out.constData());
    QVERIFY2(err.contains("dropped"), err.constData());
    Database db;
    openBank(db, m_previous, true);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_RADIO_LEVEL_TABLE")).toInt(), 3);

    QCOMPARE(test::runBankTool({QStringLiteral("carry"), m_previous}, nullptr, &err), 2);
    QVERIFY(err.startsWith("examora-bank: carry takes"));
}

QTEST_GUILESS_MAIN(TestBankCarry)
#include "tst_bankcarry.moc"
