// A user's working tables carried from the bank they have used into a copy of a newer shipped bank: what stays,
// what goes with a question or chapter that no longer exists, and the tables no rule names.

#include "TestSupport.h"
#include "sheets/OwnChapters.h"
#include "store/BankCarry.h"
#include "store/BankSchema.h"
#include "store/ItemFingerprint.h"
#include "store/OwnTables.h"
#include "store/PaperFingerprint.h"
#include "store/RecordStore.h"
#include "store/SearchIndex.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace examora;

// Checks how carryBank moves a user's working tables from a previous bank into a copy of a shipped
// bank, and what the CarryReport says about it. init builds the previous bank: records on a few
// questions, the last exam paper, scores, feedback, and tables the carry has no rule for.
// shippedWith builds a shipped bank from the same small bank with one SQL edit, then rebuilds its
// search index. Each test carries into a fresh output file, flattens query results with rows() and
// compares them to expected strings. QtTest calls init before every test function and every data
// row, so m_tmp and m_previous are always new and no case sees another's files.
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
    void carry_recordsStayWithTheirQuestion_data();
    void carry_recordsStayWithTheirQuestion();
    void carry_goneQuestion_recordsSetAsideWhole_toldOnce();
    void carry_ownChapter_survivesWithItsRecords();
    void carry_rules_data();
    void carry_rules();
    void carry_examInProgress_keepsItsPaper();

private:
    // The shipped bank with `change` applied and its search index made again.
    QString shippedWith(const QString& change);
    static QString rows(Database& db, const QString& sql);

    // Owns the scratch directory. init replaces it, and QTemporaryDir removes its files when
    // destroyed, so each case's banks are gone before the next case starts.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Path of user.db3, built by init. Every carry reads from it unless a test carries from its
    // own earlier output.
    QString m_previous;
};

// Joins each row's cells with ':' and the rows with ' ', so rows (1001,100) and (1003,100) read
// "1001:100 1003:100", and a query with no rows gives "". Every expected string in these tests is
// written in this form, which is why they can be compared directly.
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
    // A new directory for each case, so the bank files made below never collide with leftovers.
    m_tmp = std::make_unique<QTemporaryDir>();
    m_previous = test::makeSmallBank(m_tmp->path(), QStringLiteral("user.db3"));
    Database db;
    openBank(db, m_previous);
    // The RecordStore calls write eight tbl_collect rows: three collects (kind 1), two notes (kind
    // 2), one error record (kind 3) and two search hits (kind 4). The expected strings read
    // kind:item:chapter:note in that order, and the tests count on this total of eight.
    RecordStore store(db);
    store.addCollection(1001, 1, 100);
    store.addCollection(1003, 1, 100);
    store.addCollection(2002, 3, 101);
    store.saveNote(1002, 1, 100, QStringLiteral("笔记：青霉素"));
    store.saveNote(1003, 1, 100, QStringLiteral("笔记：胰岛素"));
    store.addErrorRecord(1003, 1, 100);
    store.addSearchHit(1001, 1, 100);
    store.addSearchHit(1101, 1, 110);
    // The study_progress trigger is created after all three progress rows and the 'seen'
    // preference have been inserted. That leaves 'seen' at 3, and later checks depend on that
    // value: a carry that fires the trigger while copying rows would change it.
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

// Every call writes the same shipped.db3 in the current scratch directory.
QString TestBankCarry::shippedWith(const QString& change) {
    const QString path = test::makeSmallBank(m_tmp->path(), QStringLiteral("shipped.db3"));
    Database db;
    openBank(db, path);
    // The edit goes in before the index is built, so the index stamp describes the edited content.
    // The carry output is checked against this stamp.
    db.exec(change);
    buildSearchIndex(db);
    return path;
}

