// The records an update of the bank set aside, listed by old question, attached to a question of the current bank
// and discarded, on a bank made by the real carry (RecordsAsideFixture.h); and the attachment on a failing disk.

#include "FaultVfs.h"
#include "RecordsAsideFixture.h"
#include "TestSupport.h"
#include "store/BankSchema.h"
#include "store/Database.h"
#include "store/QuestionCorrection.h"
#include "store/RecordStore.h"
#include "store/RecordsAside.h"

#include <QtTest>

using namespace examora;
using test::FaultVfs;

namespace {

qint64 count(Database& db, const QString& sql, std::int64_t kind, std::int64_t id) {
    return db.scalar(sql, kind, id).toLongLong();
}

}  // namespace

class TestRecordsAside : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void list_groupsRowsByOldQuestion_countsQuestions();
    void attach_putsEveryRecordOnTheQuestion_data();
    void attach_putsEveryRecordOnTheQuestion();
    void findByText_kindsTheIndexLacks();
    void attach_questionNotInBank_changesNothing();
    void discard_removesOnlyThatQuestionsRows();
    void attach_failingDisk_allOrNothing_data();
    void attach_failingDisk_allOrNothing();
    void plainText_data();
    void plainText();

private:
    QTemporaryDir m_tmp;
    QString m_bank;  // made once; each test works on a copy
    QString copyOfBank(const QString& name);
};

void TestRecordsAside::initTestCase() {
    // Below the engine for every connection opened from now on; it passes everything through until armed.
    FaultVfs::install();
    m_bank = test::makeBankWithRecordsAside(m_tmp.path());
    // A matching group the new release brings: its sub-question is answered by its ANSWER column, C.
    Database db;
    openBank(db, m_bank);
    db.exec(QStringLiteral(R"(
        insert into ICOM_QUESTION_TREE_TABLE (TREE_ID, ICO_TREE_ID, TREE_TITLE, LEVEL_TYPE, ORDERNUMBER, SUBJECT_ID)
          values (120, 10, '第三节', 8, 3, 1);
        insert into ICOM_B_RADIO_LEVEL_TABLE (LEVEL_ID, TREE_ID, LEVEL_CODE, LEVEL_VALUE, EXPLAIN_VALUE, config_id,
          UPPER_LEVEL_ID, Answer_Count, ANSWER) values
          (3000, 120, 0, 'A.新斯的明 B.阿托品 C.毛果芸香碱', '', 8, -1, 3, ''),
          (3001, 120, 1, '治疗重症肌无力宜选用', '', 8, 3000, 3, 'A'),
          (3002, 120, 2, '治疗青光眼宜选用', '', 8, 3000, 3, 'C');
    )"));
}

QString TestRecordsAside::copyOfBank(const QString& name) {
    const QString path = m_tmp.filePath(name);
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    if (!QFile::copy(m_bank, path)) qFatal("cannot copy the bank");
    return path;
}

void TestRecordsAside::list_groupsRowsByOldQuestion_countsQuestions() {
    Database db;
    openBank(db, copyOfBank(QStringLiteral("list.db3")));
    RecordsAside aside(db);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_records_aside")).toInt(), test::kAsideRowsOf1003 + 1);
    QCOMPARE(aside.questionCount(), 2);
    const QVector<AsideQuestion> questions = aside.questions();
    QCOMPARE(questions.size(), 2);
    const auto it = std::find_if(questions.begin(), questions.end(),
                                 [](const AsideQuestion& q) { return q.key == test::kAside1003; });
    QVERIFY(it != questions.end());
    QCOMPARE(it->rows, test::kAsideRowsOf1003);
    QCOMPARE(questionPlainText(it->questionHtml), QStringLiteral("胰岛素的作用"));
    QCOMPARE(it->holdings(),
             QStringLiteral("收藏、笔记“旧笔记：胰岛素”、做题记录 1 次、反馈（未发送）、复习记录 2 次"));
    QVERIFY(it->setAsideAt > 0);
}

void TestRecordsAside::attach_putsEveryRecordOnTheQuestion_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("itemId");
    QTest::addColumn<QString>("ownNote");       // the question's own note before ("": none)
    QTest::addColumn<bool>("ownCollection");    // the question is collected already
    QTest::addColumn<qint64>("latestAt");       // its own latest answer "B" (attempt 7) at this time (0: none)
    QTest::addColumn<bool>("ownFeedback");      // it has a report of its own
    QTest::addColumn<QString>("note");          // its note after
    QTest::addColumn<QString>("latestAnswer");  // its latest answer after
    QTest::addColumn<int>("attachedRight");     // the verdict of the attached attempt "A"
    QTest::addColumn<int>("keptAside");         // rows still aside for 1003
    // Shared-stem sub-question 2003 is answered B: the old "A" was right and is wrong there.
    QTest::newRow("another key: judged again") << 3 << qint64(2003) << QString() << false << qint64(0) << false
                                               << QStringLiteral("旧笔记：胰岛素") << QStringLiteral("A") << 0 << 0;
    QTest::newRow("matching sub-question: judged by its answer")
        << 8 << qint64(3002) << QString() << false << qint64(0) << false << QStringLiteral("旧笔记：胰岛素")
        << QStringLiteral("A") << 0 << 0;
    QTest::newRow("same key: stays right") << 1 << qint64(1001) << QString() << false << qint64(0) << false
                                           << QStringLiteral("旧笔记：胰岛素") << QStringLiteral("A") << 1 << 0;
    QTest::newRow("its newer latest answer stays") << 1 << qint64(1001) << QString() << false << qint64(5000) << false
                                                   << QStringLiteral("旧笔记：胰岛素") << QStringLiteral("B") << 1 << 0;
    QTest::newRow("its older latest answer gives way, attempt renumbered")
        << 1 << qint64(1001) << QString() << false << qint64(1500) << false << QStringLiteral("旧笔记：胰岛素")
        << QStringLiteral("A") << 1 << 0;
    QTest::newRow("note joins its note") << 1 << qint64(1001) << QStringLiteral("我的笔记") << false << qint64(0)
                                         << false << QStringLiteral("我的笔记\n\n旧笔记：胰岛素") << QStringLiteral("A")
                                         << 1 << 0;
    QTest::newRow("collection not doubled") << 1 << qint64(1001) << QString() << true << qint64(0) << false
                                            << QStringLiteral("旧笔记：胰岛素") << QStringLiteral("A") << 1 << 0;
    QTest::newRow("its own report kept, the old report stays aside")
        << 1 << qint64(1001) << QString() << false << qint64(0) << true << QStringLiteral("旧笔记：胰岛素")
        << QStringLiteral("A") << 1 << 2;
}