void TestBankCarry::carry_keepsRecordsOfRemainingQuestions_data() {
    QTest::addColumn<QString>("change");
    // The search-hit path rows (kind 4) keep nodes 11 and 110 that the record paths lack, because
    // the hit on 1101 is the only record in chapter 110.
    QTest::addColumn<QString>("records");  // kind:item:chapter:note
    QTest::addColumn<QString>("paths");    // kind:node:title
    // Reads id:title:problem_count:chapters in ORDERNUMBER order. problem_count follows the new
    // bank: removing 1003 takes chapter 100 from 3 to 2, and moving 1101 into it gives 4.
    QTest::addColumn<QString>("chapterList");
    // Reads as the study_progress rows in the output. A row is dropped with its question and
    // follows a moved question to its new chapter.
    QTest::addColumn<QString>("progress");

    const QString recordPaths =
        QStringLiteral("1:1:基础知识 1:10:药理学 1:100:第一节 1:101:第二节 2:1:基础知识 2:10:药理学 2:100:第一节");
    const QString searchPaths = QStringLiteral("4:1:基础知识 4:10:药理学 4:11:生理学 4:100:第一节 4:110:第一节");
    // Removing 1003 drops its collect, note and error record. The error record was the only kind-3
    // record, so no kind-3 path rows are left. The reworded 1002 keeps its note.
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
    // Emptying ICOM_ALL_LEVEL_TABLE takes sub-question 2002 and its collect in chapter 101. The
    // renamed node 10 shows its new title on every path, and the chapter list comes out empty.
    QTest::newRow("a chapter removed, another renamed")
        << "delete from ICOM_QUESTION_TREE_TABLE where TREE_ID = 101; delete from ICOM_ALL_LEVEL_TABLE; "
           "update ICOM_QUESTION_TREE_TABLE set TREE_TITLE = '药理学总论' where TREE_ID = 10"
        << "1:1001:100: 1:1003:100: 2:1002:100:笔记：青霉素 2:1003:100:笔记：胰岛素 3:1003:100: 4:1001:100: "
           "4:1101:110:"
        << "1:1:基础知识 1:10:药理学总论 1:100:第一节 2:1:基础知识 2:10:药理学总论 2:100:第一节 3:1:基础知识 "
           "3:10:药理学总论 3:100:第一节 4:1:基础知识 4:10:药理学总论 4:11:生理学 4:100:第一节 4:110:第一节"
        << ""
        << "1001:100:2 1003:100:1 1101:110:4";
    // Only the search hit and the progress row on 1101 move to chapter 100. Node 11 and chapter
    // 110 drop out of the kind-4 paths because nothing remains under them.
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

    // Each row of a carried table ends up counted either as kept or as dropped in the report.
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
    // The radio question texts and the search_meta stamp must equal the shipped file's. The output
    // takes content and index from the shipped bank, not from the user's.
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
    // Its question that the new bank lacks takes an id of no question, so that scoring it never puts a mistake on
    // another question; its options follow it.
    QCOMPARE(rows(db, QStringLiteral("select LEVEL_ID, USER_ANSWER, IF_TRUE from ICOM_Person_Machine order by LSID")),
             QStringLiteral("-1004:B:2 1001:A:1"));
    // All of the gone question's paper options now point to the same new id as its paper row.
    QCOMPARE(rows(db, QStringLiteral("select distinct LEVEL_ID from ICOM_Person_Machine_Answer")),
             QStringLiteral("-1004"));
    // The score is read back as text, so the real value 1 shows as "1.0".
    QCOMPARE(rows(db, QStringLiteral("select SUBJECT_TYPE_TITLE, SCORE from TBL_KNOWLEDGE_SCORE")),
             QStringLiteral("A1型题:1.0"));
    // Feedback on 1002 stays. The row on the gone 1003 is the one the report counts as dropped.
    QCOMPARE(rows(db, QStringLiteral("select LEVEL_ID, FEEDBACK_CONTENT, error_word from TBL_ERROR_FEEDBACK")),
             QStringLiteral("1002:选项有错字:1"));
    QCOMPARE(report.table(QStringLiteral("TBL_ERROR_FEEDBACK"))->dropped, qint64(1));
    // Tables of our own come across with their indexes and triggers, the rows as they were (copying them set off
    // no trigger), and the bank takes the user's schema version, which describes those tables.
    QCOMPARE(rows(db, QStringLiteral("select * from user_prefs")), QStringLiteral("zoom:120 seen:3"));
    QCOMPARE(rows(db, QStringLiteral("select name from sqlite_master where name in ('idx_progress', "
                                     "'progress_counted') order by 1")),
             QStringLiteral("idx_progress progress_counted"));
    // The output carries kBankSchemaVersion even though the shipped bank was set to 0.
    QCOMPARE(db.scalar(QStringLiteral("pragma user_version")).toInt(), kBankSchemaVersion);
    // One insert fires the carried trigger once, so 'seen' goes from 3 to 4.
    db.exec(QStringLiteral("insert into study_progress values (1002, 100, 1)"));
    QCOMPARE(db.scalar(QStringLiteral("select v from user_prefs where k = 'seen'")).toInt(), 4);
    // The summary names what went.
    QVERIFY2(report.summary().contains(QStringLiteral("tbl_collect 3")), qPrintable(report.summary()));
    QVERIFY(report.summary().contains(QStringLiteral("TBL_ERROR_FEEDBACK 1")));
    // The previous bank is only read.
    Database before;
    openBank(before, m_previous, true);
    // The previous bank still holds all eight tbl_collect rows written by init.
    QCOMPARE(before.scalar(QStringLiteral("select count(*) from tbl_collect")).toInt(), 8);
}

// Each name is a file stem in the scratch directory. "garbage" is written by the test as 8192
// bytes of 'x', "shipped" by shippedWith, "user" by init, and "missing" is never created.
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
    // Makes shipped.db3 exist with no edit, so only the named input in each row is bad.
    shippedWith({});
    const QString out = dir + QStringLiteral("out/Ql_Data.db3");
    // The output directory starts empty. Any file the failed carry leaves in it, hidden ones
    // included, shows up in the listing below.
    QDir().mkpath(dir + QStringLiteral("out"));

    // Both the DbError and the empty directory are required: a throw that leaves a partial output
    // file fails the check that follows.
    QVERIFY_THROWS_EXCEPTION(
        DbError, carryBank(dir + previous + QStringLiteral(".db3"), dir + shipped + QStringLiteral(".db3"), out));
    QCOMPARE(QDir(dir + QStringLiteral("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestBankCarry::bankTool_carry_reportsEachTable() {
    const QString shipped = shippedWith(QStringLiteral("delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1003"));
    // The output may be the previous bank itself: it is replaced only once the new one is complete.
    QByteArray out, err;
    // The output path is the previous bank's own path, and the tool must still exit 0.
    QCOMPARE(test::runBankTool({QStringLiteral("carry"), m_previous, shipped, m_previous}, &out, &err), 0);
    // Each table gets a stdout line of name, kept and dropped, separated by tabs. tbl_collect
    // keeps 5 and drops the 3 rows on 1003; the one exam date is kept.
    QVERIFY2(out.contains("tbl_collect\t5\t3\n"), out.constData());
    QVERIFY2(out.contains("TBL_SETDATE\t1\t0\n"), out.constData());
    QVERIFY2(err.contains("set aside"), err.constData());
    Database db;
    openBank(db, m_previous, true);
    // The file at the previous path now holds the shipped content, so the deleted 1003 is absent
    // from the count.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_RADIO_LEVEL_TABLE")).toInt(), 3);

    // With only the previous path given, the tool exits with 2 and prints a usage line to stderr.
    QCOMPARE(test::runBankTool({QStringLiteral("carry"), m_previous}, nullptr, &err), 2);
    QVERIFY(err.startsWith("examora-bank: carry takes"));
}

// Ids of the small bank's questions changed as a new release may change them; every record must stay on the
// question it was made on, read by its text.
void TestBankCarry::carry_recordsStayWithTheirQuestion_data() {
    QTest::addColumn<QString>("change");
    // Two questions exchange their ids: the collect on aspirin must not come back on penicillin.
    QTest::newRow("two questions swap ids")
        << "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = 9999 where LEVEL_ID = 1001; "
           "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = 1001 where LEVEL_ID = 1002; "
           "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = 1002 where LEVEL_ID = 9999; "
           "update ICOM_RADIO_QUESTION_TABLE set LEVEL_ID = case LEVEL_ID when 1001 then 1002 when 1002 then 1001 "
           "else LEVEL_ID end";
    // A question inserted before the others shifts every later id by one (a build that numbers in order).
    QTest::newRow("a question inserted early")
        << "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID + 10000; "
           "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID - 9999, LEVEL_CODE = LEVEL_CODE + 1 "
           "where TREE_ID = 100; update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID - 9999 where LEVEL_ID > 10000; "
           "update ICOM_RADIO_QUESTION_TABLE set LEVEL_ID = LEVEL_ID + 1; "
           "insert into ICOM_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, "
           "config_id, SUBJECT_ID) values (1001, 100, 1, '地高辛的作用', '', 1, 1)";
    // A publisher's bank that numbers every question anew, sub-questions and their stems included.
    QTest::newRow("every question renumbered")
        << "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID + 5000; "
           "update ICOM_RADIO_QUESTION_TABLE set LEVEL_ID = LEVEL_ID + 5000; "
           "update ICOM_ALL_LEVEL_TABLE set LEVEL_ID = LEVEL_ID + 7000, UPPER_LEVEL_ID = case when "
           "UPPER_LEVEL_ID > 0 then UPPER_LEVEL_ID + 7000 else UPPER_LEVEL_ID end; "
           "update ICOM_ALL_QUESTION_TABLE set LEVEL_ID = LEVEL_ID + 7000";
    // A corrected text and a fixed full-width comma keep the question's records; the tags around it do too.
    QTest::newRow("texts corrected in place")
        << "update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '<p>阿司匹林的作用</p>' where LEVEL_ID = 1001; "
           "update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '胰岛素的主要作用' where LEVEL_ID = 1003";
}

void TestBankCarry::carry_recordsStayWithTheirQuestion() {
    QFETCH(QString, change);
    {
        Database db;
        openBank(db, m_previous);
        db.exec(QStringLiteral(
            "insert into tbl_practice_answer (LEVEL_ID, LEVEL_TYPE, TREE_ID, LEVEL_CODE, USER_ANSWER, IF_RIGHT, "
            "ANSWERED_AT) values (1001, 1, 100, 1, 'A', 1, 1000), (1002, 1, 100, 2, 'B', 0, 2000), "
            "(2003, 3, 101, 2, 'A', 0, 3000)"));
    }
    // What each record says, by the text of the question it is on (texts differ between the two kinds).
    const auto byText = [](Database& db) -> QString {
        return rows(db, QStringLiteral(
                            "select c.FUNCTION_TYPE, coalesce(r.LEVEL_VALUE, a.LEVEL_VALUE), c.notes from tbl_collect "
                            "c left join ICOM_RADIO_LEVEL_TABLE r on r.LEVEL_ID = c.LEVEL_ID left join "
                            "ICOM_ALL_LEVEL_TABLE a on a.LEVEL_ID = c.LEVEL_ID order by 1, 2, 3")) +
               QStringLiteral(" | ") +
               rows(db, QStringLiteral(
                            "select coalesce(r.LEVEL_VALUE, a.LEVEL_VALUE), p.USER_ANSWER, p.LEVEL_CODE = "
                            "coalesce(r.LEVEL_CODE, a.LEVEL_CODE) from tbl_practice_answer p left join "
                            "ICOM_RADIO_LEVEL_TABLE r on r.LEVEL_ID = p.LEVEL_ID and p.LEVEL_TYPE = 1 left join "
                            "ICOM_ALL_LEVEL_TABLE a on a.LEVEL_ID = p.LEVEL_ID and p.LEVEL_TYPE = 3 order by 2"));
    };
    QString before;
    {
        Database db;
        openBank(db, m_previous, true);
        before = byText(db);
    }
    const QString out = m_tmp->path() + QStringLiteral("/out.db3");
    const CarryReport report = carryBank(m_previous, shippedWith(change), out);

    Database db;
    openBank(db, out);
    QString after = byText(db);
    // This row edits the texts on purpose. Mapping them back makes the comparison show only
    // whether each record stayed on the right question.
    if (QByteArray(QTest::currentDataTag()) == "texts corrected in place") {
        after.replace(QStringLiteral("<p>阿司匹林的作用</p>"), QStringLiteral("阿司匹林的作用"));
        after.replace(QStringLiteral("胰岛素的主要作用"), QStringLiteral("胰岛素的作用"));
    }
    // The ORDER BY works on texts that differ between the banks, so the rows are compared as
    // sorted sets rather than in query order.
    const auto sorted = [](const QString& s) {
        QStringList parts = s.split(QLatin1Char(' '));
        parts.sort();
        return parts;
    };
    QCOMPARE(sorted(after), sorted(before));
    QCOMPARE(report.setAside, qint64(0));
    // The last paper's questions are the same questions in the new bank.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine p join ICOM_RADIO_LEVEL_TABLE r on "
                                      "r.LEVEL_ID = p.LEVEL_ID and r.TREE_ID = p.TREE_ID and r.LEVEL_VALUE like '%' || "
                                      "substr(p.LEVEL_VALUE, 1, 2) || '%'"))
                 .toInt(),
             2);
    // The two saved options of 1003 must still join its paper row under whatever id the paper now
    // uses.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine_Answer a join ICOM_Person_Machine p "
                                      "on p.LEVEL_ID = a.LEVEL_ID"))
                 .toInt(),
             2);
}