void TestRecordsAside::attach_putsEveryRecordOnTheQuestion() {
    QFETCH(int, kind);
    QFETCH(qint64, itemId);
    QFETCH(QString, ownNote);
    QFETCH(bool, ownCollection);
    QFETCH(qint64, latestAt);
    const std::int64_t id = itemId, ownLatestAt = latestAt;
    QFETCH(bool, ownFeedback);
    QFETCH(QString, note);
    QFETCH(QString, latestAnswer);
    QFETCH(int, attachedRight);
    QFETCH(int, keptAside);

    Database db;
    openBank(db, copyOfBank(QStringLiteral("attach.db3")));
    RecordStore store(db);
    RecordsAside aside(db);
    const std::optional<QuestionPlace> place = aside.placeOf(kind, id);
    QVERIFY(place);
    if (!ownNote.isEmpty()) store.saveNote(id, kind, place->chapterId, ownNote);
    if (ownCollection) store.addCollection(id, kind, place->chapterId);
    if (ownLatestAt) {
        // Its own attempt took the number the set-aside attempt had.
        db.prepare(
              QStringLiteral("insert into tbl_practice_answer (ANSWER_ID, LEVEL_ID, LEVEL_TYPE, TREE_ID, "
                             "LEVEL_CODE, USER_ANSWER, IF_RIGHT, ANSWERED_AT) values (7, ?1, ?2, ?3, 1, 'B', 0, ?4)"))
            .bindAll(id, kind, place->chapterId, ownLatestAt)
            .exec();
        db.prepare(QStringLiteral("insert into tbl_practice_latest (LEVEL_TYPE, LEVEL_ID, TREE_ID, LEVEL_CODE, "
                                  "USER_ANSWER, IF_RIGHT, ANSWERED_AT, IN_PROGRESS, ANSWER_ID) values (?2, ?1, ?3, 1, "
                                  "'B', 0, ?4, 1, 7)"))
            .bindAll(id, kind, place->chapterId, ownLatestAt)
            .exec();
    }
    if (ownFeedback)
        db.prepare(QStringLiteral("insert into TBL_ERROR_FEEDBACK (LEVEL_ID, LEVEL_TYPE, FEEDBACK_CONTENT) values "
                                  "(?, ?, '我的反馈')"))
            .bindAll(id, kind)
            .exec();
    // A memory of its own, which starts again with the old reviews.
    db.prepare(QStringLiteral("insert into tbl_memory_state values (?2, ?1, 3.0, 5.0, 3000, 99000000, 1, 0)"))
        .bindAll(id, kind)
        .exec();

    const AsideAttachment done = aside.attach(test::kAside1003, kind, id);
    QCOMPARE(done.keptAside, keptAside);
    QCOMPARE(done.memoryDropped, 1);

    const auto n = [&](const char* sql) { return count(db, QString::fromLatin1(sql), kind, id); };
    // Study records: one collection and one note, in a chapter of its kind, with their paths.
    QCOMPARE(store.countRecords(Collection, id, kind), 1);
    QCOMPARE(store.countRecords(Note, id, kind), 1);
    QCOMPARE(store.loadNote(id), note);
    for (RecordKind k : {Collection, Note})
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from COLLECT_TREE where FUNCTION_TYPE = ? and TREE_ID = ?"),
                           static_cast<int>(k), place->chapterId)
                     .toInt(),
                 1);
    // The attempt "A" judged against this question's key; the latest answer the newer one, naming its attempt.
    QCOMPARE(db.scalar(QStringLiteral("select IF_RIGHT from tbl_practice_answer where LEVEL_TYPE = ?1 and LEVEL_ID = "
                                      "?2 and USER_ANSWER = 'A' and TREE_ID = ?3"),
                       kind, id, place->chapterId)
                 .toInt(),
             attachedRight);
    QCOMPARE(n("select count(*) from tbl_practice_answer where LEVEL_TYPE = ?1 and LEVEL_ID = ?2"),
             ownLatestAt ? 2 : 1);
    Statement latest = db.prepare(QStringLiteral(
        "select l.USER_ANSWER, l.IF_RIGHT, a.USER_ANSWER, a.ANSWERED_AT = l.ANSWERED_AT from tbl_practice_latest l "
        "join tbl_practice_answer a on a.ANSWER_ID = l.ANSWER_ID where l.LEVEL_TYPE = ? and l.LEVEL_ID = ?"));
    latest.bindAll(kind, id);
    QVERIFY(latest.next());
    QCOMPARE(latest.text(0), latestAnswer);
    QCOMPARE(latest.text(2), latestAnswer);
    QVERIFY(latest.int64(3));
    QCOMPARE(latest.int64(1), latestAnswer == QLatin1String("A") ? attachedRight : 0);
    // The review log gained the old reviews and the word that the memory starts again; the cached memory went.
    QCOMPARE(n("select count(*) from tbl_review_log where LEVEL_TYPE = ?1 and LEVEL_ID = ?2 and SOURCE = 0"), 2);
    QCOMPARE(n("select count(*) from tbl_review_log where LEVEL_TYPE = ?1 and LEVEL_ID = ?2 and SOURCE = 2 and "
               "REVIEWED_AT > 2000"),
             1);
    QCOMPARE(n("select count(*) from tbl_memory_state where LEVEL_TYPE = ?1 and LEVEL_ID = ?2"), 0);
    // One report on the question: its own when it had one.
    QCOMPARE(db.scalar(QStringLiteral("select group_concat(FEEDBACK_CONTENT) from TBL_ERROR_FEEDBACK where LEVEL_TYPE "
                                      "= ? and LEVEL_ID = ?"),
                       kind, id)
                 .toString(),
             ownFeedback ? QStringLiteral("我的反馈") : QStringLiteral("选项有错字"));
    QCOMPARE(n("select count(*) from tbl_feedback_outbox where LEVEL_TYPE = ?1 and LEVEL_ID = ?2"),
             ownFeedback ? 0 : 1);
    // What could not be placed is still aside; the other old question is untouched.
    QCOMPARE(RecordsAside(db).questions().size(), keptAside ? 2 : 1);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_records_aside where OLD_LEVEL_ID = 1003")).toInt(),
             keptAside);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_records_aside where OLD_LEVEL_ID = 1101")).toInt(), 1);
    QCOMPARE(db.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

// The kinds the search index does not hold are found by their text, never another kind's question.
void TestRecordsAside::findByText_kindsTheIndexLacks() {
    Database db;
    openBank(db, copyOfBank(QStringLiteral("find.db3")));
    RecordsAside aside(db);
    const auto ids = [&](const QString& term, const QVector<int>& kinds, int limit) {
        QList<qint64> out;
        for (const QuestionPlace& p : aside.findByText(term, kinds, limit)) out << p.itemId;
        return out;
    };
    QCOMPARE(ids(QStringLiteral("青光眼"), {8}, 10), QList<qint64>{3002});
    QCOMPARE(ids(QStringLiteral("宜选用"), {4, 6, 8}, 10), (QList<qint64>{3001, 3002}));
    QCOMPARE(ids(QStringLiteral("宜选用"), {8}, 1), QList<qint64>{3001});
    QCOMPARE(ids(QStringLiteral("阿司匹林"), {4, 6, 8}, 10), QList<qint64>{});
    const std::optional<QuestionPlace> place = aside.placeOf(8, 3002);
    QVERIFY(place);
    QCOMPARE(place->chapterTitle, QStringLiteral("第三节"));
    QCOMPARE(place->chapterId, 120);
}

void TestRecordsAside::attach_questionNotInBank_changesNothing() {
    Database db;
    openBank(db, copyOfBank(QStringLiteral("missing.db3")));
    const QString before = test::recordsAsideState(db);
    // 1003 itself is no longer in the bank; 9 names no item table.
    for (const auto& [kind, id] : {std::pair{1, 1003}, std::pair{9, 1001}}) {
        try {
            RecordsAside(db).attach(test::kAside1003, kind, id);
            QFAIL("attached to a question the bank does not have");
        } catch (const DbError& e) {
            QVERIFY(!e.userText().isEmpty());
        }
    }
    QCOMPARE(test::recordsAsideState(db), before);
}

void TestRecordsAside::discard_removesOnlyThatQuestionsRows() {
    Database db;
    openBank(db, copyOfBank(QStringLiteral("discard.db3")));
    RecordsAside aside(db);
    QCOMPARE(aside.discard(test::kAside1003), test::kAsideRowsOf1003);
    QCOMPARE(aside.questionCount(), 1);
    QVERIFY(aside.questions().front().key == test::kAside1101);
    // Nothing reached another question.
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_collect")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("select count(*) from tbl_practice_answer")).toInt(), 0);
    QCOMPARE(aside.discard(test::kAside1003), 0);
}

void TestRecordsAside::attach_failingDisk_allOrNothing_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("fails once") << int(FaultVfs::Mode::Once);
    QTest::newRow("fails from then on") << int(FaultVfs::Mode::FromThenOn);
}