void TestBankCarry::carry_goneQuestion_recordsSetAsideWhole_toldOnce() {
    const QString shipped = shippedWith(QStringLiteral(
        "delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1003; delete from ICOM_RADIO_QUESTION_TABLE where "
        "LEVEL_ID = 1003"));
    const QString out = m_tmp->path() + QStringLiteral("/out.db3");
    const CarryReport report = carryBank(m_previous, shipped, out);
    // The collect, the note, the error record, the feedback and the progress row on 1003.
    QCOMPARE(report.setAside, qint64(5));
    Database db;
    openBank(db, out);
    // Each set-aside row keeps its table, old id, kind and question text, and stores the full row
    // as JSON. Only tbl_collect rows have FUNCTION_TYPE and notes, so the other two show empty
    // cells.
    QCOMPARE(rows(db, QStringLiteral("select TABLE_NAME, OLD_LEVEL_ID, ITEM_KIND, QUESTION_TEXT, "
                                     "json_extract(ROW_DATA, '$.FUNCTION_TYPE'), json_extract(ROW_DATA, '$.notes') "
                                     "from tbl_records_aside order by 1, 5")),
             QStringLiteral("TBL_ERROR_FEEDBACK:1003:1:胰岛素的作用:: study_progress:1003:1:胰岛素的作用:: "
                            "tbl_collect:1003:1:胰岛素的作用:1: tbl_collect:1003:1:胰岛素的作用:2:笔记：胰岛素 "
                            "tbl_collect:1003:1:胰岛素的作用:3:"));
    // Five records of one question: the candidate is told of one question.
    QCOMPARE(untoldRecordsAside(db), qint64(1));
    // The text for one question gives the count as a separate word.
    QVERIFY(recordsAsideText(1).contains(QStringLiteral(" 1 ")));
    markRecordsAsideTold(db);
    QCOMPARE(untoldRecordsAside(db), qint64(0));

    // A second carry keeps what the first set aside, beside what it sets aside itself.
    db.close();
    const QString again = m_tmp->path() + QStringLiteral("/again.db3");
    const QString shipped2 = shippedWith(QStringLiteral(
        "delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID in (1001, 1003); delete from ICOM_RADIO_QUESTION_TABLE "
        "where LEVEL_ID in (1001, 1003)"));
    // 1003's records are already set aside in the output, so this carry sets aside 1001's records:
    // at least its collect, search hit and progress row.
    const CarryReport second = carryBank(out, shipped2, again);
    Database db2;
    openBank(db2, again, true);
    QCOMPARE(db2.scalar(QStringLiteral("select count(*) from tbl_records_aside")).toLongLong(), 5 + second.setAside);
    QVERIFY(second.setAside >= 3);
    // Only rows set aside by this carry are untold; the earlier five were marked told above.
    QCOMPARE(db2.scalar(QStringLiteral("select count(*) from tbl_records_aside where TOLD = 0")).toLongLong(),
             second.setAside);
    QCOMPARE(untoldRecordsAside(db2), qint64(1));  // 1001 only: 1003 was told of
}

void TestBankCarry::carry_ownChapter_survivesWithItsRecords() {
    std::int64_t ownItem = 0, ownChapter = 0;
    {
        Database db;
        openBank(db, m_previous);
        // One header row and two questions, a single-choice and a multiple-choice one, each in its
        // own chapter under the same parent.
        const sheets::Workbook book{
            {QStringLiteral("题目"),
             {{QStringLiteral("题型"), QStringLiteral("题干"), QStringLiteral("选项A"), QStringLiteral("选项B"),
               QStringLiteral("正确答案"), QStringLiteral("章节")},
              {QStringLiteral("单选题"), QStringLiteral("自编题一"), QStringLiteral("甲"), QStringLiteral("乙"),
               QStringLiteral("A"), QStringLiteral("课堂笔记 > 第一讲")},
              {QStringLiteral("多选题"), QStringLiteral("自编题二"), QStringLiteral("丙"), QStringLiteral("丁"),
               QStringLiteral("AB"), QStringLiteral("课堂笔记 > 第二讲")}}}};
        const sheets::SheetImport sheet = sheets::readOwnWorkbook(db, book);
        // On failure, the message shows the first problem found in the sheet.
        QVERIFY2(sheet.problems.isEmpty(), qPrintable(sheet.problems.value(0).text()));
        sheets::addOwnGroup(db, sheet.model, QStringLiteral("我的题"));
        ownItem =
            db.scalar(QStringLiteral("select LEVEL_ID from ICOM_RADIO_LEVEL_TABLE where LEVEL_VALUE = '自编题一'"))
                .toLongLong();
        // Passes ownItem as a bound parameter to the lookup query.
        ownChapter = db.scalar(QStringLiteral("select TREE_ID from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = ?"), ownItem)
                         .toLongLong();
        // Both ids must be in the own range, which the checks below select with >= kOwnIdFirst.
        QVERIFY(ownItem >= kOwnIdFirst && ownChapter >= kOwnIdFirst);
        RecordStore(db).addCollection(ownItem, 1, ownChapter);
    }
    const QString out = m_tmp->path() + QStringLiteral("/out.db3");
    carryBank(m_previous,
              shippedWith(QStringLiteral("update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '青霉素的主要作用' where "
                                         "LEVEL_ID = 1002; delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1003")),
              out);

    Database db;
    openBank(db, out);
    QCOMPARE(
        rows(db, QStringLiteral("select count(*) from tbl_records_aside where OLD_LEVEL_ID >= %1").arg(kOwnIdFirst)),
        QStringLiteral("0"));
    // The shipped edit and the candidate's chapters side by side, the collect still on its question.
    QCOMPARE(rows(db, QStringLiteral("select LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID in (1002, ?1)")
                          .replace(QStringLiteral("?1"), QString::number(ownItem))),
             QStringLiteral("青霉素的主要作用 自编题一"));
    // Four own nodes, listed by TREE_ID: a root, the group named when it was added, and the two
    // chapters from the sheet.
    QCOMPARE(rows(db, QStringLiteral("select TREE_TITLE from ICOM_QUESTION_TREE_TABLE where TREE_ID >= %1 order by "
                                     "TREE_ID")
                          .arg(kOwnIdFirst)),
             QStringLiteral("自编题目 我的题 课堂笔记 > 第一讲 课堂笔记 > 第二讲"));
    // The multiple-choice question's answer AB marks both its options right.
    QCOMPARE(rows(db, QStringLiteral("select group_concat(QUESTION_CODE || QUESTION_VALUE || IF_RIGHT, ',') from "
                                     "ICOM_CHECK_QUESTION_TABLE where LEVEL_ID >= %1")
                          .arg(kOwnIdFirst)),
             QStringLiteral("A丙1,B丁1"));
    QCOMPARE(rows(db, QStringLiteral("select LEVEL_ID, TREE_ID from tbl_collect where FUNCTION_TYPE = 1 and LEVEL_ID "
                                     ">= %1")
                          .arg(kOwnIdFirst)),
             QStringLiteral("%1:%2").arg(ownItem).arg(ownChapter));
    // Adding the own questions must leave the search index current in the output.
    QCOMPARE(searchIndexState(db), SearchIndexState::Current);
    const QVector<sheets::OwnGroup> groups = sheets::ownGroups(db);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups[0].questions, 2);

    // A second update keeps them once, and removing the group takes its content and leaves the shipped bank whole.
    const QString again = m_tmp->path() + QStringLiteral("/again.db3");
    // An unedited shipped bank. The second carry starts from the first carry's output, so the own
    // content passes through two carries.
    const QString shipped = shippedWith(QString());
    carryBank(out, shipped, again);
    Database next;
    openBank(next, again);
    QCOMPARE(sheets::ownGroups(next).size(), 1);
    // Removing the only group must delete every own node, question, option and tbl_own_content
    // row, leaving the count at zero.
    QVERIFY(sheets::removeOwnGroup(next, sheets::ownGroups(next)[0].treeId));
    QCOMPARE(rows(next, QStringLiteral("select (select count(*) from ICOM_QUESTION_TREE_TABLE where TREE_ID >= %1) + "
                                       "(select count(*) from ICOM_CHECK_LEVEL_TABLE where LEVEL_ID >= %1) + (select "
                                       "count(*) from ICOM_CHECK_QUESTION_TABLE where QUESTION_ID >= %1) + (select "
                                       "count(*) from tbl_own_content)")
                            .arg(kOwnIdFirst)),
             QStringLiteral("0"));
    Database fresh;
    openBank(fresh, shipped, true);
    const QString radio = QStringLiteral("select group_concat(LEVEL_ID || LEVEL_VALUE) from ICOM_RADIO_LEVEL_TABLE");
    // After the removal, the radio questions equal the shipped bank's exactly.
    QCOMPARE(next.scalar(radio), fresh.scalar(radio));
}

// The rules that decide where a record goes, each with the case that fails without it. Every case starts from the
// small bank with a matching chapter (`both`, on the previous and the shipped bank), records on aspirin (1001),
// penicillin (1002), insulin (1003), a shared-stem sub-question (2002) and a matching sub-question (3002), and one
// release edit (`change`); `stable` marks both banks as built with stable ids. A record reads as
// kind@question text@chapter (1 collection, 2 note, L0/L1 the latest practice verdict), a set-aside question as
// aside:id.
void TestBankCarry::carry_rules_data() {
    QTest::addColumn<bool>("stable");
    QTest::addColumn<QString>("both");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    // corrected is the expected number of questions listed as corrected. Each of these must also
    // get one review-log entry with SOURCE 2.
    QTest::addColumn<int>("corrected");

    // Adds chapter 120 with a matching stem 3001 (UPPER_LEVEL_ID -1) and sub-question 3002 whose
    // answer is A. This runs on both banks, so the only difference is `change`.
    const QString matching = QStringLiteral(
        "insert into ICOM_QUESTION_TREE_TABLE values (120, 10, '第三节', 8, 3, 1); "
        "insert into ICOM_B_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, config_id, "
        "UPPER_LEVEL_ID, Answer_Count, ANSWER) values (3001, 120, 1, 'A.新斯的明 B.毒扁豆碱 C.毛果芸香碱', '', 8, -1, "
        "3, "
        "null), (3002, 120, 1, '治疗重症肌无力宜选用', '', 8, 3001, 3, 'A'); ");
    // The listing when every record stays put: collects on four questions, notes on 1002 and 1003,
    // and a right latest verdict on the four practised questions. Error records and search hits
    // are left out because the query keeps only kinds 1 and 2.
    const QString unchanged = QStringLiteral(
        "1@阿司匹林的作用@100 1@胰岛素的作用@100 1@首选药物@101 1@治疗重症肌无力宜选用@120 2@青霉素的作用@100 "
        "2@胰岛素的作用@100 L1@阿司匹林的作用@100 L1@青霉素的作用@100 L1@首选药物@101 L1@治疗重症肌无力宜选用@120");
    // Removes one copy of each gone entry, adds the new ones and sorts them, the same way
    // carry_rules sorts what it finds.
    const auto with = [&unchanged](const QStringList& gone, const QStringList& added) {
        QStringList all = unchanged.split(QLatin1Char(' '));
        for (const QString& g : gone) all.removeOne(g);
        all += added;
        all.sort();
        return all.join(QLatin1Char(' '));
    };
    // Swaps right and wrong on every aspirin option, so the saved answer A stops being right.
    const QString flipAspirin =
        QStringLiteral("update ICOM_RADIO_QUESTION_TABLE set IF_RIGHT = 1 - IF_RIGHT where LEVEL_ID = 1001");
    // Puts aspirin's exact text and options in chapter 110 under id 1201, a candidate that only a
    // match by content would pick.
    const QString aspirinCopy = QStringLiteral(
        "insert into ICOM_RADIO_LEVEL_TABLE values (1201, 110, 2, '阿司匹林的作用', '', 1, 1); insert into "
        "ICOM_RADIO_QUESTION_TABLE values (21, 1201, 'A', '镇痛', 1), (22, 1201, 'B', '升压', 0); ");

    // Judgment follows the current key.
    QTest::newRow("key moved, stable ids: judged again")
        << true << matching << flipAspirin
        << with({QStringLiteral("L1@阿司匹林的作用@100")}, {QStringLiteral("L0@阿司匹林的作用@100")}) << 1;
    QTest::newRow("stem turned round with a new key, stable ids: same id, judged again")
        << true << matching
        << QStringLiteral(
               "update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '青霉素禁用于' where LEVEL_ID = 1002; "
               "update ICOM_RADIO_QUESTION_TABLE set IF_RIGHT = 1 - IF_RIGHT where LEVEL_ID = 1002")
        << with({QStringLiteral("2@青霉素的作用@100"), QStringLiteral("L1@青霉素的作用@100")},
                {QStringLiteral("2@青霉素禁用于@100"), QStringLiteral("L0@青霉素禁用于@100")})
        << 1;
    QTest::newRow("shared-stem sub-question turned round, stable ids")
        << true << matching
        << QStringLiteral(
               "update ICOM_ALL_LEVEL_TABLE set LEVEL_VALUE = '禁用药物' where LEVEL_ID = 2002; update "
               "ICOM_ALL_QUESTION_TABLE set IF_RIGHT = 1 - IF_RIGHT where LEVEL_ID = 2002")
        << with({QStringLiteral("1@首选药物@101"), QStringLiteral("L1@首选药物@101")},
                {QStringLiteral("1@禁用药物@101"), QStringLiteral("L0@禁用药物@101")})
        << 1;
    QTest::newRow("matching sub-question rewritten with a new letter, stable ids")
        << true << matching
        << QStringLiteral(
               "update ICOM_B_RADIO_LEVEL_TABLE set LEVEL_VALUE = '治疗青光眼宜选用', ANSWER = 'C' where "
               "LEVEL_ID = 3002")
        << with({QStringLiteral("1@治疗重症肌无力宜选用@120"), QStringLiteral("L1@治疗重症肌无力宜选用@120")},
                {QStringLiteral("1@治疗青光眼宜选用@120"), QStringLiteral("L0@治疗青光眼宜选用@120")})
        << 1;
    // Nothing doubtful is attached.
    QTest::newRow("key moved, no stable ids: set aside")
        << false << matching << flipAspirin
        << with({QStringLiteral("1@阿司匹林的作用@100"), QStringLiteral("L1@阿司匹林的作用@100")},
                {QStringLiteral("aside:1001")})
        << 0;
    // Same id wins where ids are stable; content never places there.
    QTest::newRow("original reworded, verbatim copy elsewhere, stable ids: same id")
        << true << matching
        << QStringLiteral(
               "update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '阿司匹林的不良反应是' where LEVEL_ID = "
               "1001; ") +
               aspirinCopy
        << with({QStringLiteral("1@阿司匹林的作用@100"), QStringLiteral("L1@阿司匹林的作用@100")},
                {QStringLiteral("1@阿司匹林的不良反应是@100"), QStringLiteral("L1@阿司匹林的不良反应是@100")})
        << 0;
    QTest::newRow("question removed, its text under a new id, stable ids: set aside")
        << true << matching
        << QStringLiteral(
               "delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1001; delete from "
               "ICOM_RADIO_QUESTION_TABLE where LEVEL_ID = 1001; insert into ICOM_RADIO_LEVEL_TABLE values "
               "(1201, 100, 1, '阿司匹林的作用', '', 1, 1); insert into ICOM_RADIO_QUESTION_TABLE values (21, "
               "1201, 'A', '镇痛', 1), (22, 1201, 'B', '升压', 0)")
        << with({QStringLiteral("1@阿司匹林的作用@100"), QStringLiteral("L1@阿司匹林的作用@100")},
                {QStringLiteral("aside:1001")})
        << 0;
    // Without stable ids, content alone, its own chapter first.
    QTest::newRow("original lightly reworded, verbatim copy elsewhere, no stable ids: its chapter first")
        << false << matching
        << QStringLiteral(
               "update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '阿司匹林的主要作用' where LEVEL_ID = "
               "1001; ") +
               aspirinCopy
        << with({QStringLiteral("1@阿司匹林的作用@100"), QStringLiteral("L1@阿司匹林的作用@100")},
                {QStringLiteral("1@阿司匹林的主要作用@100"), QStringLiteral("L1@阿司匹林的主要作用@100")})
        << 0;
    // Both banks get a copy in chapter 110 with a note on it. When 1001 goes, its collect and
    // verdict are set aside rather than moved to the identical 1102; the note on 1102 stays where
    // it was.
    QTest::newRow("identical texts in two chapters, one removed, no stable ids")
        << false
        << matching +
               QStringLiteral(
                   "insert into ICOM_RADIO_LEVEL_TABLE values (1102, 110, 2, '阿司匹林的作用', '', 1, 1); insert "
                   "into ICOM_RADIO_QUESTION_TABLE values (23, 1102, 'A', '镇痛', 1), (24, 1102, 'B', '升压', "
                   "0); insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE, notes) values "
                   "(1102, 1, 110, 2, '第二处');")
        << QStringLiteral(
               "delete from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = 1001; delete from "
               "ICOM_RADIO_QUESTION_TABLE where LEVEL_ID = 1001")
        << with({QStringLiteral("1@阿司匹林的作用@100"), QStringLiteral("L1@阿司匹林的作用@100")},
                {QStringLiteral("2@阿司匹林的作用@110"), QStringLiteral("aside:1001")})
        << 0;
    // Every id in chapter 100 moves up one, and the new 1001 is a different drug. Aspirin, now
    // 1002 and reworded, must keep aspirin's records, so they do not follow the old id to the new
    // question.
    QTest::newRow("question inserted at a chapter's start, old first reworded, no stable ids")
        << false << matching
        << QStringLiteral(
               "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID + 10000; "
               "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID - 9999, LEVEL_CODE = LEVEL_CODE + 1 "
               "where TREE_ID = 100; update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID - 9999 where "
               "LEVEL_ID > 10000; update ICOM_RADIO_QUESTION_TABLE set LEVEL_ID = LEVEL_ID + 1; "
               "insert into ICOM_RADIO_LEVEL_TABLE values (1001, 100, 1, '地高辛的作用', '', 1, 1); "
               "insert into ICOM_RADIO_QUESTION_TABLE values (31, 1001, 'A', '强心', 1), (32, 1001, 'B', "
               "'利尿', 0); update ICOM_RADIO_LEVEL_TABLE set LEVEL_VALUE = '阿司匹林的药理作用' where "
               "LEVEL_ID = 1002")
        << with({QStringLiteral("1@阿司匹林的作用@100"), QStringLiteral("L1@阿司匹林的作用@100")},
                {QStringLiteral("1@阿司匹林的药理作用@100"), QStringLiteral("L1@阿司匹林的药理作用@100")})
        << 0;
}