// On a disk that fails at any write, an attachment either ends with an error and every row still aside, or lands
// whole; the bank opens sound after each.
void TestRecordsAside::attach_failingDisk_allOrNothing() {
    QFETCH(int, mode);
    QString before, after;
    {
        Database db;
        openBank(db, copyOfBank(QStringLiteral("clean.db3")));
        before = test::recordsAsideState(db);
        RecordsAside(db).attach(test::kAside1003, 1, 1001);
        after = test::recordsAsideState(db);
    }
    QVERIFY(before != after);
    bool succeeded = false;
    int failures = 0;
    for (int n = 1; n <= 200 && !succeeded; ++n) {
        const QString work = copyOfBank(QStringLiteral("failing.db3"));
        bool threw = false;
        {
            Database db;
            openBank(db, work);
            FaultVfs::arm(n, static_cast<FaultVfs::Mode>(mode));
            try {
                RecordsAside(db).attach(test::kAside1003, 1, 1001);
            } catch (const DbError& e) {
                threw = true;
                ++failures;
                QVERIFY2(!e.message().isEmpty(), "a failure without a message");
            }
            succeeded = !threw && !FaultVfs::fired();
            FaultVfs::disarm();
        }
        Database reopened;
        openBank(reopened, work);
        QCOMPARE(reopened.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        const QString state = test::recordsAsideState(reopened);
        const QString expected = threw ? before : after;
        QVERIFY2(
            state == expected,
            qPrintable(QStringLiteral("write %1 (%2) left another state").arg(n).arg(threw ? "failed" : "passed")));
    }
    QVERIFY2(succeeded, "the attachment never went through");
    QVERIFY2(failures > 0, "no fault was ever hit");
}

void TestRecordsAside::plainText_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("plain");
    QTest::newRow("tags, picture, entities")
        << QStringLiteral("<p>患者&nbsp;<b>男</b>，<img src='a.png'>&lt;45岁&gt;</p>") << 0
        << QStringLiteral("患者 男 ， [图] <45岁>");
    QTest::newRow("numeric entity") << QStringLiteral("&#20013;&#x6587;") << 0 << QStringLiteral("中文");
    QTest::newRow("cut") << QStringLiteral("一二三四五六") << 4 << QStringLiteral("一二三…");
    QTest::newRow("short enough") << QStringLiteral("一二三四") << 4 << QStringLiteral("一二三四");
}

void TestRecordsAside::plainText() {
    QFETCH(QString, html);
    QFETCH(int, max);
    QFETCH(QString, plain);
    QCOMPARE(questionPlainText(html, max), plain);
}

QTEST_GUILESS_MAIN(TestRecordsAside)
#include "tst_recordsaside.moc"