void TestBankCarry::carry_rules() {
    QFETCH(bool, stable);
    QFETCH(QString, both);
    QFETCH(QString, change);
    QFETCH(QString, expected);
    QFETCH(int, corrected);
    {
        Database db;
        openBank(db, m_previous);
        db.exec(both);
        // Adds a collect on 3002 and one latest verdict, attempt and review entry on each of the
        // four practised questions. ANSWER_ID pairs each attempt with its latest row, so the two
        // can be checked against each other after the carry.
        db.exec(QStringLiteral(
            "insert into tbl_collect (LEVEL_ID, LEVEL_TYPE, TREE_ID, FUNCTION_TYPE) values (3002, 8, 120, 1); "
            "insert into tbl_practice_latest (LEVEL_TYPE, LEVEL_ID, TREE_ID, LEVEL_CODE, USER_ANSWER, IF_RIGHT, "
            "ANSWERED_AT, IN_PROGRESS, ANSWER_ID) values (1, 1001, 100, 1, 'A', 1, 1000, 0, 1), (1, 1002, 100, 2, 'A', "
            "1, 2000, 0, 2), (3, 2002, 101, 1, 'A', 1, 3000, 0, 3), (8, 3002, 120, 1, 'A', 1, 4000, 0, 4); "
            "insert into tbl_practice_answer (ANSWER_ID, LEVEL_ID, LEVEL_TYPE, TREE_ID, LEVEL_CODE, USER_ANSWER, "
            "IF_RIGHT, ANSWERED_AT) values (1, 1001, 1, 100, 1, 'A', 1, 1000), (2, 1002, 1, 100, 2, 'A', 1, 2000), "
            "(3, 2002, 3, 101, 1, 'A', 1, 3000), (4, 3002, 8, 120, 1, 'A', 1, 4000); "
            "insert into tbl_review_log (REVIEW_ID, LEVEL_ID, LEVEL_TYPE, REVIEWED_AT, RATING) values ('r1', 1001, 1, "
            "1000, 3), ('r2', 1002, 1, 2000, 3), ('r3', 2002, 3, 3000, 3), ('r4', 3002, 8, 4000, 3)"));
        // Marks the previous bank as built with stable ids only in rows that ask for it. The
        // shipped bank below is marked the same way.
        if (stable) writeBuildId(db, true);
    }
    // Built here rather than through shippedWith because `both` has to go in before `change`, and
    // the build id is written after the index.
    const QString shipped = test::makeSmallBank(m_tmp->path(), QStringLiteral("shipped.db3"));
    {
        Database db;
        openBank(db, shipped);
        db.exec(both);
        db.exec(change);
        buildSearchIndex(db);
        if (stable) writeBuildId(db, true);
    }
    const QString out = m_tmp->path() + QStringLiteral("/out.db3");
    carryBank(m_previous, shipped, out);

    Database db;
    openBank(db, out);
    // Finds the current text by kind: 1 radio, 3 shared-stem, 8 matching. A record whose question
    // is gone gets a null text.
    const QString textOf = QStringLiteral(
        "case r.LEVEL_TYPE when 1 then (select LEVEL_VALUE from ICOM_RADIO_LEVEL_TABLE where LEVEL_ID = r.LEVEL_ID) "
        "when 3 then (select LEVEL_VALUE from ICOM_ALL_LEVEL_TABLE where LEVEL_ID = r.LEVEL_ID) when 8 then (select "
        "LEVEL_VALUE from ICOM_B_RADIO_LEVEL_TABLE where LEVEL_ID = r.LEVEL_ID) end");
    // Collects, notes, latest verdicts and distinct set-aside ids go into one sorted list,
    // compared against `expected`.
    QStringList found =
        rows(db, QStringLiteral("select r.FUNCTION_TYPE || '@' || %1 || '@' || r.TREE_ID from tbl_collect "
                                "r where r.FUNCTION_TYPE in (1, 2) union all select 'L' || r.IF_RIGHT || "
                                "'@' || %1 || '@' || r.TREE_ID from tbl_practice_latest r union all "
                                "select distinct 'aside:' || OLD_LEVEL_ID from tbl_records_aside")
                     .arg(textOf))
            .split(QLatin1Char(' '));
    found.sort();
    QCOMPARE(found.join(QLatin1Char(' ')), expected);
    // Every attempt agrees with the latest state it led to.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_practice_answer a join tbl_practice_latest l on "
                                      "l.ANSWER_ID = a.ANSWER_ID where a.IF_RIGHT <> l.IF_RIGHT"))
                 .toInt(),
             0);
    // A corrected question is listed for the candidate, and its memory starts again with an entry of the log.
    QCOMPARE(untoldCorrections(db), qint64(corrected));
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_review_log where SOURCE = 2")).toInt(), corrected);
    // The four original review entries stay unless set aside. In "key moved, no stable ids", the
    // review row on aspirin is set aside, so 3 of them stay.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_review_log where SOURCE <> 2")).toInt(),
             4 - db.scalar(QStringLiteral("select count(*) from tbl_records_aside where TABLE_NAME = "
                                          "'tbl_review_log'"))
                     .toInt());
}

// The paper in progress survives a carry that renumbers its questions: its state is still that of the paper, each
// question (a multiple-choice one with the id of a single-choice one among them) is its own, and a corrected
// question's answer is judged again.
void TestBankCarry::carry_examInProgress_keepsItsPaper() {
    // Chapter 102 holds multiple-choice question 1001, the same id as single-choice aspirin.
    // Options 41 and 42 are right and 43 is wrong.
    const QString checkChapter = QStringLiteral(
        "insert into ICOM_QUESTION_TREE_TABLE values (102, 10, '第三节', 2, 3, 1); insert into ICOM_CHECK_LEVEL_TABLE "
        "(LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, config_id, SUBJECT_ID) values (1001, 102, 1, "
        "'下列属于抗菌药的是', '', 2, 1); insert into ICOM_CHECK_QUESTION_TABLE values (41, 1001, 'A', '青霉素', 1), "
        "(42, 1001, 'B', '头孢', 1), (43, 1001, 'C', '胰岛素', 0);");
    {
        Database db;
        openBank(db, m_previous);
        db.exec(checkChapter);
        // A third paper question (LEVEL_TYPE 2, LSID 3) sits beside init's two single-choice ones.
        db.exec(QStringLiteral(
            "insert into ICOM_Person_Machine (LEVEL_ID, TREE_ID, LEVEL_VALUE, LEVEL_CODE, LEVEL_TYPE, LSID, serino, "
            "IF_TRUE, USER_ANSWER, CONFIG_ID) values (1001, 102, '下列属于抗菌药的是', '3', 2, 3, '3', 1, 'AB', 2); "
            "insert into ICOM_Person_Machine_Answer values (1001, 41, '青霉素', 1, 'A'), (1001, 42, '头孢', 1, 'B'), "
            "(1001, 43, '胰岛素', 0, 'C')"));
        // The saved session records the fingerprint of the paper as it stands now. The test later
        // requires the stored value to still equal paperFingerprint of the carried output.
        db.prepare(QStringLiteral("insert into tbl_exam_session (PAPER_ID, TITLE_LEVEL, MS_LEFT, SAVED_AT, "
                                  "PAPER_FINGERPRINT) values (7, 0, 600000, 1, ?)"))
            .bind(1, paperFingerprint(db))
            .exec();
    }
    // A publisher's release that numbers its single-choice questions anew.
    const QString renumbered =
        checkChapter + QStringLiteral(
                           "update ICOM_RADIO_LEVEL_TABLE set LEVEL_ID = LEVEL_ID + 5000; update "
                           "ICOM_RADIO_QUESTION_TABLE set LEVEL_ID = LEVEL_ID + 5000;");
    const QString out = m_tmp->path() + QStringLiteral("/out.db3");
    carryBank(m_previous, shippedWith(renumbered), out);
    {
        Database db;
        openBank(db, out);
        // Radio 1003 and 1001 become 6003 and 6001. The multiple-choice 1001 keeps its id and is
        // not mistaken for aspirin.
        QCOMPARE(rows(db, QStringLiteral("select LEVEL_TYPE, LEVEL_ID, USER_ANSWER, IF_TRUE from ICOM_Person_Machine "
                                         "order by LSID")),
                 QStringLiteral("1:6003:B:2 1:6001:A:1 2:1001:AB:1"));
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from ICOM_Person_Machine_Answer where LEVEL_ID = 1001")).toInt(),
            3);
        QCOMPARE(db.scalar(QStringLiteral("select PAPER_FINGERPRINT from tbl_exam_session")).toString(),
                 paperFingerprint(db));
        // Marks this output as a stable-id build, so the next carry matches it by id.
        writeBuildId(db, true);
    }
    // The next release, built with stable ids, moves aspirin's key from A to B: the paper's copy takes the new options
    // and the answer A is wrong now; the paper is still the one in progress.
    const QString shipped =
        shippedWith(renumbered + QStringLiteral("update ICOM_RADIO_QUESTION_TABLE set IF_RIGHT = 1 - "
                                                "IF_RIGHT where LEVEL_ID = 6001"));
    {
        Database db;
        openBank(db, shipped);
        writeBuildId(db, true);
    }
    const QString again = m_tmp->path() + QStringLiteral("/again.db3");
    carryBank(out, shipped, again);
    Database db;
    openBank(db, again);
    // Only 6001's IF_TRUE goes from 1 to 2, the value the wrong answer B on 6003 already has.
    QCOMPARE(rows(db, QStringLiteral("select LEVEL_TYPE, LEVEL_ID, USER_ANSWER, IF_TRUE from ICOM_Person_Machine order "
                                     "by LSID")),
             QStringLiteral("1:6003:B:2 1:6001:A:2 2:1001:AB:1"));
    // The paper's own option copies take the new key: A is now wrong and B right.
    QCOMPARE(rows(db, QStringLiteral("select LEVEL_ID, QUESTION_CODE, IF_RIGHT from ICOM_Person_Machine_Answer where "
                                     "LEVEL_ID <> 1001 order by 1, 2")),
             QStringLiteral("6001:A:0 6001:B:1 6003:A:1 6003:B:0"));
    // The session's saved fingerprint still equals the paper's fingerprint after the re-judging.
    QCOMPARE(db.scalar(QStringLiteral("select PAPER_FINGERPRINT from tbl_exam_session")).toString(),
             paperFingerprint(db));
    // The moved key on aspirin is the one correction that is not yet told.
    QCOMPARE(untoldCorrections(db), qint64(1));
}

// Runs the test class with a core application and no GUI.
QTEST_GUILESS_MAIN(TestBankCarry)
#include "tst_bankcarry.moc"
